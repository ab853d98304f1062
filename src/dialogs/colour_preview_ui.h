#pragma once
// The colour-set editor's sample: a bar drawn by the real ticker code in the
// set's look, with Japanese headlines, scrolling while the editor is shown.
// It takes the font, speed and thickness of the bar the editor works for.
#include <QFrame>
#include <QTimer>

#include "definitions/colour_sets.h"

namespace lumetra {

class TickerPreview;

class ColourSetPreview : public QFrame {
 public:
  ColourSetPreview(int bar, QWidget* parent = nullptr);
  ~ColourSetPreview() override;

  // Lays the bar out in the set's look and fills it with text at once.
  void Show(const ColourSet& set);
  TickerPreview& Preview() { return *preview_; }
  // Runs `steps` scroll steps at once (tests move the text this way).
  void Advance(int steps);

 protected:
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void Place();
  void FillStrip();

  ColourSet set_{};
  bool shown_ = false;
  TickerPreview* preview_ = nullptr;
  QTimer timer_;
  int thickness_ = 21;
  int generation_ = 0;  // of Show(): only the newest fills the strip
};

}  // namespace lumetra
