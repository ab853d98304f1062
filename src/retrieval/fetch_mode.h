#pragma once
// What a bar's next fetch is for. The values are those other parts of the
// program and the companion viewer know the modes by.

namespace lumetra {

enum class FetchMode {
  Round = 0,          // bar 0's walk through the list
  Own = 1,            // the bar's own definition
  DefinitionSet = 2,  // the definition set (scratch slot at Count)
  Secondary = 3,      // the definition the companion viewer asked for
};

}  // namespace lumetra
