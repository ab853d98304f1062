/*
 * Builds the text a list or menu row shows for one definition, and as a side effect clears the
 * new, seen and patrol flags of a search definition in the list itself.
 */
#include "definitions/definition_caption.h"

#include "platform/sjis_text.h"

namespace lumetra {

std::string DefinitionCaption(TIPlist5& list, int current, bool numbered, int index) {
  std::string caption;
  if (numbered) {
    caption = "No." + std::to_string(index);
    // With the padding, "No.7", "No.42" and "No.123" all take six characters.
    if (index <= 9)
      caption += "  ";
    else if (index <= 99)
      caption += " ";
  }
  NewsDefinition& d = list.Item(index);
  if (d.Category == kCategorySearch) d.HasNew = d.Seen = d.Patrol = 0;
  if (index == current)
    caption += SJ(d.HasNew == 1 ? "★" : "■");
  else
    caption += SJ(d.HasNew == 1 && d.Seen == 0 ? "☆" : "－");
  caption += d.Patrol ? SJ("↓ ") : SJ("－ ");
  caption += d.PluginDefinition ? "* " : "  ";
  return caption + FieldText(d.Title);
}

}  // namespace lumetra
