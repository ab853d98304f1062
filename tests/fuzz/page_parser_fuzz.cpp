// The page parser with every kind of definition: the first bytes choose the
// kind and the definition's fields (markers, tags, encoding, table cells,
// display width), the rest is the page cache it reads.
#include "extraction/parse_definition.h"
#include "fuzz_support.h"
#include "platform/fixed_text.h"
#include "platform/file_io.h"
#include "retrieval/headline_store.h"

using namespace lumetra;

namespace {

// The first consumed integer picks one kind. kCount only bounds that choice.
enum class Kind { Html, Feed, HorizontalTable, VerticalTable, Board, Sponsored, Weather, Announcement, kCount };

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& folder = fuzz::DataFolder();
  FuzzedDataProvider in(data, size);
  // Later fields come from the bytes that follow, so the same tail fills different definitions
  // under different kinds.
  const auto kind = static_cast<Kind>(in.ConsumeIntegralInRange<int>(0, static_cast<int>(Kind::kCount) - 1));
  NewsDefinition d = DefaultDefinition(0);
  platform::SetFieldText(d.Title, "fuzz");
  platform::SetFieldText(d.Url, "http://127.0.0.1/news/index.html");
  // Start and end markers take up to 40 bytes each from the input.
  platform::SetFieldText(d.StartMarker, in.ConsumeRandomLengthString(40));
  platform::SetFieldText(d.EndMarker, in.ConsumeRandomLengthString(40));
  d.StartTag = in.ConsumeIntegralInRange<uint8_t>(0, 12);
  // The tags, encoding and table cell counts are drawn from the listed ranges. The cell counts and
  // minimum characters may take any byte value.
  d.EndTag = in.ConsumeIntegralInRange<uint8_t>(0, 14);
  d.Encoding = in.ConsumeIntegralInRange<uint8_t>(0, 4);
  d.MinChars = in.ConsumeIntegral<uint8_t>();
  d.TableCellsX = in.ConsumeIntegral<uint8_t>();
  d.TableCellsY = in.ConsumeIntegral<uint8_t>();
  const bool background = in.ConsumeBool();
  // The bar index, 0 to 5, also chooses which bar's display settings are fuzzed.
  const int bar = in.ConsumeIntegralInRange<int>(0, 5);
  BarHeadlines& b = barHeadlines(bar);
  b.RowWidth = in.ConsumeIntegralInRange<int>(0, 300);
  b.CharacterMode = in.ConsumeIntegralInRange<int>(0, 5);
  b.WidthInStars = in.ConsumeIntegralInRange<int>(0, 200);
  // Html and Announcement keep the default flags. Each other kind sets the field that switches the
  // parser into its mode.
  switch (kind) {
    case Kind::Feed: d.Rss = 1; break;
    case Kind::HorizontalTable: d.TableMode = 1; break;
    case Kind::VerticalTable: d.TableMode = 2; break;
    case Kind::Board:
      d.BoardMode = 1;
      d.Category = kCategoryBoard;
      break;
    case Kind::Sponsored:
      d.Sponsor = 1;
      d.Category = 23;
      break;
    case Kind::Weather: d.Category = kCategoryWeather; break;
    default: break;
  }
  const std::string page = in.ConsumeRemainingBytesAsString();

  TIPlist5& list = NewsList();
  list = TIPlist5();
  list.Append(d);
  // A second default definition puts more than one entry in the list.
  list.Append(DefaultDefinition(1));
  // Each input starts without the history the one before left.
  platform::RemoveFile(list.ListPath(0));
  // Announcements are read from their own file, with definition index -1. Every other kind reads
  // definition 0's cache.
  if (kind == Kind::Announcement) {
    fuzz::WriteInput(platform::JoinPath(folder, kAnnouncementFile), page);
    ParseDefinition(bar, -1, background, false);
  } else {
    fuzz::WriteInput(list.CachePath(0), page);
    ParseDefinition(bar, 0, background, false);
  }
  // The chosen bar is cleared so the next input's headlines start empty.
  b = BarHeadlines();
  return 0;
}
