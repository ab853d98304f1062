// The definition file loaders: "NewsUrl.USR" at start-up, and the imports of
// ".NU2" (checked, also in compare mode) and ".NUD" files. The first byte
// chooses the loader and whether the checksums are repaired first, so that
// mutations reach the records as well as the checksum test.
#include <cstdlib>

#include "definitions/definition_exchange.h"
#include "definitions/news_definition.h"
#include "fuzz_support.h"
#include "platform/file_io.h"
#include "platform/fixed_text.h"

using namespace lumetra;

namespace {

NewsDefinition Existing(const char* title, const char* url) {
  NewsDefinition d = DefaultDefinition(0);
  platform::SetFieldText(d.Title, title);
  platform::SetFieldText(d.Url, url);
  return d;
}

void ExpectTerminated(const TIPlist5& list) {
  for (int i = 0; i < list.Count; ++i) {
    const NewsDefinition& d = const_cast<TIPlist5&>(list).Item(i);
    if (d.Url[200] || d.Title[100] || d.StartMarker[80] || d.EndMarker[80] || d.MainUrl[200]) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::DataFolder();
  if (size == 0) return 0;
  const uint8_t choice = data[0];
  std::string file(reinterpret_cast<const char*>(data) + 1, size - 1);
  if (choice & 4) fuzz::RepairDefinitionChecksums(file);
  fuzz::ClearDataFolder();

  TIPlist5& list = NewsList();
  list = TIPlist5();
  list.Append(Existing("既存", "http://127.0.0.1/a.html"));
  list.Append(Existing("Tarvo", "http://127.0.0.1/b.rdf"));
  list.CurrentIndex = 1;
  switch (choice & 3) {
    case 0: {
      const std::string path = platform::JoinPath(folder, "NewsUrl.USR");
      fuzz::WriteInput(path, file);
      TIPlist5 loaded;
      if (!loaded.LoadDefinitions(path) && loaded.Count != 0) std::abort();
      ExpectTerminated(loaded);
      break;
    }
    case 1:
    case 3: {
      const std::string path = platform::JoinPath(folder, "set.nu2");
      fuzz::WriteInput(path, file);
      ImportDefinitions(path, (choice & 3) == 1 ? kImportUser : kImportCompare);
      break;
    }
    case 2: {
      const std::string path = platform::JoinPath(folder, "sites.NUD");
      fuzz::WriteInput(path, file);
      ImportDefinitions(path, (choice & 8) ? kImportKeepFlags : kImportUser);
      break;
    }
  }
  ExpectTerminated(list);
  if (list.Count < 0 || list.Capacity() > 8 * (list.Count / 8 + 2)) std::abort();
  return 0;
}
