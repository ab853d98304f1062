#pragma once
// Transparency and shape of a bar: Alpha 255 opaque, 11-254 the window's
// opacity, 10 and below a colour key (only what differs from the background
// stays, with a small white panel to grab the bar by); a region skin cuts
// the window to its picture.
#include <QRect>
#include <QRegion>
#include <QSize>

namespace lumetra {

class TNewsMonitor;

class BarShape {
 public:
  explicit BarShape(TNewsMonitor& bar) : bar_(bar) {}

  // The opacity dialog's result: the Alpha slot, clamped, then laid out.
  void SetAlpha(int alpha);
  // The slot's Alpha on the window.
  void ApplyAlpha();
  // A colour-keyed bar keeps only its text, outline and panel (after every
  // scroll step, since the text moves).
  void UpdateColourKeyMask();
  // A region skin's shape follows its picture.
  void UpdateRegionMask();
  // Layout: whether the bar is colour-keyed (the panel shows) and where the
  // panel sits in a client area of `client`.
  void PlaceGrabPanel(bool keyed, QSize client);

 private:
  TNewsMonitor& bar_;
  QRect regionMaskSize_;
  QRegion skinRegion_;  // a region skin's shape
};

}  // namespace lumetra
