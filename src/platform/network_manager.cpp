// NetworkManager as the remote-access service. Profiles (Settings) are the
// phone book; the active connections, with their devices and IPv4
// configurations, are the open lines. The picture of them is renewed from
// the service's signals with asynchronous calls only, so a service that
// hangs or vanishes never holds the user-interface thread.
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QObject>
#include <QTimer>
#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <set>

#include "platform/remote_access.h"
#include "platform/sjis_text.h"

namespace lumetra::platform {
namespace {

// Bus name, object paths and interface names of NetworkManager's D-Bus API; the service and the
// manager interface share one name.
const QString kService = QStringLiteral("org.freedesktop.NetworkManager");
const QString kPath = QStringLiteral("/org/freedesktop/NetworkManager");
const QString kSettingsPath = QStringLiteral("/org/freedesktop/NetworkManager/Settings");
const QString kManager = QStringLiteral("org.freedesktop.NetworkManager");
const QString kSettings = QStringLiteral("org.freedesktop.NetworkManager.Settings");
const QString kProfile = QStringLiteral("org.freedesktop.NetworkManager.Settings.Connection");
const QString kActive = QStringLiteral("org.freedesktop.NetworkManager.Connection.Active");
const QString kIp4 = QStringLiteral("org.freedesktop.NetworkManager.IP4Config");
const QString kDevice = QStringLiteral("org.freedesktop.NetworkManager.Device");
const QString kProperties = QStringLiteral("org.freedesktop.DBus.Properties");
// Time-out in milliseconds for every method call made here, the blocking ones in ReadProfiles as
// well as the asynchronous ones.
constexpr int kCallTimeoutMs = 3000;

// NetworkManager's active-connection states.
constexpr uint kActivating = 1, kActivated = 2, kDeactivated = 4;

// Process-wide counter, so every instance that opens a private bus connection gets a distinct
// connection name.
std::atomic<int> g_connectionNumber{0};

// Anything that is not an object path gives an empty string.
QString PathOf(const QVariant& v) { return v.value<QDBusObjectPath>().path(); }

// Accepts an array of object paths either still marshalled as a QDBusArgument or already
// demarshalled as a list.
QList<QString> PathsOf(const QVariant& v) {
  QList<QString> paths;
  if (v.canConvert<QDBusArgument>()) {
    const QDBusArgument arg = v.value<QDBusArgument>();
    QList<QDBusObjectPath> list;
    arg >> list;
    for (const QDBusObjectPath& p : list) paths.push_back(p.path());
  } else {
    for (const QDBusObjectPath& p : v.value<QList<QDBusObjectPath>>()) paths.push_back(p.path());
  }
  return paths;
}

// The first address of an IPv4 configuration's "AddressData" (aa{sv}).
std::string FirstAddress(const QVariant& v) {
  if (!v.canConvert<QDBusArgument>()) return {};
  const QDBusArgument arg = v.value<QDBusArgument>();
  QList<QVariantMap> entries;
  arg >> entries;
  for (const QVariantMap& e : entries) {
    const QString address = e.value(QStringLiteral("address")).toString();
    if (!address.isEmpty() && address != QLatin1String("0.0.0.0")) return address.toStdString();
  }
  return {};
}

// Where a device stands while its connection comes up, in the program's terms.
RemoteState FromDeviceState(uint state) {
  // Thresholds step through the device state numbers: 70 to 79 reads Projecting, 100 and above
  // Connected, anything below 50 PortOpened.
  if (state >= 100) return RemoteState::Connected;
  if (state >= 90) return RemoteState::Authenticated;
  if (state >= 80) return RemoteState::Projected;
  if (state >= 70) return RemoteState::Projecting;
  if (state >= 60) return RemoteState::Authenticating;
  if (state >= 50) return RemoteState::Connecting;
  return RemoteState::PortOpened;
}

// RemoteAccess over NetworkManager: Dial activates a profile, HangUp deactivates, and each handle
// in lines_ is tied to an active-connection path; profiles_ and actives_ are refreshed from bus
// signals.
class NetworkManagerAccess final : public QObject, public RemoteAccess {
  Q_OBJECT

 public:
  // Bus signals only restart this 20 ms single-shot timer, so a burst of them leads to one Renew.
  explicit NetworkManagerAccess(const std::string& busAddress) : busAddress_(busAddress) {
    renew_.setSingleShot(true);
    renew_.setInterval(20);
    connect(&renew_, &QTimer::timeout, this, [this] { Renew(); });
  }

  // The connection object is released before a private connection is closed by its name.
  ~NetworkManagerAccess() override {
    ++generation_;  // replies still under way are dropped
    bus_.reset();
    if (!privateName_.isEmpty()) QDBusConnection::disconnectFromBus(privateName_);
  }

  // Connects once (the system bus, or a private connection to busAddress_), checks that the
  // service is registered, reads the profiles synchronously, then subscribes to signals and starts
  // the first Renew. A failure leaves loaded_ false but keeps bus_, so a later Load retries on the
  // same connection.
  bool Load(std::string& failure) override {
    if (loaded_) return true;
    // The bus is reached only when dial-up is wanted.
    if (!bus_) {
      if (busAddress_.empty()) {
        bus_ = std::make_unique<QDBusConnection>(QDBusConnection::systemBus());
      } else {
        // Qt returns an existing connection when asked for a name already in use, so each private
        // connection gets a fresh name.
        privateName_ = QStringLiteral("lumetra-nm-%1").arg(++g_connectionNumber);
        bus_ = std::make_unique<QDBusConnection>(
            QDBusConnection::connectToBus(QString::fromStdString(busAddress_), privateName_));
      }
    }
    // isServiceRegistered is a blocking call on the bus.
    if (!bus_->isConnected() || !bus_->interface() || !bus_->interface()->isServiceRegistered(kService).value()) {
      failure = SJ("NetworkManager が見つかりません");
      return false;
    }
    if (!ReadProfiles()) {
      failure = SJ("NetworkManager から接続の一覧を取得できません");
      return false;
    }
    // An empty new owner means the service left; a non-empty one means it is (back) on the bus.
    watcher_ = new QDBusServiceWatcher(kService, *bus_, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(watcher_, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString&, const QString&, const QString& owner) { OwnerChanged(!owner.isEmpty()); });
    // An empty path matches these signals from every object of the service; each one lands in
    // OnSignal.
    for (const auto& [interface, name] : {std::pair{kProperties, QStringLiteral("PropertiesChanged")},
                                          {kActive, QStringLiteral("StateChanged")},
                                          {kManager, QStringLiteral("StateChanged")},
                                          {kDevice, QStringLiteral("StateChanged")},
                                          {kSettings, QStringLiteral("NewConnection")},
                                          {kSettings, QStringLiteral("ConnectionRemoved")}})
      bus_->connect(kService, QString(), interface, name, this, SLOT(OnSignal(QDBusMessage)));
    // The service was just found registered, so it starts out present.
    loaded_ = true;
    present_ = true;
    Renew();
    return true;
  }

  bool Loaded() const override { return loaded_; }

  // Profile names in the order that Dial's index refers to.
  std::vector<std::string> Entries() const override {
    std::vector<std::string> names;
    for (const Profile& p : profiles_) names.push_back(p.name);
    return names;
  }

  // The primary connection wins when it qualifies; otherwise the first qualifying entry in
  // actives_. HandleFor reuses the bound handle or makes one, so a connection opened outside the
  // program gets a handle too.
  RemoteHandle FirstConnection() override {
    // Lines coming up or up; one being taken down is no open line.
    const Active* first = nullptr;
    for (const Active& a : actives_) {
      if (a.state != kActivating && a.state != kActivated) continue;
      // A line hung up here is going, whatever the picture still says.
      if (goingDown_.count(a.path)) continue;
      if (!first || a.path == primary_) first = &a;
    }
    return loaded_ && first ? HandleFor(*first) : 0;
  }

  // Only a fully activated connection reports an address; one still coming up or an unknown handle
  // gives an empty string.
  std::string Address(RemoteHandle handle) const override {
    const Active* a = ActiveOf(handle);
    return a && a->state == kActivated ? a->address : std::string();
  }

  // An unknown handle answers Idle with error 6; a failed line answers Disconnected with its
  // error, at least 1.
  RemoteStatus Status(RemoteHandle handle) const override {
    auto line = lines_.find(handle);
    if (line == lines_.end()) return {RemoteState::Idle, 6};  // names nothing
    const Line& l = line->second;
    if (l.failed) return {RemoteState::Disconnected, l.error ? l.error : 1};
    const Active* a = ActiveOf(handle);
    if (!a) {
      // Not (or no longer) among the active connections: a dial that waits
      // for its answer, or a line that went.
      // A line whose answer came before the picture that shows it is
      // still coming up.
      if (!l.bound || (!l.seen && committed_ < l.renewalAtBind)) return {RemoteState::PortOpened, 0};
      return {RemoteState::Disconnected, 0};
    }
    if (a->state == kActivated) return {RemoteState::Connected, 0};
    // While activating, the device's state refines the phase once a device is known.
    if (a->state == kActivating) return {a->device.isEmpty() ? RemoteState::PortOpened : FromDeviceState(a->deviceState), 0};
    // A deactivated state, or leaving the activating and activated states after having once been
    // up, reads Disconnected.
    if (a->state >= kDeactivated || l.everUp) return {RemoteState::Disconnected, 0};
    return {RemoteState::PortOpened, 0};  // deactivating before it was ever up
  }

  // Prefers the active connection's Id, then the dialled profile's name; a handle from HandleFor
  // has no profile, so it gives an empty name once the connection is no longer listed.
  std::string EntryName(RemoteHandle handle) const override {
    auto line = lines_.find(handle);
    if (line == lines_.end()) return {};
    if (const Active* a = ActiveOf(handle); a && !a->name.empty()) return a->name;
    for (const Profile& p : profiles_)
      if (p.path == line->second.profile) return p.name;
    return {};
  }

  // Returns true once ActivateConnection is sent; the handle is valid at once and reads PortOpened
  // until the answer binds it or marks it failed. "/" as device and specific object leaves both
  // for NetworkManager to choose.
  bool Dial(int index, RemoteHandle& handle) override {
    handle = 0;
    if (!loaded_ || !present_ || index < 0 || index >= static_cast<int>(profiles_.size())) return false;
    const Profile& profile = profiles_[static_cast<size_t>(index)];
    handle = NewHandle();
    Line& line = lines_[handle];
    line.profile = profile.path;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("ActivateConnection"));
    call << QVariant::fromValue(QDBusObjectPath(profile.path)) << QVariant::fromValue(QDBusObjectPath("/"))
         << QVariant::fromValue(QDBusObjectPath("/"));
    const int generation = generation_;
    const RemoteHandle h = handle;
    Await(bus_->asyncCall(call, kCallTimeoutMs), [this, h, generation](const QDBusMessage& reply) {
      if (generation != generation_) return;
      const bool answered = reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty();
      if (hangUpPending_.erase(h)) {
        // Hung up before the answer came: the line that came up goes down.
        if (answered) Deactivate(PathOf(reply.arguments().first()));
        return;
      }
      auto it = lines_.find(h);
      if (it == lines_.end()) return;
      // An error reply, a time-out or an empty answer marks the line failed with error 1.
      if (!answered) {
        it->second.failed = true;
        it->second.error = 1;
      } else {
        it->second.path = PathOf(reply.arguments().first());
        it->second.bound = true;
      }
      // Renew bumps renewal_ first, so renewalAtBind names the picture just requested, the first
      // that can list the new path.
      Renew();
      it->second.renewalAtBind = renewal_;
      Changed();
    });
    return true;
  }

  // The handle is forgotten at once either way. A bound line's path goes into goingDown_ so
  // FirstConnection skips it until the service stops listing it; an unbound line that has not
  // failed waits in hangUpPending_ so the dial's answer takes it down.
  void HangUp(RemoteHandle handle) override {
    auto it = lines_.find(handle);
    if (it == lines_.end()) return;
    if (it->second.bound) {
      goingDown_.insert(it->second.path);
      Deactivate(it->second.path);
    }
    else if (!it->second.failed)
      hangUpPending_.insert(handle);  // the dial's answer is still to come
    lines_.erase(it);
    Changed();
  }

 private slots:
  // Settings signals also reread the profile list; every signal schedules a renewal through the
  // timer.
  void OnSignal(const QDBusMessage& message) {
    if (message.interface() == kSettings) ReadProfilesLater();
    renew_.start();
  }

 private:
  struct Profile {
    QString path;
    std::string name;
  };
  struct Active {
    QString path;
    std::string name;  // the profile's name
    uint state = 0;
    std::string address;
    QString device;
    uint deviceState = 0;
  };
  // A connection the program has a handle for.
  struct Line {
    QString profile;
    QString path;  // the active connection, once known
    bool bound = false;
    bool seen = false;        // shown in a picture of the service
    int renewalAtBind = 0;    // the picture that will show it first
    bool everUp = false;
    bool failed = false;
    int error = 0;
  };

  // Runs done with the call's reply, which is an error message on failure or time-out; the watcher
  // is parented to this object and deleted after the callback.
  template <typename F>
  void Await(const QDBusPendingCall& call, F done) {
    auto* w = new QDBusPendingCallWatcher(call, this);
    connect(w, &QDBusPendingCallWatcher::finished, this, [w, done](QDBusPendingCallWatcher*) {
      w->deleteLater();
      done(w->reply());
    });
  }

  // Builds a Properties.GetAll call for one interface of one object; MapOf reads the map in its
  // reply.
  QDBusMessage GetAll(const QString& path, const QString& interface) const {
    QDBusMessage m = QDBusMessage::createMethodCall(kService, path, kProperties, QStringLiteral("GetAll"));
    m << interface;
    return m;
  }

  // Error replies give an empty map, so every property then reads as zero or empty.
  static QVariantMap MapOf(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) return {};
    const QVariant v = reply.arguments().first();
    if (v.canConvert<QDBusArgument>()) {
      QVariantMap map;
      v.value<QDBusArgument>() >> map;
      return map;
    }
    return v.toMap();
  }

  // Load: the profiles are read at once (with a short time-out), the rest
  // follows from signals.
  bool ReadProfiles() {
    // Blocks up to kCallTimeoutMs for the list and again for each profile, so a slow service can
    // hold Load for several time-outs.
    QDBusMessage list = bus_->call(
        QDBusMessage::createMethodCall(kService, kSettingsPath, kSettings, QStringLiteral("ListConnections")),
        QDBus::Block, kCallTimeoutMs);
    if (list.type() != QDBusMessage::ReplyMessage || list.arguments().isEmpty()) return false;
    std::vector<Profile> profiles;
    for (const QString& path : PathsOf(list.arguments().first())) {
      // At most kMaxRemoteEntries usable profiles are kept; skipped ones do not count toward the
      // limit.
      if (static_cast<int>(profiles.size()) >= kMaxRemoteEntries) break;
      QDBusMessage settings =
          bus_->call(QDBusMessage::createMethodCall(kService, path, kProfile, QStringLiteral("GetSettings")),
                     QDBus::Block, kCallTimeoutMs);
      // A failed GetSettings just leaves that profile out.
      if (auto p = ProfileOf(path, settings)) profiles.push_back(*p);
    }
    profiles_ = std::move(profiles);
    return true;
  }

  // The name is the connection group's id converted with Utf8ToSjis; a reply without an id or of
  // loopback type yields nothing.
  static std::optional<Profile> ProfileOf(const QString& path, const QDBusMessage& settings) {
    if (settings.type() != QDBusMessage::ReplyMessage || settings.arguments().isEmpty()) return std::nullopt;
    QMap<QString, QVariantMap> groups;
    settings.arguments().first().value<QDBusArgument>() >> groups;
    const QVariantMap connection = groups.value(QStringLiteral("connection"));
    // The loopback profile is no line anyone dials.
    if (connection.value(QStringLiteral("type")).toString() == QLatin1String("loopback")) return std::nullopt;
    const QString id = connection.value(QStringLiteral("id")).toString();
    if (id.isEmpty()) return std::nullopt;
    return Profile{path, Utf8ToSjis(id.toStdString())};
  }

  // Asynchronous counterpart of ReadProfiles: takes up to twice kMaxRemoteEntries paths, asks for
  // all their settings at once, and when the last answer arrives keeps the first kMaxRemoteEntries
  // usable profiles in list order.
  void ReadProfilesLater() {
    const int generation = generation_;
    Await(bus_->asyncCall(
              QDBusMessage::createMethodCall(kService, kSettingsPath, kSettings, QStringLiteral("ListConnections")),
              kCallTimeoutMs),
          [this, generation](const QDBusMessage& reply) {
            if (generation != generation_ || reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
              return;
            // Keyed by list position, so answers arriving in any order still rebuild the list
            // order.
            auto collected = std::make_shared<std::map<int, Profile>>();
            QList<QString> paths = PathsOf(reply.arguments().first());
            if (paths.size() > kMaxRemoteEntries * 2) paths.resize(kMaxRemoteEntries * 2);
            auto left = std::make_shared<int>(static_cast<int>(paths.size()));
            // With no paths no callback will ever run, so the empty list is taken over here.
            if (*left == 0) {
              profiles_.clear();
              Changed();
            }
            for (int i = 0; i < paths.size(); ++i) {
              const QString path = paths[i];
              Await(bus_->asyncCall(QDBusMessage::createMethodCall(kService, path, kProfile, QStringLiteral("GetSettings")),
                                    kCallTimeoutMs),
                    [this, generation, collected, left, i, path](const QDBusMessage& settings) {
                      if (generation != generation_) return;
                      if (auto p = ProfileOf(path, settings)) (*collected)[i] = *p;
                      // Only the last answer to arrive takes the list over; a failed one still
                      // counts down.
                      if (--*left > 0) return;
                      std::vector<Profile> profiles;
                      for (auto& [index, p] : *collected)
                        if (static_cast<int>(profiles.size()) < kMaxRemoteEntries) profiles.push_back(p);
                      profiles_ = std::move(profiles);
                      Changed();
                    });
            }
          });
  }

  // Reads the manager's active connections, then each one's state, address
  // and device, and takes the new picture over when every answer is in.
  void Renew() {
    // Does nothing before Load or while the service is away.
    if (!loaded_ || !present_) return;
    // Each pass takes a new renewal_ number; an answer of an older pass sees a newer number and is
    // dropped, so only the newest pass commits.
    const int generation = ++renewal_;
    Await(bus_->asyncCall(GetAll(kPath, kManager), kCallTimeoutMs), [this, generation](const QDBusMessage& reply) {
      if (generation != renewal_) return;
      const QVariantMap manager = MapOf(reply);
      // No usable answer from the manager commits an empty picture, so no line is then active.
      if (manager.isEmpty()) {
        Commit({}, QString(), generation);
        return;
      }
      const QString primary = PathOf(manager.value(QStringLiteral("PrimaryConnection")));
      QList<QString> paths = PathsOf(manager.value(QStringLiteral("ActiveConnections")));
      if (paths.size() > kMaxRemoteEntries * 2) paths.resize(kMaxRemoteEntries * 2);
      auto actives = std::make_shared<std::vector<Active>>(static_cast<size_t>(paths.size()));
      // left counts outstanding answers: one per connection, and each connection's answer adds one
      // for each further call before its own oneDone. Example: two connections, the first with
      // address and device: 2, then 4, 3 after its oneDone, 2 after the second, 1 and 0 as the two
      // extras arrive, and Commit runs.
      auto left = std::make_shared<int>(static_cast<int>(paths.size()));
      if (*left == 0) {
        Commit({}, primary, generation);
        return;
      }
      // Commit runs when the count reaches zero and the pass is still the newest.
      auto oneDone = [this, generation, actives, left, primary] {
        if (--*left == 0 && generation == renewal_) Commit(*actives, primary, generation);
      };
      for (int i = 0; i < paths.size(); ++i) {
        (*actives)[static_cast<size_t>(i)].path = paths[i];
        Await(bus_->asyncCall(GetAll(paths[i], kActive), kCallTimeoutMs),
              [this, generation, actives, left, i, oneDone](const QDBusMessage& r) {
                if (generation != renewal_) return;
                const QVariantMap props = MapOf(r);
                Active& a = (*actives)[static_cast<size_t>(i)];
                a.state = props.value(QStringLiteral("State")).toUInt();
                a.name = Utf8ToSjis(props.value(QStringLiteral("Id")).toString().toStdString());
                const QString ip4 = PathOf(props.value(QStringLiteral("Ip4Config")));
                const QList<QString> devices = PathsOf(props.value(QStringLiteral("Devices")));
                if (!devices.isEmpty()) a.device = devices.first();
                // The address and the device's state come in two more answers.
                const bool wantAddress = !ip4.isEmpty() && ip4 != QLatin1String("/");
                const bool wantDevice = !a.device.isEmpty();
                *left += (wantAddress ? 1 : 0) + (wantDevice ? 1 : 0);
                if (wantAddress)
                  Await(bus_->asyncCall(GetAll(ip4, kIp4), kCallTimeoutMs),
                        [actives, i, oneDone, generation, this](const QDBusMessage& ipReply) {
                          if (generation != renewal_) return;
                          (*actives)[static_cast<size_t>(i)].address =
                              FirstAddress(MapOf(ipReply).value(QStringLiteral("AddressData")));
                          oneDone();
                        });
                if (wantDevice)
                  Await(bus_->asyncCall(GetAll(a.device, kDevice), kCallTimeoutMs),
                        [actives, i, oneDone, generation, this](const QDBusMessage& deviceReply) {
                          if (generation != renewal_) return;
                          (*actives)[static_cast<size_t>(i)].deviceState =
                              MapOf(deviceReply).value(QStringLiteral("State")).toUInt();
                          oneDone();
                        });
                oneDone();
              });
      }
    });
  }

  // Takes the picture over, then drops goingDown_ paths no longer listed below the deactivated
  // state and marks bound lines seen, and ever up when activated, so Status can tell a line that
  // went from one not yet shown.
  void Commit(std::vector<Active> actives, const QString& primary, int generation) {
    actives_ = std::move(actives);
    primary_ = primary;
    committed_ = generation;
    // Lines taken down are forgotten once the service no longer lists them.
    for (auto it = goingDown_.begin(); it != goingDown_.end();)
      it = ActiveListed(*it) ? std::next(it) : goingDown_.erase(it);
    for (auto& [handle, line] : lines_) {
      if (!line.bound) continue;
      const Active* a = ActiveOf(handle);
      if (a) line.seen = true;
      if (a && a->state == kActivated) line.everUp = true;
    }
    Changed();
  }

  // Bumping renewal_ drops any renewal under way; when the service returns, profiles and
  // connections are read afresh.
  void OwnerChanged(bool present) {
    present_ = present;
    ++renewal_;
    if (!present) {
      // The service went: open lines are gone with it, dials fail.
      actives_.clear();
      primary_.clear();
      // Every handle, bound or still waiting, turns failed and then reads Disconnected with error
      // 1 or its earlier error.
      for (auto& [handle, line] : lines_) line.failed = true;
      hangUpPending_.clear();
      goingDown_.clear();
      Changed();
      return;
    }
    ReadProfilesLater();
    Renew();
  }

  // Empty or "/" paths name no active connection and are not sent; the answer, whatever it is,
  // only schedules a renewal.
  void Deactivate(const QString& path) {
    if (path.isEmpty() || path == QLatin1String("/")) return;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kManager, QStringLiteral("DeactivateConnection"));
    call << QVariant::fromValue(QDBusObjectPath(path));
    const int generation = generation_;
    Await(bus_->asyncCall(call, kCallTimeoutMs), [this, generation](const QDBusMessage&) {
      if (generation == generation_) renew_.start();
    });
  }

  // True while the path is listed with a state below kDeactivated.
  bool ActiveListed(const QString& path) const {
    for (const Active& a : actives_)
      if (a.path == path && a.state < kDeactivated) return true;
    return false;
  }

  // Only bound lines map to an entry, matched by path; a path missing from the current picture
  // gives null.
  const Active* ActiveOf(RemoteHandle handle) const {
    auto line = lines_.find(handle);
    if (line == lines_.end() || !line->second.bound) return nullptr;
    for (const Active& a : actives_)
      if (a.path == line->second.path) return &a;
    return nullptr;
  }

  // Reuses the bound line for this path, or adopts the connection under a new handle as already
  // seen, and as up if it is activated.
  RemoteHandle HandleFor(const Active& active) {
    for (const auto& [handle, line] : lines_)
      if (line.bound && line.path == active.path) return handle;
    const RemoteHandle handle = NewHandle();
    Line& line = lines_[handle];
    line.path = active.path;
    line.bound = true;
    line.seen = true;
    line.everUp = active.state == kActivated;
    return handle;
  }

  // 0 is skipped: Dial and FirstConnection use it to mean no handle.
  RemoteHandle NewHandle() {
    if (++nextHandle_ == 0) ++nextHandle_;
    return nextHandle_;
  }

  std::string busAddress_;
  // Created on the first Load and kept for the object's lifetime.
  std::unique_ptr<QDBusConnection> bus_;
  QString privateName_;
  // Owned by this object as its Qt parent.
  QDBusServiceWatcher* watcher_ = nullptr;
  QTimer renew_;
  bool loaded_ = false;
  bool present_ = false;
  int generation_ = 0;  // bumped when the object goes: late answers are dropped
  int renewal_ = 0;     // the newest picture being read
  int committed_ = 0;   // the picture in hand
  std::vector<Profile> profiles_;
  std::vector<Active> actives_;
  QString primary_;
  // Every handle given out and not hung up, with what is known of its line.
  std::map<RemoteHandle, Line> lines_;
  // Handles hung up before their dial was answered; the answer then deactivates the new
  // connection.
  std::set<RemoteHandle> hangUpPending_;
  std::set<QString> goingDown_;  // active connections this program deactivated
  // Last handle given out.
  RemoteHandle nextHandle_ = 0;
};

}  // namespace

// An empty busAddress uses the system bus; nothing connects until Load.
std::unique_ptr<RemoteAccess> MakeNetworkManagerAccess(const std::string& busAddress) {
  return std::make_unique<NetworkManagerAccess>(busAddress);
}

}  // namespace lumetra::platform

#include "network_manager.moc"
