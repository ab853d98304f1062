// The feed parser: RSS and RDF pages of a feed definition, in each page
// encoding, foreground and background.
#include "extraction/parse_definition.h"
#include "fuzz_support.h"
#include "platform/fixed_text.h"
#include "platform/file_io.h"
#include "retrieval/headline_store.h"

using namespace lumetra;

// The leading bytes choose the encoding (0–4), the minimum characters (0–8), the background flag
// and the row width (0–300). All the rest is the feed page.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // This is called only so that the data folder exists and is set before any path below is built.
  fuzz::DataFolder();
  FuzzedDataProvider in(data, size);
  NewsDefinition d = DefaultDefinition(0);
  platform::SetFieldText(d.Title, "feed");
  platform::SetFieldText(d.Url, "https://127.0.0.1/feed/index.rdf");
  d.Rss = 1;
  d.Encoding = in.ConsumeIntegralInRange<uint8_t>(0, 4);
  d.MinChars = in.ConsumeIntegralInRange<uint8_t>(0, 8);
  const bool background = in.ConsumeBool();
  BarHeadlines& b = barHeadlines(0);
  b.RowWidth = in.ConsumeIntegralInRange<int>(0, 300);
  const std::string page = in.ConsumeRemainingBytesAsString();

  TIPlist5& list = NewsList();
  list = TIPlist5();
  list.Append(d);
  // Deleting the saved list means no history from an earlier input reaches this parse.
  platform::RemoveFile(list.ListPath(0));
  // The page goes where definition 0's cache lives, which is where the parser reads it.
  fuzz::WriteInput(list.CachePath(0), page);
  ParseDefinition(0, 0, background, false);
  // Bar 0 is cleared so the next input starts from empty headlines.
  b = BarHeadlines();
  return 0;
}
