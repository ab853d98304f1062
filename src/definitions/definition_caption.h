#pragma once
// How a definition is named in the lists and menus that offer it: its state
// mark against the definition a bar shows, its patrol and plug-in marks and
// its title.
#include <string>

#include "definitions/news_definition.h"

namespace lumetra {

// Row caption of definition `index`: "No." and the index padded to six
// characters when numbered, the state mark (against `current`, the bar's
// definition), the patrol mark, the plug-in mark, then the title. A search
// definition loses HasNew, Seen and Patrol here.
std::string DefinitionCaption(TIPlist5& list, int current, bool numbered, int index);

}  // namespace lumetra
