// Table mode inside the scanner: an outermost table opens the cell grid of
// the bar, each cell is stored as it completes, and the close of the
// outermost table emits the grid regrouped (table_cells.h).
#include "extraction/page_scanner.h"

namespace lumetra {

void PageScanner::TableOpens() {
  ++table_.Depth;
  if (table_.Depth <= 1) {
    table_.Open = true;
    table_.Columns = 0;
    table_.Rows = 0;
    table_.Cells.Count = 0;
    table_.Cells.HighWater = 1;
    acceptShort_ = false;
  }
}

// True when the outermost table closed.
bool PageScanner::TableCloses() {
  if (table_.Depth > 0) --table_.Depth;
  // A stray closing tag does not emit the last table again.
  if (table_.Depth >= 1 || !table_.Open) return false;
  table_.Open = false;
  acceptShort_ = false;
  if (tableLayout_ == TableLayout::Across || tableLayout_ == TableLayout::Down) {
    const int count = tableLayout_ == TableLayout::Across ? def_.TableCellsX : def_.TableCellsY;
    EmitTableGrid(table_, tableLayout_, count, [this](const std::string& text, const std::string& address) {
      HeadlineRows rows{text, {}, {}};
      RowSplitOptions o = split_;
      o.acceptShort = false;
      if (RowSplit(rows, o)) Add(rows, address);
    });
  }
  return true;
}

void PageScanner::StoreCell(const HeadlineRows& rows, const std::string& address) {
  std::string text = rows[0] + rows[1] + rows[2];
  std::string link = address;
  if (Unwanted(rows, address)) text.clear(), link.clear();
  if (table_.Rows == 0) ++table_.Columns;
  TableCell& cell = table_.Cells.Item(table_.Cells.Count);
  cell.Text = SjisCut(text, kCellTextLimit);
  cell.Address = SjisCut(link, kCellTextLimit);
  ++table_.Cells.Count;
  ++table_.Cells.HighWater;
}

}  // namespace lumetra
