#pragma once
// The weekly weather table drawn into a bar's ticker: one fixed picture of
// the bar's weather store (title, a column per day with the weather symbols,
// the optional rows) in the colour set's look. The bar sizes itself to the
// table: its width follows the columns, its height stays within the table's
// limits (a bar whose height was never stored takes the tallest table), and
// a table that leaves room below it takes it back. The layout is
// weekly_table.h.
#include <QImage>
#include <memory>

#include "ticker/bar_attachments.h"
#include "ticker/weekly_table.h"

namespace lumetra {

class TLightStr;
struct TickerBar;

class WeeklyWeatherTable final : public WeeklyTableView {
 public:
  int ExtraThickness(const TickerBar& bar) const override;
  void Draw(TickerBar& bar, TLightStr& ticker) override;
};

// The table a bar window makes for itself when none is attached.
std::unique_ptr<WeeklyTableView> MakeWeeklyTable(TickerBar& bar);

// The layout of the bar's table for a table area of `size`, with the
// ticker's font (used by Draw and by tests).
WeeklyTableLayout LayOutBarTable(const TickerBar& bar, const TLightStr& ticker, QSize size);

}  // namespace lumetra
