// The colour-set loaders: "NewsCol.USR" at start-up and the imports of
// ".NCD" (with pictures, installed into the data folder) and ".NC2" files.
#include <cstdlib>

#include "definitions/colour_sets.h"
#include "definitions/definition_exchange.h"
#include "fuzz_support.h"
#include "platform/file_io.h"

using namespace lumetra;

// The first byte chooses the file and its loading flags. The remaining bytes become that file's
// contents.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::DataFolder();
  if (size == 0) return 0;
  // 0 loads "NewsCol.USR" into a separate list, 1 imports a ".ncd" file and 2 an ".NC2" file. For
  // example, a first byte of 0x85 gives 133 % 3 = 1, an import.
  const uint8_t choice = data[0] % 3;
  const std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzz::ClearDataFolder();
  TIPlist6& list = ColourList();
  // Resetting the shared list to its preset sets gives every import the same starting point,
  // whatever the previous input added.
  list = TIPlist6();
  list.BuildPresetColourSets();
  const char* names[] = {"NewsCol.USR", "skins.ncd", "old.NC2"};
  const std::string path = platform::JoinPath(folder, names[choice]);
  fuzz::WriteInput(path, file);
  if (choice == 0) {
    TIPlist6 loaded;
    const ColourLoad result = loaded.LoadColourSets(path, (data[0] & 0x80) != 0);
    // A refused load must still leave exactly 30 sets in the list it filled.
    if (result == ColourLoad::Refused && loaded.Count != 30) std::abort();
    for (int i = 0; i < loaded.Count; ++i)
      if (loaded.Item(i).Name[80] || loaded.Item(i).SkinFile[255]) std::abort();
  } else {
    // The first byte's upper four bits, 0 to 15, go in as the import's second argument.
    ImportColours(path, data[0] >> 4);
  }
  // Imports change the shared list, so its fixed fields must also end in a zero byte.
  for (int i = 0; i < list.Count; ++i)
    if (list.Item(i).Name[80] || list.Item(i).SkinFile[255]) std::abort();
  return 0;
}
