// The bar's plain rules: placement, size limits, text height, hit test,
// monitor recovery, docking, dragging, the slide and auto-hide.
#include "ticker/bar_geometry.h"

#include <gtest/gtest.h>

#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// Each edge placement maps to its own edge, and Automatic and Free map to Float. The weekly flag
// or the fixed-skin flag alone forces Float, even for Bottom or Top.
TEST(BarPlacement, PlacementAsksForAnEdgeUnlessTheBarMustFloat) {
  using P = BarPlacement;
  struct Case {
    P placement;
    bool weekly, fixedSkin;
    BarEdge edge;
  };
  const Case cases[] = {
      {P::Automatic, false, false, BarEdge::Float}, {P::Free, false, false, BarEdge::Float},
      {P::Top, false, false, BarEdge::Top},         {P::Bottom, false, false, BarEdge::Bottom},
      {P::Left, false, false, BarEdge::Left},       {P::Right, false, false, BarEdge::Right},
      {P::Bottom, true, false, BarEdge::Float},     {P::Top, false, true, BarEdge::Float},
  };
  for (const Case& c : cases)
    EXPECT_EQ(EdgeForPlacement(c.placement, c.weekly, c.fixedSkin), c.edge) << "placement " << Stored(c.placement);
}

// With a fixed skin, choosing an edge leaves the current placement as it was, while Free and
// Automatic still take effect.
TEST(BarPlacement, EdgeItemsDoNothingWithAFixedSkin) {
  using P = BarPlacement;
  for (P chosen : {P::Top, P::Bottom, P::Left, P::Right}) {
    EXPECT_EQ(ChoosePlacement(P::Automatic, chosen, true), P::Automatic) << Stored(chosen);
    EXPECT_EQ(ChoosePlacement(P::Automatic, chosen, false), chosen) << Stored(chosen);
  }
  // "自動配置" and "自動配置しない" still work.
  EXPECT_EQ(ChoosePlacement(P::Bottom, P::Free, true), P::Free);
  EXPECT_EQ(ChoosePlacement(P::Free, P::Automatic, true), P::Automatic);
  // A number that names no placement is refused where numbers come in.
  EXPECT_FALSE(PlacementFromStored(9));
  EXPECT_FALSE(PlacementFromStored(-1));
  // Stored value 5 reads back as Right.
  EXPECT_EQ(PlacementFromStored(5), P::Right);
}

// The edge a drag ends on becomes the placement. Ending floating turns an edge placement into
// Automatic but keeps Free as Free.
TEST(BarPlacement, DraggingWritesTheEdgeBack) {
  using P = BarPlacement;
  EXPECT_EQ(PlacementAfterDrag(BarEdge::Top, P::Automatic), P::Top);
  EXPECT_EQ(PlacementAfterDrag(BarEdge::Bottom, P::Free), P::Bottom);
  EXPECT_EQ(PlacementAfterDrag(BarEdge::Left, P::Automatic), P::Left);
  EXPECT_EQ(PlacementAfterDrag(BarEdge::Right, P::Bottom), P::Right);
  EXPECT_EQ(PlacementAfterDrag(BarEdge::Float, P::Bottom), P::Automatic);
  EXPECT_EQ(PlacementAfterDrag(BarEdge::Float, P::Free), P::Free);
}

// LineFactor(2, false) is 3, and with it both dock sizes clamp into 36..360: 5 rises to 36, 1000
// falls to 360, and values in between stay.
TEST(BarSizes, ThreeLineBarsDockedAtTheTopStayWithin36And360) {
  const int a = LineFactor(2, false);
  ASSERT_EQ(a, 3);
  const std::pair<int, int> cases[] = {{5, 36}, {36, 36}, {200, 200}, {360, 360}, {1000, 360}};
  for (auto [stored, expected] : cases) {
    BarSlot slot;
    slot.LineMode = 2;
    slot.HorzDockSize = stored;
    slot.VertDockSize = stored;
    ClampDockSizes(slot, a);
    EXPECT_EQ(slot.HorzDockSize, expected) << stored;
    EXPECT_EQ(slot.VertDockSize, expected) << stored;
    // The re-layout holds the client height of the docked bar the same way.
    EXPECT_EQ(ClampThickness(stored, a, false, 0), expected) << stored;
  }
  // The cap is 120 per line factor (3 × 120 = 360 above), so 90 extra pixels give 210. With the
  // third argument true the extra is not added, and 120 remains.
  EXPECT_EQ(ClampThickness(1000, 1, false, 90), 210);  // the weather rows add to the most
  EXPECT_EQ(ClampThickness(1000, 1, true, 90), 120);
}

// A 5-pixel-wide, one-line float rectangle is reset to 0..200 across. A height of 21 is kept, but
// a height of 5 is replaced by 0..16.
TEST(BarSizes, AnAbsurdFloatingSizeIsReplaced) {
  BarSlot slot;
  slot.FloatLeft = 300, slot.FloatRight = 305;  // 5 wide, one line
  slot.FloatTop = 50, slot.FloatBottom = 71;
  ClampFloatRect(slot, LineFactor(1, false), false);
  EXPECT_EQ(slot.FloatLeft, 0);
  EXPECT_EQ(slot.FloatRight, 200);
  EXPECT_EQ(slot.FloatTop, 50);  // 21 high is enough
  slot.FloatTop = 50, slot.FloatBottom = 55;
  ClampFloatRect(slot, 1, false);
  EXPECT_EQ(slot.FloatTop, 0);
  EXPECT_EQ(slot.FloatBottom, 16);
  // A fixed-size skin takes its picture's size anyway.
  BarSlot skin;
  skin.FloatLeft = 300, skin.FloatRight = 305;
  // With the fixed-skin flag the stored rectangle is left alone.
  ClampFloatRect(skin, 1, true);
  EXPECT_EQ(skin.FloatLeft, 300);
}

// Sizes scale by the ratio of line counts, truncated. Mode 0 is two lines, 1 is one and 2 is
// three, so 21 goes to 42 for 1→0 and to 21 × 3 / 2 = 31 for 0→2.
TEST(BarSizes, LineModeAndLedSwitchesScaleTheSizes) {
  struct Case {
    int from, to;
    int dock;
  };
  const Case cases[] = {{1, 0, 42}, {0, 1, 10}, {1, 2, 63}, {2, 1, 7}, {0, 2, 31}, {2, 0, 14}};
  for (const Case& c : cases) {
    BarSlot s;
    s.LineMode = c.from;
    s.HorzDockSize = 21;
    s.VertDockSize = s.HorzDockSize;
    s.FloatTop = 100, s.FloatBottom = 121;
    ChangeLineMode(s, c.to, false);
    EXPECT_EQ(s.LineMode, c.to);
    EXPECT_EQ(s.HorzDockSize, c.dock) << c.from << "->" << c.to;
    EXPECT_EQ(s.FloatBottom, 121);  // the floating bar keeps its bottom
    // The top moves to make the float height equal the new dock size.
    EXPECT_EQ(s.FloatBottom - s.FloatTop, c.dock);
  }
  BarSlot skin;
  ChangeLineMode(skin, 2, true);  // a skin is always one line thick
  EXPECT_EQ(skin.HorzDockSize, 21);

  BarSlot led;
  led.HorzDockSize = 30, led.FloatTop = 100, led.FloatBottom = 130;
  // The LED style scales by 3/2, so 30 becomes 45 and the floating top moves up 15 to keep the
  // bottom at 130. Switching back restores both values.
  ChangeLedStyle(led, true);
  EXPECT_EQ(led.HorzDockSize, 45);
  EXPECT_EQ(led.FloatTop, 85);
  ChangeLedStyle(led, false);
  EXPECT_EQ(led.HorzDockSize, 30);
  EXPECT_EQ(led.FloatTop, 100);
}

// The trailing comments trace the heights. For example, a three-line LED bar 117 high gives
// round(103 / 9) = 11.
TEST(BarText, FontHeightPerLineModeAndLook) {
  struct Case {
    const char* what;
    FontHeightInput in;
    int height;
  };
  const Case cases[] = {
      {"gradation, one line, default bar", {21, 1, false, 2, 0, false, false}, 17},
      {"simple, one line, outline", {21, 1, false, 1, 2, false, false}, 15},
      {"simple, two lines", {42, 0, false, 1, 1, false, false}, 18},  // (42 - 3 - 2) / 2
      {"simple, three lines", {63, 2, false, 1, 1, false, false}, 19},  // round(57 / 3)
      {"simple, thick one line", {39, 1, false, 1, 1, false, false}, 35},
      {"LED board one line", {39, 1, true, 1, 1, false, false}, 10},   // round((39 - 6 - 2) / 3)
      {"LED board two lines", {78, 0, true, 1, 1, false, false}, 11},  // round((78 - 9 - 2) / 6)
      {"LED board three lines", {117, 2, true, 1, 1, false, false}, 11},  // round((117 - 12 - 2) / 9)
      {"text offsets", {30, 1, false, 7, 1, true, false}, 21},
  };
  for (const Case& c : cases) EXPECT_EQ(ShowFontHeightFor(c.in), c.height) << c.what;
}

// At alpha 10, the colour-key level, only the 4 × 4 corner (x ≥ 196, y ≥ 17 on 200 × 21) resizes;
// every other pixel drags.
TEST(BarPointer, AColourKeyedBarSizesOnlyFromTheBottomRightSquare) {
  const QSize size(200, 21);
  for (int y = 0; y < size.height(); ++y)
    for (int x = 0; x < size.width(); ++x) {
      const bool corner = x >= 196 && y >= 17;
      ASSERT_EQ(BarHitTest({x, y}, size, 10, false, 0), corner ? kHitBottomRight : kHitCaption) << x << "," << y;
    }
}

// An opaque bar has a 4-pixel band, so (3,10) is Left while (4,4) is already Caption.
TEST(BarPointer, AnOpaqueBarSizesFromItsBand) {
  const QSize size(200, 21);
  const std::pair<QPoint, int> cases[] = {
      {{0, 0}, kHitTopLeft},     {{199, 0}, kHitTopRight}, {{0, 20}, kHitBottomLeft}, {{199, 20}, kHitBottomRight},
      {{3, 10}, kHitLeft},       {{196, 10}, kHitRight},   {{100, 3}, kHitTop},       {{100, 17}, kHitBottom},
      {{4, 4}, kHitCaption},     {{195, 16}, kHitCaption},
  };
  for (auto [p, hit] : cases) EXPECT_EQ(BarHitTest(p, size, 255, false, 0), hit) << p.x() << "," << p.y();
  // Glass: a band of MarginX div 2, whatever the alpha.
  EXPECT_EQ(BarHitTest({6, 10}, size, 255, true, 12), kHitCaption);
  EXPECT_EQ(BarHitTest({5, 10}, size, 10, true, 12), kHitLeft);
}

// A docked bar keeps only its inner-edge code, with the diagonals folded onto it, and every other
// code becomes Caption; a floating bar keeps its code.
TEST(BarPointer, ADockedBarSizesOnlyFromItsInnerEdge) {
  EXPECT_EQ(DockedHitCode(kHitTop, BarEdge::Bottom), kHitTop);
  EXPECT_EQ(DockedHitCode(kHitTopRight, BarEdge::Bottom), kHitTop);
  EXPECT_EQ(DockedHitCode(kHitBottom, BarEdge::Bottom), kHitCaption);
  EXPECT_EQ(DockedHitCode(kHitLeft, BarEdge::Bottom), kHitCaption);
  EXPECT_EQ(DockedHitCode(kHitBottomLeft, BarEdge::Top), kHitBottom);
  EXPECT_EQ(DockedHitCode(kHitRight, BarEdge::Left), kHitRight);
  EXPECT_EQ(DockedHitCode(kHitBottomLeft, BarEdge::Right), kHitLeft);
  EXPECT_EQ(DockedHitCode(kHitLeft, BarEdge::Float), kHitLeft);
}

// Each entry pairs a monitor with its work area. The first monitor loses 40 pixels at the bottom,
// and the second's work area starts 30 pixels down.
std::vector<MonitorArea> TwoMonitors() {
  return {{QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1040)},
          {QRect(1920, 0, 1280, 1024), QRect(1920, 30, 1280, 994)}};
}

TEST(BarMonitors, ABarOffEveryMonitorComesBackOntoTheNearestWorkArea) {
  struct Case {
    const char* what;
    QRect bar;
    std::optional<QRect> expected;
  };
  // A bar still on a monitor, allowing 8 pixels of overhang, gives no result. Otherwise the bar
  // moves into the nearest work area: 3500 + 600 overshoots 3200, so x becomes 2600, and 1075 + 21
  // overshoots 1040, so y becomes 1019. An oversized bar shrinks to 128 wide or 64 high.
  const Case cases[] = {
      {"on the first monitor", QRect(100, 100, 600, 21), std::nullopt},
      {"within the 8-pixel grace", QRect(-8, 1067, 600, 21), std::nullopt},
      {"a detached monitor to the right", QRect(3500, 400, 600, 21), QRect(2600, 400, 600, 21)},
      {"a detached monitor above", QRect(500, -900, 600, 21), QRect(500, 0, 600, 21)},
      {"below the taskbar of the first", QRect(100, 1075, 600, 21), QRect(100, 1019, 600, 21)},
      {"under the second's top panel", QRect(2000, -40, 600, 21), QRect(2000, 30, 600, 21)},
      {"wider than its monitor", QRect(-3000, 100, 4000, 21), QRect(0, 100, 128, 21)},
      {"taller than its monitor", QRect(100, -100, 21, 2000), QRect(100, 0, 21, 64)},
  };
  for (const Case& c : cases) {
    const std::optional<QRect> got = RecoverOntoMonitor(c.bar, TwoMonitors(), false);
    EXPECT_EQ(got, c.expected) << c.what;
  }
  // A weather table keeps at least 128 x 64.
  EXPECT_EQ(RecoverOntoMonitor(QRect(5000, 10, 100, 40), TwoMonitors(), true), QRect(3072, 30, 128, 64));
  EXPECT_EQ(NearestMonitor(QRect(1900, 10, 100, 20), TwoMonitors()), 1);  // most of it on the second
  EXPECT_EQ(NearestMonitor(QRect(0, 0, 1, 1), {}), -1);
}

// A docked bar spans its whole edge at the given thickness; for example, on an 800-high monitor, a
// bottom bar 21 thick starts at y = 779.
TEST(BarDocking, DockedBarsSitBesidePanelsAndEachOther) {
  const QRect monitor(0, 0, 1280, 800);
  DockNeighbours none;
  EXPECT_EQ(DockedRect(BarEdge::Bottom, monitor, none, 21), QRect(0, 779, 1280, 21));
  EXPECT_EQ(DockedRect(BarEdge::Top, monitor, none, 30), QRect(0, 0, 1280, 30));
  EXPECT_EQ(DockedRect(BarEdge::Left, monitor, none, 21), QRect(0, 0, 21, 800));
  EXPECT_EQ(DockedRect(BarEdge::Right, monitor, none, 21), QRect(1259, 0, 21, 800));

  DockNeighbours panel;
  panel.others = {0, 24, 0, 40};  // a top panel and a bottom taskbar
  panel.ownBefore = 21;           // bar 0 already docked at the bottom
  // 800 − 40 taskbar − 21 for bar 0 − 21 thickness = 718.
  EXPECT_EQ(DockedRect(BarEdge::Bottom, monitor, panel, 21), QRect(0, 718, 1280, 21));
  DockNeighbours side;
  side.others = {0, 24, 0, 40};
  // The side bar runs from y = 24, below the top panel, down to 768 − 40 − 21 = 707, so it is 683
  // high, at x = 1280 + 1024 − 21 = 2283.
  side.ownBottom = 21;
  EXPECT_EQ(DockedRect(BarEdge::Right, QRect(1280, 0, 1024, 768), side, 21), QRect(2283, 24, 21, 683));

  // Auto-hidden, a bar keeps a 2-pixel strip on its own edge; the bottom bar at 779..799 shrinks
  // to 798..799.
  EXPECT_EQ(AutoHiddenRect(BarEdge::Bottom, QRect(0, 779, 1280, 21)), QRect(0, 798, 1280, 2));
  EXPECT_EQ(AutoHiddenRect(BarEdge::Top, QRect(0, 0, 1280, 21)), QRect(0, 0, 1280, 2));
  EXPECT_EQ(AutoHiddenRect(BarEdge::Left, QRect(0, 0, 21, 800)), QRect(0, 0, 2, 800));
  EXPECT_EQ(AutoHiddenRect(BarEdge::Right, QRect(1259, 0, 21, 800)), QRect(1278, 0, 2, 800));
}

// A point near an edge docks there unless the placement is Free, the skin is fixed or the bar is a
// weather table. The middle of the monitor floats.
TEST(BarDocking, DraggingNearAnEdgeDocksUnlessTheBarMayNot) {
  const QRect m(0, 0, 1280, 800);
  using P = BarPlacement;
  EXPECT_EQ(EdgeForDragPoint({640, 790}, m, P::Automatic, false, false), BarEdge::Bottom);
  EXPECT_EQ(EdgeForDragPoint({640, 5}, m, P::Bottom, false, false), BarEdge::Top);
  EXPECT_EQ(EdgeForDragPoint({10, 400}, m, P::Automatic, false, false), BarEdge::Left);
  EXPECT_EQ(EdgeForDragPoint({1270, 400}, m, P::Automatic, false, false), BarEdge::Right);
  EXPECT_EQ(EdgeForDragPoint({640, 400}, m, P::Bottom, false, false), BarEdge::Float);
  EXPECT_EQ(EdgeForDragPoint({640, 790}, m, P::Free, false, false), BarEdge::Float);       // free placement
  EXPECT_EQ(EdgeForDragPoint({640, 790}, m, P::Automatic, true, false), BarEdge::Float);   // fixed skin
  EXPECT_EQ(EdgeForDragPoint({640, 790}, m, P::Automatic, false, true), BarEdge::Float);   // weather table

  // The grab offset is kept: 500 − 20 = 480 and 300 − 5 = 295.
  EXPECT_EQ(DraggedFloatRect({500, 300}, {20, 5}, {400, 21}), QRect(480, 295, 400, 21));
  // Grabbed far along a docked bar: the floating size still holds the pointer.
  EXPECT_EQ(DraggedFloatRect({500, 300}, {900, 5}, {400, 21}), QRect(101, 295, 400, 21));

  const QRect start(100, 100, 400, 21);
  // Only the grabbed edges move. Bottom-right by (50, 10) gives 450 × 31, and the top dragged down
  // 30 stops at the 12-pixel minimum, at 121 − 12 = 109. Caption changes nothing.
  EXPECT_EQ(SizedRect(start, kHitBottomRight, {50, 10}, {12, 12}), QRect(100, 100, 450, 31));
  EXPECT_EQ(SizedRect(start, kHitTop, {0, 30}, {12, 12}), QRect(100, 109, 400, 12));
  EXPECT_EQ(SizedRect(start, kHitLeft, {-20, 0}, {12, 12}), QRect(80, 100, 420, 21));
  EXPECT_EQ(SizedRect(start, kHitCaption, {-20, 7}, {12, 12}), start);
}

// Sliding out, the speed index never falls and runs 0 to 9 before progress reaches 1; sliding back
// it runs down from 9. The cap of 1000 keeps the test from hanging if done never gets set.
TEST(BarSlide, OutAcceleratesAndBackDecelerates) {
  SlideState out = StartSlide(true);
  std::vector<int> indexes;
  int steps = 0;
  while (!out.done && steps < 1000) {
    indexes.push_back(out.speedIndex);
    SlideStep(out);
    ++steps;
  }
  EXPECT_TRUE(out.done);
  EXPECT_DOUBLE_EQ(out.progress, 1.0);
  EXPECT_TRUE(std::is_sorted(indexes.begin(), indexes.end()));
  EXPECT_EQ(indexes.front(), 0);
  EXPECT_EQ(indexes.back(), 9);

  SlideState back = StartSlide(false);
  std::vector<int> backIndexes;
  while (!back.done) {
    backIndexes.push_back(back.speedIndex);
    SlideStep(back);
  }
  EXPECT_TRUE(std::is_sorted(backIndexes.rbegin(), backIndexes.rend()));
  EXPECT_EQ(backIndexes.front(), 9);

  // The targets lie just off the desktop: (0,0) above at y = −21, (1,1) below at 800, (2,0) left
  // at x = −400 and (2,1) right at 1280.
  const QRect bar(100, 700, 400, 21), desktop(0, 0, 1280, 800);
  EXPECT_EQ(SlideTarget(bar, desktop, 0, 0), QPoint(100, -21));
  EXPECT_EQ(SlideTarget(bar, desktop, 1, 1), QPoint(100, 800));
  EXPECT_EQ(SlideTarget(bar, desktop, 2, 0), QPoint(-400, 700));
  EXPECT_EQ(SlideTarget(bar, desktop, 2, 1), QPoint(1280, 700));
  // The position follows progress: a finished slide sits at the target, and progress 0.5 gives
  // (50, 100).
  EXPECT_EQ(SlidePosition({0, 0}, {100, 200}, out), QPoint(100, 200));
  SlideState half = StartSlide(false);
  half.progress = 0.5;
  EXPECT_EQ(SlidePosition({0, 0}, {100, 200}, half), QPoint(50, 100));
}

// Alpha clamps into 10..255. 255 is opaque, 11..254 translucent, and 10 colour-keyed.
TEST(BarLooks, AlphaChoosesTheWindowLook) {
  EXPECT_EQ(ClampAlpha(0), 10);
  EXPECT_EQ(ClampAlpha(300), 255);
  EXPECT_EQ(AlphaLookFor(255), AlphaLook::Opaque);
  EXPECT_EQ(AlphaLookFor(254), AlphaLook::Translucent);
  EXPECT_EQ(AlphaLookFor(11), AlphaLook::Translucent);
  EXPECT_EQ(AlphaLookFor(10), AlphaLook::ColourKey);
}

// An edge takes one auto-hidden bar. A bar may reclaim its own edge, and claiming a new edge frees
// its old one. Release frees the bar's edge, and Float cannot be claimed.
TEST(BarAutoHide, OneAutoHiddenBarPerEdge) {
  AutoHideEdges edges;
  EXPECT_TRUE(edges.Claim(0, BarEdge::Bottom));
  EXPECT_FALSE(edges.Claim(1, BarEdge::Bottom));
  EXPECT_EQ(edges.Holder(BarEdge::Bottom), 0);
  EXPECT_TRUE(edges.Claim(1, BarEdge::Top));
  EXPECT_TRUE(edges.Claim(0, BarEdge::Bottom));  // again: still its own
  EXPECT_TRUE(edges.Claim(0, BarEdge::Left));    // moving frees the old edge
  EXPECT_EQ(edges.Holder(BarEdge::Bottom), -1);
  edges.Release(1);
  EXPECT_EQ(edges.Holder(BarEdge::Top), -1);
  EXPECT_FALSE(edges.Claim(2, BarEdge::Float));
}

}  // namespace
}  // namespace lumetra
