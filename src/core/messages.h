#pragma once
// The program's private window messages (WM_USER range), grouped by the window
// that receives them. A number may mean different things to different
// receivers (1025, 1225, 1226, 1235, 1236, 1424, 1435); each meaning has its
// own name in its receiver's group, and a window handles only its own group.
// The numbers are fixed: other programs (the news screen saver, the companion
// viewer) send some of them.
#include <cstdint>

#include "platform/message_port.h"

namespace lumetra {

using platform::WM_USER;

// The hidden main window (TChirpels).
namespace to_main {
constexpr uint32_t kTrayIcon = WM_USER + 201;         // 1225, tray mouse messages
constexpr uint32_t kStartUp = WM_USER + 202;          // 1226, deferred start-up
constexpr uint32_t kHandOff = WM_USER + 211;          // 1235, a second start's arguments
constexpr uint32_t kAppButton = WM_USER + 212;        // 1236, show or hide the taskbar button
constexpr uint32_t kColourEditor = WM_USER + 213;     // 1237, open the colour-set editor for bar wParam
constexpr uint32_t kOptionsDialog = WM_USER + 214;    // 1238, open the options dialog for bar wParam
constexpr uint32_t kOpenBar = WM_USER + 215;          // 1239, open bar wParam with colour set lParam
constexpr uint32_t kTrayRetry = WM_USER + 216;        // 1240, add the tray icon again
constexpr uint32_t kViewerRequest = WM_USER + 400;    // 1424, forwarded to the first bar
constexpr uint32_t kEditDefinition = WM_USER + 401;   // 1425, open the editor on definition wParam
constexpr uint32_t kForwardNavigate = WM_USER + 402;  // 1426, forwarded to the first bar as its 1233
constexpr uint32_t kViewerWindow = WM_USER + 411;     // 1435, forwarded to the first bar
// Accepted from outside and ignored.
constexpr uint32_t kIgnoredFirst = WM_USER + 105;  // 1129
constexpr uint32_t kIgnoredLast = WM_USER + 126;   // 1150
}  // namespace to_main

// A bar window (TNewsMonitor).
namespace to_bar {
constexpr uint32_t kNextDefinition = WM_USER + 1;         // 1025, as "次のニュース"
constexpr uint32_t kNoUpdate = WM_USER + 2;               // 1026, bar 0: "更新された情報はありませんでした。"
constexpr uint32_t kScreenSaverStart = WM_USER + 201;     // 1225, write the saver's headlines, hide
constexpr uint32_t kScreenSaverStartEach = WM_USER + 202; // 1226, the same, one bar at a time
constexpr uint32_t kScreenSaverEnd = WM_USER + 203;       // 1227, show again, resume
constexpr uint32_t kDefinitionUpdateNow = WM_USER + 204;  // 1228, the daily definition-set check
constexpr uint32_t kHeadlineStarts = WM_USER + 205;       // 1229, the renderer's new index (read-aloud)
constexpr uint32_t kRecollectAll = WM_USER + 206;         // 1230, headlines of all patrolled definitions
constexpr uint32_t kRefreshAll = WM_USER + 207;           // 1231, refresh all patrolled definitions
constexpr uint32_t kPointerRest = WM_USER + 208;          // 1232, pause and start the pointer-rest timer
constexpr uint32_t kNavigate = WM_USER + 209;             // 1233, lParam 2: definition wParam; else NewsChange
constexpr uint32_t kKeywordFound = WM_USER + 210;         // 1234, open or update the found-URL list
constexpr uint32_t kAfterLayout = WM_USER + 212;          // 1236, repaint the region window
constexpr uint32_t kViewerRequest = WM_USER + 400;        // 1424, the companion viewer asks for a definition
constexpr uint32_t kMarkSeen = WM_USER + 410;             // 1434, Seen := 1 for definition wParam
constexpr uint32_t kViewerWindow = WM_USER + 411;         // 1435, remember the companion viewer's window
}  // namespace to_bar

// The page-check window (THttpCheck).
namespace to_page_check {
constexpr uint32_t kSocket = WM_USER + 1;            // 1025, socket and look-up events
constexpr uint32_t kFetchStep = WM_USER + 3;         // 1027, its own steps
constexpr uint32_t kDefinitionUpdate = WM_USER + 4;  // 1028, definition update and announcements
}  // namespace to_page_check

// The mail window (TMailCheck).
namespace to_mail {
constexpr uint32_t kSocket = WM_USER + 1;     // 1025, socket and look-up events
constexpr uint32_t kSessionStep = WM_USER + 6;  // 1030, its own steps
}  // namespace to_mail

// The dial-up monitor.
namespace to_dialup {
constexpr uint32_t kSocket = WM_USER + 1;  // 1025, look-up events
}  // namespace to_dialup

// The options dialog.
namespace to_options {
constexpr uint32_t kOpenPreselected = WM_USER + 200;  // 1224, open the preselected page
}  // namespace to_options

// The found-URL list.
namespace to_found_list {
constexpr uint32_t kShow = WM_USER + 211;  // 1235, refresh and show; lParam passed on
}  // namespace to_found_list

// The companion viewer (another program).
namespace to_viewer {
constexpr uint32_t kDefinitionReady = WM_USER + 400;  // 1424, wParam H * 65536 + D, lParam the bar
constexpr uint32_t kMainWindow = WM_USER + 411;       // 1435, wParam the main window
}  // namespace to_viewer

// List windows (definition editor, colour-set editor, display history).
namespace to_list_window {
constexpr uint32_t kScrollToSelection = WM_USER + 100;  // 1124, wParam 1 selects index lParam first
}  // namespace to_list_window

}  // namespace lumetra
