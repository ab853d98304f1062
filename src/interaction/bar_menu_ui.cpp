/*
 * Turns the data menu from BuildBarMenu into a QMenu that deletes itself, and carries out the
 * chosen item on the bar, the shared definition and colour-set lists and the subsystems' entry
 * points. ShowBarMenu builds a BarMenuState and BarMenuReach snapshot through BarMenuFor, and
 * AddMenuItems builds the actions recursively. Each action defers RunBarCommand to a zero-delay
 * timer tied to the bar, so it runs after the menu has gone and is dropped if the bar is destroyed
 * first. The entry points live in one function-local static: BarInteraction's constructor fills it
 * and its destructor empties it. While alive, it also gives every bar its pointer and hooks the
 * bars into the editor and into definition changes.
 */
#include "interaction/bar_menu_ui.h"

#include <QApplication>
#include <QClipboard>
#include <QCursor>
#include <QGuiApplication>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <algorithm>

#include "core/app_state.h"
#include "core/main_window_calls.h"
#include "core/messages.h"
#include "core/editor_bar_calls.h"
#include "core/settings.h"
#include "definitions/definition_exchange.h"
#include "definitions/text_lists.h"
#include "interaction/bar_pointer_ui.h"
#include "platform/file_io.h"
#include "platform/sjis_text.h"
#include "retrieval/http_check.h"
#include "retrieval/patrol_scheduler.h"
#include "ticker/bar_list.h"
#include "ticker/light_str.h"
#include "ticker/news_monitor.h"
#include "ticker/scroll_thread.h"
#include "ticker/ticker_bar.h"

namespace lumetra {
namespace {

// One instance for the whole program. With no BarInteraction alive every entry is empty, so
// commands that go through `run` do nothing.
BarMenuServices& Services() {
  static BarMenuServices services;
  return services;
}

// An unset std::function counts as unavailable instead of being called.
bool Has(const std::function<bool()>& available) { return available && available(); }

std::string DataFile(const char* name) { return platform::JoinPath(app().DataFolder, name); }

void SaveDefinitionList() { NewsList().SaveDefinitions(DataFile("NewsUrl.USR")); }
void SaveColourList() { ColourList().SaveColourSets(DataFile("NewsCol.USR")); }

// Asks the main window to give the bar its slot's colour set; without a main
// window (a bar on its own) the bar takes it itself.
void ApplyColourSetTo(TNewsMonitor& bar, int set) {
  // With a main window, the bar number and set index are only posted to it, and the bar is not
  // touched here. Without one, the bar reapplies its slot's set at once.
  if (platform::WindowHandle main = MainWindowHandle())
    platform::PostMessage(main, to_main::kOpenBar, static_cast<platform::WParam>(bar.Number()), set);
  else
    bar.ReapplyColourSet();
}

// A set's look or effect changed: the bar asks for it, the others that use
// the same set redraw with it.
void ColourSetEdited(TNewsMonitor& bar, int set) {
  // The list is written to NewsCol.USR first. Then every other open bar whose slot uses this set
  // index redraws. The asking bar is skipped in the loop and goes through ApplyColourSetTo
  // instead.
  SaveColourList();
  for (int i = 0; i < kBarCount; ++i)
    if (TNewsMonitor* other = NewsMonitorOf(i); other && other != &bar && bars()[i].ColourSet == set)
      other->ReapplyColourSet();
  ApplyColourSetTo(bar, set);
}

// The definition the bar shows, or nullptr.
NewsDefinition* Shown(TNewsMonitor& bar) {
  TIPlist5& list = NewsList();
  const int index = bar.DefinitionIndex();
  // Null both for -1 (no definition shown) and for an index past the end, e.g. index 5 when Count
  // is 5.
  return index >= 0 && index < list.Count ? &list[index] : nullptr;
}

void Refetch(TNewsMonitor& bar) {
  // Without a page checker nothing is fetched; otherwise the patrol fetches this bar's number now.
  if (THttpCheck* check = PageCheck()) check->Patrol().UpdateNow(bar.Number());
}

// "記事の閲覧": the article list opens on the headline scrolling now and the
// bar goes on from the one chosen there; the text holds still meanwhile.
void RunArticleList(TNewsMonitor& bar) {
  TLightStr& t = *bar.LightStr1;
  // A negative ShowIndex is clamped to 0, so the list opens on its first row. `before` keeps the
  // start, so a choice can be told from a close without one.
  HistoryPosition() = std::max(0, t.ShowIndex());
  const int before = HistoryPosition();
  SetCurrentBarNumber(bar.Number());
  QPointer<TScrollThread> thread = bar.Bar().Thread;
  // The earlier state of the browser pause is kept, so a pause set by something else is restored
  // rather than cleared afterwards.
  const bool held = thread && thread->Pause[kPauseBrowser];
  if (thread) thread->Pause[kPauseBrowser] = true;
  // The modal list may close the bar; `alive` then turns null and the function returns without
  // touching the bar or its text.
  QPointer<TNewsMonitor> alive(&bar);
  Services().articleList(bar.Number());
  if (app().QuitAllowed || !alive) return;
  // The list's row i is the strip's line i + 1, and the renderer draws the
  // line after the current one next: row i chosen, line i is the current one.
  // Closed without a choice, the ticker goes on where it was.
  const int chosen = HistoryPosition();
  if (chosen != before && chosen >= 0 && chosen + 1 < static_cast<int>(t.ShowStrings().size()))
    t.SetCurrentLine(chosen);
  if (thread) thread->Pause[kPauseBrowser] = held;
}

void ChooseColourSet(TNewsMonitor& bar, int index) {
  TIPlist6& colours = ColourList();
  // An index outside the colour-set list is ignored.
  if (index < 0 || index >= colours.Count) return;
  ColourSet& set = colours[index];
  BarSlot& slot = bar.Bar().Slot();
  // This is the same condition BarMenuFor reports as sizePending: a fixed-size skin is refused
  // while the weekly table is still finding its width or height.
  if (FixedSizeSkin(set) && bar.Bar().WeeklyTable && (slot.AutoWidthPending || slot.AutoHeightPending)) return;
  // Only a skin keeps a fixed-size layout.
  if (set.Style != 3 && set.SkinLayout >= kLayoutFix) set.SkinLayout = 0;
  // The slot keeps both the index and the set's name text.
  slot.ColourSet = index;
  slot.ColourSetName = FieldText(set.Name);
  SaveColourList();
  ApplyColourSetTo(bar, index);
}

void AddMenuItems(QMenu* menu, TNewsMonitor& bar, const std::vector<BarMenuItem>& items) {
  // Every deferred command holds this guard, so a bar destroyed before its command runs is
  // skipped.
  QPointer<TNewsMonitor> target(&bar);
  for (const BarMenuItem& item : items) {
    if (item.Separator()) {
      // A separator still takes the item's visibility.
      menu->addSeparator()->setVisible(item.visible);
      continue;
    }
    // An ampersand in a site's name is text, not a mnemonic.
    const QString caption = platform::SjisToQString(item.caption).replace(QLatin1Char('&'), QStringLiteral("&&"));
    QAction* action;
    // An item with children, or with no command, becomes a submenu. A None item without children
    // yields an empty submenu.
    if (!item.items.empty() || item.command == BarCommand::None) {
      QMenu* sub = menu->addMenu(caption);
      AddMenuItems(sub, bar, item.items);
      action = sub->menuAction();
    } else {
      action = menu->addAction(caption);
      action->setCheckable(item.checkable);
      action->setChecked(item.checked);
      // The item is captured by value because the tree passed in comes from BarMenuFor's temporary
      // result, which is gone by the time the action fires.
      QObject::connect(action, &QAction::triggered, menu, [target, item] {
        // Pointer and Shift are read when the item fires, before the deferral. CopyUrl therefore
        // uses the point where it was chosen, and DefinitionUpdate sees the Shift held then.
        const QPoint at = QCursor::pos();
        const bool shift = QGuiApplication::queryKeyboardModifiers() & Qt::ShiftModifier;
        // After the menu has gone: an item may run a modal dialog or close the bar.
        QTimer::singleShot(0, target, [target, item, at, shift] {
          if (target) RunBarCommand(*target, item, at, shift);
        });
      });
    }
    // Items without a component name get an empty object name.
    action->setObjectName(QString::fromStdString(item.name));
    action->setVisible(item.visible);
    action->setEnabled(item.enabled);
  }
}

// The bars after an import or the editor changed the definitions: a bar
// whose definition is now another one shows it and asks for its page.
void MenusChanged() {
  // Deferred to the event loop. Only a bar whose shown definition differs from its definition
  // index is redrawn and refetched; the others are left as they are.
  QTimer::singleShot(0, qApp, [] {
    for (int i = 0; i < kBarCount; ++i) {
      TNewsMonitor* bar = NewsMonitorOf(i);
      if (!bar || bar->ShownDefinition() == bar->DefinitionIndex()) continue;
      bar->ShowDefinition(bar->DefinitionIndex());
      bar->FetchShownDefinition();
    }
  });
}

}  // namespace

BarInteraction::BarInteraction(BarMenuServices services) {
  Services() = std::move(services);
  // PointerOf installs a BarPointer only on a bar without one, so attaching both existing bars and
  // newly created ones never doubles it.
  auto attach = [](TNewsMonitor& bar) { PointerOf(bar); };
  SetBarCreatedHandler(attach);
  for (int i = 0; i < kBarCount; ++i)
    if (TNewsMonitor* bar = NewsMonitorOf(i)) attach(*bar);
  // Calls installed before (by a test) stay.
  EditorBarCalls before = InstallEditorBarCalls(
      {[](int bar) { return BarWindowExists(bar); }, [](int bar) { SetCurrentBarNumber(bar); },
       [](int bar) {
         // Redraws the bar with its own definition index, after the editor changed the list.
         if (TNewsMonitor* window = NewsMonitorOf(bar)) window->ShowDefinition(window->DefinitionIndex());
       },
       [] { return Has(Services().maintenanceWalkRunning); }});
  if (before.barExists)
    InstallEditorBarCalls(std::move(before));
  else
    editorCallsInstalled_ = true;
  SetMenusChangedHandler(MenusChanged);
}

// Undoes the constructor. Removing each open bar's input handler destroys its BarPointer, which
// ends the pointer handling and the opened list.
BarInteraction::~BarInteraction() {
  SetBarCreatedHandler(nullptr);
  SetMenusChangedHandler(nullptr);
  if (editorCallsInstalled_) InstallEditorBarCalls({});
  for (int i = 0; i < kBarCount; ++i)
    if (TNewsMonitor* bar = NewsMonitorOf(i)) bar->SetInputHandler(nullptr);
  Services() = {};
}

// A snapshot of the bar as it is now. The menu does not follow later changes while it is open.
BarMenuItem BarMenuFor(TNewsMonitor& bar) {
  const BarSlot& slot = bar.Bar().Slot();
  BarMenuState state;
  state.bar = bar.Number();
  state.definition = bar.DefinitionIndex();
  state.colourSet = slot.ColourSet;
  state.zOrder = slot.ZOrder;
  state.placement = slot.Placement;
  state.edge = bar.Edge();
  state.autoHide = slot.AutoHide;
  state.outline = slot.Outline;
  state.coarseScroll = slot.CoarseScroll != 0;
  // Only a bar whose weekly table still finds its own size keeps fixed-size skins out.
  state.sizePending = bar.Bar().WeeklyTable && (slot.AutoWidthPending || slot.AutoHeightPending);
  state.opened = PointerOf(bar).Opened();
  state.readingAloud = settings().VoiceCharactor;
  const BarMenuServices& s = Services();
  BarMenuReach reach;
  reach.pageCheck = PageCheck() != nullptr;
  reach.definitionUpdate = static_cast<bool>(s.definitionUpdate);
  reach.boardListUpdate = static_cast<bool>(s.boardListUpdate);
  reach.opacity = static_cast<bool>(s.opacity);
  // These two are reached by posting to the main window, so both the service and a main window
  // handle are required.
  reach.options = Has(s.optionsAvailable) && MainWindowHandle() != 0;
  reach.colourEditor = Has(s.colourEditorAvailable) && MainWindowHandle() != 0;
  reach.articleList = static_cast<bool>(s.articleList);
  // Enabled only when both lists exist.
  reach.keywordLists = s.foundList && s.keywordList;
  reach.readAloud = static_cast<bool>(s.readAloud);
  return BuildBarMenu(NewsList(), ColourList(), textLists().BoardList, state, reach);
}

QMenu* ShowBarMenu(TNewsMonitor& bar, QPoint global) {
  auto* menu = new QMenu;
  // The menu has no parent; it deletes itself when closed.
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->setObjectName(QStringLiteral("PopUPMenu1"));
  AddMenuItems(menu, bar, BarMenuFor(bar).items);
  // A bar that closes takes its open menu with it.
  QObject::connect(&bar, &QObject::destroyed, menu, &QMenu::close);
  menu->popup(global);
  return menu;
}

void RunBarCommand(TNewsMonitor& bar, const BarMenuItem& item, QPoint chosenAt, bool shiftHeld) {
  const int number = bar.Number();
  TIPlist5& list = NewsList();
  const BarMenuServices& services = Services();
  BarSlot& slot = bar.Bar().Slot();
  // An empty entry point makes the command a no-op.
  auto run = [number](const std::function<void(int)>& entry) {
    if (entry) entry(number);
  };
  switch (item.command) {
    case BarCommand::None: break;
    case BarCommand::BrowseShown:
      if (NewsDefinition* d = Shown(bar)) PointerOf(bar).OpenHeadline(BrowseAddress(*d), FieldText(d->Title));
      break;
    case BarCommand::DefinitionUpdate:
      // With Shift: the maintenance walk over every definition instead.
      run(shiftHeld ? services.maintenanceWalk : services.definitionUpdate);
      break;
    case BarCommand::BoardListUpdate: run(services.boardListUpdate); break;
    case BarCommand::RefreshAll:
      if (THttpCheck* check = PageCheck()) check->Patrol().RefreshAll();
      break;
    case BarCommand::RefreshShown: Refetch(bar); break;
    case BarCommand::Stacking:
      if (std::optional<BarStacking> stacking = StackingFromStored(item.argument)) bar.ChooseStacking(*stacking);
      break;
    case BarCommand::AutoHide: bar.ToggleAutoHide(); break;
    case BarCommand::LookStyle: {
      const int index = slot.ColourSet;
      if (index < 0 || index >= ColourList().Count) break;
      ColourSet& set = ColourList()[index];
      // Argument 4 (metallic) is stored as Style 2 with Metallic 1. Arguments 0, 1 and 2 become
      // the Style directly with Metallic 0. Example: argument 1 gives Style 1, Metallic 0.
      set.Style = item.argument == 4 ? 2 : item.argument;
      set.Metallic = item.argument == 4 ? 1 : 0;
      ColourSetEdited(bar, index);
      break;
    }
    case BarCommand::Opacity: run(services.opacity); break;
    case BarCommand::Outline: bar.ToggleOutline(); break;
    case BarCommand::Effect: {
      const int index = slot.ColourSet;
      if (index < 0 || index >= ColourList().Count) break;
      ColourList()[index].Effect = static_cast<uint8_t>(item.argument);
      ColourSetEdited(bar, index);
      break;
    }
    case BarCommand::SmoothScroll: ToggleSmoothScroll(bar.Bar()); break;
    case BarCommand::ScrollSpeed: ChangeScrollSpeed(bar.Bar()); break;
    case BarCommand::StandardSpeed: ResetScrollSpeed(bar.Bar()); break;
    case BarCommand::ColourSet: ChooseColourSet(bar, item.argument); break;
    case BarCommand::Placement:
      if (std::optional<BarPlacement> placement = PlacementFromStored(item.argument)) bar.ChoosePlacementItem(*placement);
      break;
    case BarCommand::Encoding:
      // Choosing the encoding already in use neither changes nor refetches anything.
      if (NewsDefinition* d = Shown(bar); d && d->Encoding != item.argument) {
        d->Encoding = static_cast<uint8_t>(item.argument);
        Refetch(bar);
      }
      break;
    case BarCommand::Cookie:
      if (NewsDefinition* d = Shown(bar)) {
        // The cookie use flips between 0 and 1, then the page is fetched again with it.
        d->UseCookie = d->UseCookie ? 0 : 1;
        Refetch(bar);
      }
      break;
    case BarCommand::Options:
      // The bar number travels as the message's wParam; the main window opens the dialog for that
      // bar.
      platform::PostMessage(MainWindowHandle(), to_main::kOptionsDialog, static_cast<platform::WParam>(number), 0);
      break;
    case BarCommand::ColourEditor:
      platform::PostMessage(MainWindowHandle(), to_main::kColourEditor, static_cast<platform::WParam>(number), 0);
      break;
    case BarCommand::DefinitionEditor: run(services.definitionEditor); break;
    case BarCommand::ReadAloud:
      if (services.readAloud) services.readAloud(number, item.argument);
      break;
    case BarCommand::Favourite:
      if (NewsDefinition* d = Shown(bar)) {
        // Search definitions are never favourites.
        d->Favourite = d->Favourite || d->Category == kCategorySearch ? 0 : 1;
        SaveDefinitionList();
      }
      break;
    case BarCommand::Patrol:
      if (NewsDefinition* d = Shown(bar)) {
        d->Patrol = d->Patrol ? 0 : 1;
        SaveDefinitionList();
        // Now part of bar 0's round: its headlines join bar 0's keyword watch.
        const int index = bar.DefinitionIndex();
        TNewsMonitor* bar0 = NewsMonitorOf(0);
        if (d->Patrol && bar0 && PageCheck() && PageCheck()->Patrol().IsPatrollable(index) &&
            bar0->DefinitionIndex() != index)
          bar0->ParseDefinition(index, true);
      }
      break;
    case BarCommand::Export: run(services.exportDefinitions); break;
    case BarCommand::Import: run(services.importDefinitions); break;
    case BarCommand::ArticleList:
      if (services.articleList) RunArticleList(bar);
      break;
    case BarCommand::PreviousNews: bar.NewsChange(0); break;
    case BarCommand::NextNews: bar.NewsChange(1); break;
    case BarCommand::FoundList: run(services.foundList); break;
    case BarCommand::KeywordList: run(services.keywordList); break;
    case BarCommand::CopyUrl: {
      // The menu point itself may lie off the strip, so only its coordinate along the strip is
      // used.
      const UrlHit hit = PointerOf(bar).UrlAlong(chosenAt);
      if (hit.url.empty()) break;
      // No address under that point copies nothing.
      const std::string text = ClipboardText(bar.LightStr1->ShowStrings(), hit.index, hit.url);
      QGuiApplication::clipboard()->setText(platform::SjisToQString(text));
      break;
    }
    case BarCommand::BrowseDefinition:
      if (item.argument >= 0 && item.argument < list.Count)
        PointerOf(bar).OpenHeadline(BrowseAddress(list[item.argument]), FieldText(list[item.argument].Title),
                                    item.argument);
      break;
    case BarCommand::BrowseOpened: {
      std::string headline;
      BarPointer& pointer = PointerOf(bar);
      // Each match overwrites `headline`, so with a repeated address the last one in the deque
      // wins. An address not found opens with an empty headline.
      for (const OpenedHeadline& o : pointer.Opened())
        if (o.url == item.address) headline = o.headline;
      pointer.OpenHeadline(item.address, headline);
      break;
    }
    case BarCommand::ShowDefinition:
      if (item.argument >= 0 && item.argument < list.Count) {
        // The bar shows the chosen definition first, then fetches its page.
        bar.ShowDefinition(item.argument);
        bar.FetchShownDefinition();
      }
      break;
    case BarCommand::Close: bar.CloseByUser(); break;
  }
}

}  // namespace lumetra
