/*
 * Loads and saves one bar's settings under that bar's own registry key. When the key is missing on
 * load, the slot's float rectangle comes from the window facts, bars 1 to 5 get their filled
 * defaults, and everything is written back at once. Otherwise bar 0 reads only its three C values
 * and its position, while the other bars also read their display values. A missing value, or one
 * of the wrong type, leaves the slot's field as it was, except for the few fields that fall back
 * to defaults. Saving writes the same split of values back.
 */
#include "ticker/bar_settings.h"

#include <cstdio>
#include <cstdlib>

#include "core/settings.h"
#include "ticker/ticker_rules.h"
#include "platform/registry.h"

namespace lumetra {

using platform::Registry;
using platform::RegistryError;

namespace {

// A value of the wrong type counts as missing: the slot keeps what it had.
template <typename Read>
auto ReadValue(const Registry& reg, const char* name, Read read) -> std::optional<decltype(read())> {
  // An absent value is reported as missing without being read.
  if (!reg.ValueExists(name)) return std::nullopt;
  try {
    return read();
  } catch (const RegistryError& e) {
    // The error is only logged; loading goes on with the next value.
    std::fprintf(stderr, "lumetra: bar setting %s ignored: %s\n", name, e.what());
    return std::nullopt;
  }
}

std::optional<int> ReadInt(const Registry& reg, const char* name) {
  return ReadValue(reg, name, [&] { return reg.ReadInteger(name); });
}

std::optional<std::string> ReadText(const Registry& reg, const char* name) {
  return ReadValue(reg, name, [&] { return reg.ReadString(name); });
}

template <typename T>
bool Take(const std::optional<int>& value, T& into) {
  // Returns whether a value was present, so callers can fill a default when it was not.
  if (!value) return false;
  into = static_cast<T>(*value);
  return true;
}

// A stored number the program does not know keeps the slot's value.
template <typename T>
void TakeState(const std::optional<int>& value, std::optional<T> (*fromStored)(int), T& into) {
  // fromStored yields nullopt for a number it does not know; value_or then keeps the current
  // field.
  if (value) into = fromStored(*value).value_or(into);
}

bool TakeBool(const std::optional<int>& value, bool& into) {
  if (!value) return false;
  into = *value != 0;
  return true;
}

// The display values of bars 1-5 and the defaults of those whose absence is
// filled rather than kept.
void ReadDisplayValues(const Registry& reg, BarSlot& s, const AppState& st) {
  Take(ReadInt(reg, "HeadLineNewsLineMode_"), s.LineMode);
  Take(ReadInt(reg, "HeadLineNewsInterval"), s.PatrolInterval);
  if (!Take(ReadInt(reg, "NewsShowIntervalN2"), s.Speed)) s.Speed = kDefaultSpeed;
  if (auto v = ReadText(reg, "NewsMonitorFontNames")) s.FontName = *v;
  if (auto v = ReadText(reg, "NewsMonitorFontNames2")) s.VerticalFontName = *v;
  TakeState(ReadInt(reg, "NewsMonitorZoder_2"), StackingFromStored, s.ZOrder);
  Take(ReadInt(reg, "NewsMonitorHorzDockSize"), s.HorzDockSize);
  Take(ReadInt(reg, "NewsMonitorVertDockSize"), s.VertDockSize);
  Take(ReadInt(reg, "NewsMonitorSmooth_"), s.CoarseScroll);
  TakeState(ReadInt(reg, "NewsMonitorTaskBarMode"), PlacementFromStored, s.Placement);
  TakeBool(ReadInt(reg, "NewsMonitorAutoHide"), s.AutoHide);
  if (!Take(ReadInt(reg, "NewsAlpha_"), s.Alpha)) s.Alpha = 255;
  TakeBool(ReadInt(reg, "NewsMonitorHide"), s.Hidden);
  // The default outline depends on the colour depth: 256 colours or fewer turns it on.
  if (!TakeBool(ReadInt(reg, "NewsMonitorOutline"), s.Outline)) s.Outline = DefaultOutlineFor(st);
  if (!TakeBool(ReadInt(reg, "NewsRightFit"), s.RightFit)) s.RightFit = true;
}

void ReadPosition(const Registry& reg, BarSlot& s, const BarWindowFacts& f, BarLoadResult& result) {
  // A fixed skin prefers Left3/Top3 and falls back to Left2/Top2. A missing Right or Bottom
  // anchors to the window's edge, e.g. left 100 plus width 300 gives 400, and keeps auto-size
  // pending.
  if (f.fixedSkin) {
    if (!Take(ReadInt(reg, "Left3"), s.FloatLeft)) Take(ReadInt(reg, "Left2"), s.FloatLeft);
    if (!Take(ReadInt(reg, "Top3"), s.FloatTop)) Take(ReadInt(reg, "Top2"), s.FloatTop);
    if (auto right = ReadInt(reg, "Right")) {
      s.AnchorRight = *right;
      s.AutoWidthPending = false;
    } else {
      s.AnchorRight = f.left + f.width;
    }
    if (auto bottom = ReadInt(reg, "Bottom")) {
      s.AnchorBottom = *bottom;
      s.AutoHeightPending = false;
    } else {
      s.AnchorBottom = f.top + f.height;
    }
    return;
  }
  Take(ReadInt(reg, "Left2"), s.FloatLeft);
  Take(ReadInt(reg, "Top2"), s.FloatTop);
  // "Width" holds the right edge. A stored right edge left of FloatLeft is rebuilt, e.g. FloatLeft
  // 500 with a stored 0 becomes 500 plus the client width.
  if (Take(ReadInt(reg, "Width"), s.FloatRight)) s.AutoWidthPending = false;
  if (s.FloatRight < s.FloatLeft) s.FloatRight = s.FloatLeft + f.clientWidth;
  if (Take(ReadInt(reg, "Height"), s.FloatBottom)) s.AutoHeightPending = false;
  if (s.FloatBottom < s.FloatTop) s.FloatBottom = s.FloatTop + f.height;
  // abs keeps the height positive even if the edges are reversed.
  result.clientHeight = std::abs(s.FloatBottom - s.FloatTop);
}

void WritePosition(Registry& reg, const BarSlot& s, const BarWindowFacts& f) {
  // During a slide, the slide's position is written in place of the float position.
  const int left = f.sliding ? f.slideLeft : s.FloatLeft;
  const int top = f.sliding ? f.slideTop : s.FloatTop;
  if (f.fixedSkin) {
    reg.WriteInteger("Left3", left);
    reg.WriteInteger("Top3", top);
    reg.WriteInteger("Right", s.FloatRight);
    reg.WriteInteger("Bottom", s.FloatBottom);
    return;
  }
  reg.WriteInteger("Left2", left);
  reg.WriteInteger("Top2", top);
  reg.WriteInteger("Width", s.FloatRight);
  reg.WriteInteger("Height", s.FloatBottom);
}

}  // namespace

std::string BarSettingsKey(int bar) {
  std::string key = std::string(kProductKey) + "\\NewsMonitor";
  // Bar 0 uses the bare key; bar 3 gets the suffix "-3".
  if (bar > 0) key += "-" + std::to_string(bar);
  return key;
}

bool DefaultOutlineFor(const AppState& st) { return st.ColourCount <= 256; }

BarLoadResult LoadBarSettings(int bar, BarSlot& slot, const BarWindowFacts& facts, const AppState& state) {
  BarLoadResult result;
  Registry reg;
  if (!reg.OpenKey(BarSettingsKey(bar), false)) {
    slot.FloatLeft = facts.left;
    slot.FloatTop = facts.top;
    slot.FloatRight = facts.left + facts.width;
    slot.FloatBottom = facts.top + facts.height;
    // Bar 0 keeps its slot's display values, since they are neither read nor saved for it here.
    if (bar > 0) {
      // The values whose absence is filled, as if read from an empty key.
      slot.Speed = kDefaultSpeed;
      slot.Alpha = 255;
      slot.Outline = DefaultOutlineFor(state);
      slot.RightFit = true;
    }
    // The key is closed before SaveBarSettings opens its own Registry with creation allowed.
    reg.CloseKey();
    SaveBarSettings(bar, slot, facts, false);
    result.keyCreated = true;
    return result;
  }
  if (bar == 0) {
    Take(ReadInt(reg, "CLeft"), slot.CLeft);
    Take(ReadInt(reg, "CTop"), slot.CTop);
    Take(ReadInt(reg, "CPos"), slot.CPos);
  } else {
    ReadDisplayValues(reg, slot, state);
  }
  ReadPosition(reg, slot, facts, result);
  return result;
}

void SaveBarSettings(int bar, const BarSlot& s, const BarWindowFacts& facts, bool autoMove) {
  Registry reg;
  // If the key cannot be opened, nothing is saved and no error is reported.
  if (!reg.OpenKey(BarSettingsKey(bar), true)) return;
  WritePosition(reg, s, facts);
  if (bar == 0) {
    reg.WriteInteger("CLeft", s.CLeft);
    reg.WriteInteger("CTop", s.CTop);
    reg.WriteInteger("CPos", s.CPos);
    return;
  }
  reg.WriteInteger("HeadLineNewsInterval", s.PatrolInterval);
  reg.WriteInteger("HeadLineNewsLineMode_", s.LineMode);
  reg.WriteInteger("NewsShowIntervalN2", s.Speed);
  reg.WriteString("NewsMonitorFontNames", s.FontName);
  reg.WriteString("NewsMonitorFontNames2", s.VerticalFontName);
  reg.WriteInteger("NewsMonitorTaskBarMode", Stored(s.Placement));
  // Written from the argument only; LoadBarSettings never reads it back.
  reg.WriteBool("NewsMonitorAutoMove", autoMove);
  reg.WriteBool("NewsMonitorAutoHide", s.AutoHide);
  reg.WriteBool("NewsMonitorHide", s.Hidden);
  reg.WriteInteger("NewsMonitorZoder_2", Stored(s.ZOrder));
  reg.WriteInteger("NewsMonitorHorzDockSize", s.HorzDockSize);
  reg.WriteInteger("NewsMonitorVertDockSize", s.VertDockSize);
  reg.WriteInteger("NewsMonitorSmooth_", s.CoarseScroll);
  reg.WriteBool("NewsMonitorOutline", s.Outline);
  reg.WriteBool("NewsRightFit", s.RightFit);
  reg.WriteInteger("NewsAlpha_", s.Alpha);
}

}  // namespace lumetra
