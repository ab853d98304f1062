/*
 * Turns a colour set into the ticker bar's skin picture, animation frames, text rectangle, frame
 * sizes and look flags. ApplyColourSet loads the skin, including animation frames when the file
 * name names a frame, and falls back to style 1 when no picture loads. It then fills the text
 * rectangle, the inset and frame from FrameSizesFor, and the ticker's mode flags. Last, it clears
 * BackgroundReady so the ticker rebuilds its background. The overload without a set uses the
 * slot's set from the colour list; ApplyTickerColours sets the light, back and dark colours on
 * their own.
 */
#include "ticker/colour_set_apply.h"

#include <QImage>
#include <QImageReader>
#include <cstdlib>

#include "platform/fixed_text.h"
#include "platform/sjis_text.h"
#include "ticker/light_str.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

QImage LoadPicture(const std::string& utf8Path) {
  QImageReader reader(QString::fromStdString(utf8Path));
  QImage image = reader.read();
  // An unreadable file gives a null image, which the callers treat as no picture.
  if (image.isNull()) return {};
  // Converted to RGB32 so later pixel-level code can read 32-bit scan lines.
  return image.convertToFormat(QImage::Format_RGB32);
}

// A horizontal skin also serves a side-docked bar: pixel (i, j) becomes (j, i).
QImage Transposed(const QImage& image) { return image.transformed(QTransform(0, 1, 1, 0, 0, 0)); }

}  // namespace

TickerFrameSizes FrameSizesFor(const ColourSet& set, bool skin, int pictureAcross, bool outline, bool glass) {
  TickerFrameSizes s;
  const bool gradation = set.Style > 1 || skin;
  const bool fixed = skin && set.SkinLayout >= kLayoutFix;
  // A glass bar keeps the default inset and frame.
  if (glass) return s;
  if (fixed) {
    s.inset = 0;
    // The frame is what the picture has across beyond the text rectangle: 40 across with SkinTop 8
    // and SkinBottom 31 gives 40 - 24 = 16.
    s.frame = pictureAcross - (std::abs(set.SkinBottom - set.SkinTop) + 1);
    return s;
  }
  // With gradation the inset is 1 with an outline and 0 without; a flat look takes 2 or 1.
  s.inset = gradation ? (outline ? 1 : 0) : (outline ? 2 : 1);
  s.frame = gradation ? 2 : 1;
  const int offsets = set.TextTop + set.TextBottom;
  // Set text offsets override the frame: TextTop 3 plus TextBottom 2 gives 5.
  if (offsets != 0) s.frame = offsets;
  return s;
}

void ApplyColourSet(TickerBar& bar, ColourSet& set) {
  if (!bar.Ticker) return;
  TLightStr& t = *bar.Ticker;
  const bool vertical = IsSideEdge(bar.Edge);

  // 1. The skin picture, frame 1 of an animation when the path names a frame.
  int style = set.Style;
  // Cleared first, so a failed load leaves no picture or frames from an earlier set.
  bar.SkinPicture = QImage();
  bar.Frames.clear();
  bar.FrameIndex = 0;
  if (style == 3) {
    std::string path = platform::SjisToUtf8(platform::FieldText(set.SkinFile));
    std::vector<SkinFrame> frames;
    // The part after the last '/'; when the path has no '/', npos + 1 wraps to 0 and the whole
    // path is used.
    if (ParseSkinFrameName(path.substr(path.find_last_of('/') + 1))) {
      const std::string first = SkinFrameOf(path, 1);
      if (!first.empty()) path = first;
      // The bar animates only with more than one frame.
      if (LoadSkinFrames(path, frames) && frames.size() > 1) {
        for (const SkinFrame& f : frames) {
          QImage picture = LoadPicture(f.path);
          if (picture.isNull()) {
            // A single unreadable frame drops the whole animation, while the still picture may
            // still load below.
            bar.Frames.clear();
            break;
          }
          // Frames are transposed for a side edge, the same as the still picture.
          bar.Frames.push_back({vertical ? Transposed(picture) : picture, f.delay});
        }
        bar.FrameChangedAt = TickerClockMs();
      }
    }
    if (!path.empty()) bar.SkinPicture = LoadPicture(path);
    // Without a picture the set shows as style 1 and no frames remain.
    if (bar.SkinPicture.isNull()) {
      style = 1;
      bar.Frames.clear();
    } else {
      t.SkinFile = platform::Utf8ToSjis(path);
      t.SetGradationMode(true);
      if (vertical) bar.SkinPicture = Transposed(bar.SkinPicture);
      t.DotSource = bar.SkinPicture;
    }
  }
  // Without a skin, the ticker's skin file name is cleared.
  if (style != 3) t.SkinFile.clear();
  const bool skin = style == 3;

  // 2. The text rectangle; an unset right or bottom is the picture's edge.
  if (skin) {
    // These write back into the set: a 0 right edge becomes the picture's width, for example 400.
    if (set.SkinRight == 0) set.SkinRight = static_cast<int16_t>(bar.SkinPicture.width());
    if (set.SkinBottom == 0) set.SkinBottom = static_cast<int16_t>(bar.SkinPicture.height());
  }
  t.SkinRect = {set.SkinLeft, set.SkinTop, set.SkinRight, set.SkinBottom};

  // 3. Layout and text offsets. A set that shows no skin has no text rectangle.
  t.SkinLayout = skin ? set.SkinLayout : 0;
  t.TextTop = set.TextTop;
  t.TextBottom = set.TextBottom;

  // 4. Inset and frame width.
  const int across = skin ? (vertical ? bar.SkinPicture.width() : bar.SkinPicture.height()) : 0;
  const TickerFrameSizes sizes = FrameSizesFor(set, skin, across, bar.Slot().Outline, bar.Glass);
  bar.TickerInset = sizes.inset;
  bar.TickerFrame = sizes.frame;
  t.FrameWidth = sizes.frame;

  // 5. The look flags; style 0 leaves both clear: the LED board.
  t.SetClasicMode(style == 1);
  t.SetGradationMode(style > 1);
  t.SetMetaric(style == 2 && set.Metallic != 0);
  t.SetMetaricPer(set.MetallicPercent);
  t.Vertical = vertical ? 1 : 0;
  t.CoarseStep = bar.Slot().CoarseScroll;

  bar.Style = style;
  bar.Effect = set.Effect;
  bar.NewsColour1 = set.NewsColour1;
  bar.NewsColour2 = set.NewsColour2;
  // Cleared so the ticker's next paint rebuilds its images with these settings.
  t.BackgroundReady = false;
}

void ApplyColourSet(TickerBar& bar) {
  TIPlist6& list = ColourList();
  const int index = bar.Slot().ColourSet;
  // An index outside the colour list leaves the bar unchanged.
  if (index < 0 || index >= list.Count) return;
  ApplyColourSet(bar, list[index]);
}

void ApplyTickerColours(TickerBar& bar, const ColourSet& set) {
  if (!bar.Ticker) return;
  TLightStr& t = *bar.Ticker;
  t.SetLightColor(set.NewsColour1);
  t.SetBackColor(set.BackLit);
  // A glass bar gets dark 0; a colour-keyed bar (Alpha 10 or less, not a transparent layout) draws
  // unlit cells in the back colour, so they match the key and drop out of the mask.
  if (bar.Glass)
    t.SetDarkColor(0);
  else if (bar.Slot().Alpha <= 10 && set.SkinLayout != kLayoutTransparent)
    t.SetDarkColor(set.BackLit);  // a colour-keyed bar keeps only its text
  else
    t.SetDarkColor(set.BackUnlit);
}

}  // namespace lumetra
