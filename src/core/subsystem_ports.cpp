/*
 * Defines, for each subsystem port, an implementation that answers false, 0 or empty text and does
 * nothing. The SubsystemPorts constructor puts one of these into each of the mail, news, lists,
 * foundList, dialUp, dialogs and clock slots, so none of them starts null. A subsystem replaces
 * its slot's object once it exists. Port methods that have a default body, such as CreateWindow or
 * OpenOptionsAt, are not overridden and keep that body.
 */
#include "core/subsystem_ports.h"

namespace lumetra {
namespace {

// The session, timer and shutdown calls keep their base bodies, so SessionOpen and
// CheckTimerRunning also answer false.
class NoMailWindow final : public MailPort {
 public:
  bool Available() const override { return false; }
  bool WindowExists() const override { return false; }
  bool WindowVisible() const override { return false; }
  bool CheckRunning() const override { return false; }
  bool CheckStartedByUser() const override { return false; }
  bool WindowsPopUp() const override { return false; }
  bool AnyUnreadNewMail() const override { return false; }
  std::string CheckingAccountName() const override { return {}; }
  std::string CheckingAccountServer() const override { return {}; }
  void ShowNewMails() override {}
  void ShowMailList() override {}
  void StartCheck() override {}
  void OpenSpamList(bool) override {}
};

// Bar returns 0 for every number, which means the bar does not exist; SiteProblem keeps the base's
// empty text, which reads as every site being well.
class NoBars final : public NewsPort {
 public:
  bool Available() const override { return false; }
  bool PageCheckExists() const override { return false; }
  bool Bar0FetchTimerEnabled() const override { return false; }
  std::optional<std::string> SingleCheckDefinition() const override { return std::nullopt; }
  platform::WindowHandle Bar(int) const override { return 0; }
  void OpenBar(int) override {}
  void ToggleBarsOffScreen() override {}
  void SetBarsEnabled(bool) override {}
  void StartBar0BrowserPause() override {}
  platform::WindowHandle CompanionViewerWindow() const override { return 0; }
};

// Both counts are 0, so no index is in range; the index-taking methods still answer false or empty
// text for any index.
class NoLists final : public ListsPort {
 public:
  int DefinitionCount() const override { return 0; }
  bool IsBoardDefinition(int) const override { return false; }
  int ColourSetCount() const override { return 0; }
  std::string ColourSetName(int) const override { return {}; }
};

class NoFoundList final : public FoundListPort {
 public:
  platform::WindowHandle Window() const override { return 0; }
  bool Visible() const override { return false; }
};

class NoDialUpMonitor final : public DialUpPort {
 public:
  bool Available() const override { return false; }
  platform::WindowHandle Window() const override { return 0; }
  bool Visible() const override { return false; }
  int StackingMode() const override { return 0; }
  void ShowMonitor() override {}
  void RaiseAndBack() override {}
  void SetEnabled(bool) override {}
};

// EditDefinition answers false and opens nothing. OpenOptionsAt reaches this OpenOptions, which
// does nothing, through the base body.
class NoDialogs final : public DialogsPort {
 public:
  bool AboutAvailable() const override { return false; }
  void ShowAbout() override {}
  bool OptionsAvailable() const override { return false; }
  bool OptionsOpen() const override { return false; }
  void FocusOptions() override {}
  void OpenOptions(int) override {}
  bool DefinitionEditorOpen() const override { return false; }
  bool EditDefinition(int) override { return false; }
  void OpenColourEditor(int) override {}
};

class NoClockHelper final : public ClockPort {
 public:
  bool Available() const override { return false; }
  void Synchronise() override {}
};

}  // namespace

SubsystemPorts::SubsystemPorts()
    : mail(std::make_unique<NoMailWindow>()),
      news(std::make_unique<NoBars>()),
      lists(std::make_unique<NoLists>()),
      foundList(std::make_unique<NoFoundList>()),
      dialUp(std::make_unique<NoDialUpMonitor>()),
      dialogs(std::make_unique<NoDialogs>()),
      clock(std::make_unique<NoClockHelper>()),
      watchers(std::make_unique<WatchersPort>()) {}

SubsystemPorts::~SubsystemPorts() = default;

}  // namespace lumetra
