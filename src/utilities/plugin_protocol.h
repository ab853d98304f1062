#pragma once
// What the plug-in host (lumetra-plugin-host) and the program say to each
// other. The host is started as
//   lumetra-plugin-host LIBRARY FOLDER CACHE
// and writes to its standard output "LPH1", the version text's length (4
// bytes, little-endian) and text, then the result's length and text. Its exit
// code tells how the call went; anything but kHostOk means no headlines.
#include <cstdint>

namespace lumetra {

inline constexpr char kPluginHostProgram[] = "lumetra-plugin-host";
inline constexpr char kPluginHostMagic[4] = {'L', 'P', 'H', '1'};

enum class PluginHostExit : int {
  Ok = 0,
  Usage = 2,
  NotALibrary = 3,     // dlopen refused the file
  MissingExport = 4,   // one of the four functions is not there
  NullVersion = 5,     // "getversion" returned nothing
  NullResult = 6,      // "execute" returned nothing
  OutputFailed = 7,    // the answer could not be written
};

// The buffers handed to "load" and "execute": 256 characters and the end.
inline constexpr int kPluginPathBuffer = 257;
// A result longer than this is cut: a ticker never shows that much, and a
// length the plug-in got wrong cannot make the host read without end.
inline constexpr uint32_t kMaxPluginResult = 4u << 20;
inline constexpr uint32_t kMaxPluginVersion = 4096;

}  // namespace lumetra
