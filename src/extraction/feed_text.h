#pragma once
// The text of a feed's title or description as a headline shows it: feeds
// carry HTML in CDATA sections or escaped ("&lt;p&gt;"), and none of that
// markup may reach the ticker, the history or the keyword watch.
#include <string>
#include <string_view>

namespace lumetra {

// Program text with markup made plain: tags removed ("<br>", "<p>", "<div>"
// and "<li>" leave a blank), character references decoded, then tags that
// the decoding revealed removed too, runs of blanks collapsed to one and the
// ends trimmed. A "<" that opens no tag ("A < B") stays.
std::string FeedPlainText(std::string_view text);

}  // namespace lumetra
