#include "platform/system_colours_ui.h"

#include <QApplication>
#include <QPalette>

namespace lumetra::platform {

QColor ColourFromSetting(int stored) {
  const auto value = static_cast<uint32_t>(stored);
  if ((value & 0xFF000000u) != 0x80000000u)
    return QColor(static_cast<int>(value & 0xFF), static_cast<int>((value >> 8) & 0xFF),
                  static_cast<int>((value >> 16) & 0xFF));
  const QPalette palette = QApplication::palette();
  // The Windows system colour indexes, by the role each names.
  switch (value & 0xFF) {
    case 1: return palette.color(QPalette::Dark);              // desktop
    case 5: return palette.color(QPalette::Base);              // window
    case 6: return palette.color(QPalette::Shadow);            // window frame
    case 8: return palette.color(QPalette::Text);              // window text
    case 13: return palette.color(QPalette::Highlight);
    case 14: return palette.color(QPalette::HighlightedText);
    case 15: return palette.color(QPalette::Button);           // button face
    case 16: return palette.color(QPalette::Mid);              // button shadow
    case 17: return palette.color(QPalette::PlaceholderText);  // grey text
    case 18: return palette.color(QPalette::ButtonText);
    case 20: return palette.color(QPalette::Light);            // button highlight
    case 23: return palette.color(QPalette::ToolTipText);      // info text
    case 24: return palette.color(QPalette::ToolTipBase);      // info background
    default: return palette.color(QPalette::WindowText);
  }
}

}  // namespace lumetra::platform
