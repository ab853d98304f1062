/*
 * Picks one window from a list already read from the desktop, with no X calls. ChooseWindow walks
 * the list in order, matching a title that contains the text or, in the two browser searches, the
 * Explorer title or a class that IsBrowserWindowClass knows. Find searches stop at the first
 * match. Closing searches pass over browsers' own windows and judge the first other match by its
 * height.
 */
#include "platform/top_windows.h"

#include <algorithm>
#include <cctype>

namespace lumetra::platform {
namespace {

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

}  // namespace

bool IsBrowserWindowClass(const std::string& windowClass) {
  static const char* const kClasses[] = {"firefox",   "firefox-esr", "navigator",      "chromium", "chromium-browser",
                                         "google-chrome", "brave-browser", "microsoft-edge", "vivaldi-stable",
                                         "opera",     "epiphany",    "org.gnome.epiphany", "falkon", "konqueror",
                                         "midori",    "seamonkey",   "palemoon",       "librewolf", "waterfox"};
  // The class is lowered once and compared whole, so "Firefox" matches but "firefox-nightly" does
  // not.
  const std::string lower = Lower(windowClass);
  return std::any_of(std::begin(kClasses), std::end(kClasses), [&](const char* c) { return lower == c; });
}

WindowChoice ChooseWindow(const std::vector<TopWindow>& windows, const std::string& text, WindowSearch search,
                          int bannerHeight) {
  const bool browsers = search == WindowSearch::CloseBrowserBanner || search == WindowSearch::FindBrowser;
  const std::string explorer = "Microsoft Internet Explorer";
  for (size_t i = 0; i < windows.size(); ++i) {
    const TopWindow& w = windows[i];
    if (w.title.empty()) continue;
    // Empty text matches no title, so Find and CloseBanner with empty text find nothing, while the
    // browser searches still match by title or class.
    const bool titled = !text.empty() && w.title.find(text) != std::string::npos;
    const bool matches = titled || (browsers && (w.title.find(explorer) != std::string::npos ||
                                                 IsBrowserWindowClass(w.windowClass)));
    if (!matches) continue;
    WindowChoice choice;
    choice.index = static_cast<int>(i);
    if (search == WindowSearch::Find || search == WindowSearch::FindBrowser) return choice;
    // A browser's own window is passed over; the first banner-like one
    // ends the walk, closed or not.
    if (w.maximisable && (w.sizable || !w.minimisable)) continue;
    // With bannerHeight 200, a matching window 150 pixels high is closed, while one 200 high is
    // only returned.
    choice.close = w.height < bannerHeight;
    return choice;
  }
  // No match gives index -1 and nothing to close.
  return {};
}

}  // namespace lumetra::platform
