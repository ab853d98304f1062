#pragma once
// The desktop's top-level windows as the program looks at them: finding one
// by its title, and the browsers' small pop-up windows that the banner
// closer shuts. The choice is plain code (`ChooseWindow`); the X11 side that
// lists and closes windows is in top_windows_ui.h.
#include <cstdint>
#include <string>
#include <vector>

namespace lumetra::platform {

struct TopWindow {
  uint32_t id = 0;
  std::string title;        // program text, at most 1024 characters read
  std::string windowClass;  // the class part of WM_CLASS, as it stands
  int height = 0;
  bool maximisable = true;  // the window can be maximised
  bool sizable = true;      // it has a sizing border
  bool minimisable = true;
};

// How the windows are searched:
//   Find              the first window whose title contains the text;
//   CloseBanner       the first such window is examined and, when it is
//                     banner-like, closed;
//   CloseBrowserBanner the same for the text, the title "Microsoft Internet
//                     Explorer" or a browser's window class;
//   FindBrowser       the first window the CloseBrowserBanner rule matches.
enum class WindowSearch { Find = 0, CloseBanner = 1, CloseBrowserBanner = 2, FindBrowser = 3 };

struct WindowChoice {
  int index = -1;      // the window found or examined; -1 when none
  bool close = false;  // it is to be closed
};

// The browsers' window classes (WM_CLASS), compared without regard to case.
bool IsBrowserWindowClass(const std::string& windowClass);

// Walks `windows` in order; windows without a title are passed over. In a
// closing search a matching window that can be maximised and has a sizing
// border (or cannot be minimised) is a browser's own window and is passed
// over too; the first other matching window ends the walk and is closed
// when it is lower than `bannerHeight` pixels. So at most one banner-like
// window is examined per call.
WindowChoice ChooseWindow(const std::vector<TopWindow>& windows, const std::string& text, WindowSearch search,
                          int bannerHeight);

}  // namespace lumetra::platform
