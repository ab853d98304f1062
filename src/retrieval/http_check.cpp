/*
 * Runs one fetch step at a time for a news definition or the definition-set page, and turns the
 * answer into a page cache and a step report. BeginStep resets the exchange, raises serial_, and
 * either compares a local file at once or resolves the host; the result comes back as a posted
 * kSocket message, and WndProc then calls Request. The client's signals drive OnHeaderLine,
 * OnHeaderEnd and OnData, which cuts the body into lines for OnLine to store in the work file and
 * compare with the cache. Every end passes through EndExchange, which posts kFetchStep, so
 * FinishStep runs from the event loop, commits the page, updates the definition and reports to the
 * patrol scheduler. The serial carried by each message drops those left over from earlier steps.
 */
#include "retrieval/http_check.h"

#include <QDate>
#include <QFile>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <unistd.h>

#include "core/app_state.h"
#include "core/messages.h"
#include "core/settings.h"
#include "definitions/news_definition.h"
#include "platform/cookie_store.h"
#include "platform/date_time.h"
#include "platform/file_io.h"
#include "platform/host_lookup.h"
#include "platform/http_client.h"
#include "platform/sjis_text.h"
#include "encodings/encodings.h"
#include "retrieval/definition_set_check.h"
#include "retrieval/http_log.h"
#include "retrieval/page_compare.h"
#include "retrieval/patrol_scheduler.h"

namespace lumetra {

using platform::HttpError;
using platform::JoinPath;
using platform::LParam;
using platform::LResult;
using platform::WParam;

namespace {

// Marks a kSocket message posted for a numeric host; a look-up posts the step's serial instead,
// and WndProc accepts either.
constexpr WParam kNumericHost = static_cast<WParam>(-1);

// Each "%" followed by two hex digits becomes that byte, so "a%20b" gives "a b"; a "%" without two
// hex digits after it is copied unchanged.
std::string PercentDecoded(const std::string& text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
        std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
      out += static_cast<char>(std::stoi(text.substr(i + 1, 2), nullptr, 16));
      i += 2;
    } else {
      out += text[i];
    }
  }
  return out;
}

// The file a local address names, when it exists ("file://" addresses copied
// from a browser carry percent escapes; those written by hand do not).
std::optional<std::string> ExistingLocalFile(const std::string& address) {
  std::optional<std::string> path = LocalPagePath(address);
  if (!path) return std::nullopt;
  if (platform::FileExists(*path)) return path;
  std::string decoded = PercentDecoded(*path);
  // The undecoded path is tried first, so a file whose real name contains "%20" is still found.
  if (decoded != *path && platform::FileExists(decoded)) return decoded;
  return std::nullopt;
}

// Both day counts are rounded to whole seconds (86400 per day) before comparing, so floating-point
// noise of microseconds never counts as a change.
bool SameSecond(double a, double b) { return std::llround(a * 86400.0) == std::llround(b * 86400.0); }

// Matches the domain itself and any host ending in "." plus the domain; a host that only ends in
// the same letters, without the dot, does not match.
bool IsPartnerHost(const std::string& host) {
  const std::string domain = kSponsorPartnerDomain;
  return host == domain ||
         (host.size() > domain.size() && host.compare(host.size() - domain.size(), domain.size(), domain) == 0 &&
          host[host.size() - domain.size() - 1] == '.');
}

// Returns the three digits after the first blank of a status line, so "HTTP/1.1 404 Not Found"
// gives 404; any other line, or fewer than three digits, gives 0.
int StatusOf(const std::string& line) {
  if (line.rfind("HTTP/", 0) != 0) return 0;
  size_t sp = line.find(' ');
  if (sp == std::string::npos || sp + 4 > line.size()) return 0;
  int code = 0;
  for (size_t i = sp + 1; i < sp + 4; ++i) {
    if (line[i] < '0' || line[i] > '9') return 0;
    code = code * 10 + (line[i] - '0');
  }
  return code;
}

// "Latest: 2024/5/1 12:30": year, month and day up to the blank, hour and
// minute; 0 when no date follows.
double LatestDateOf(std::string_view line) {
  size_t at = line.find("Latest:");
  if (at == std::string_view::npos) return 0;
  std::string_view rest = line.substr(at + 7);
  int values[5] = {0, 0, 0, 0, 0};
  const char ends[5] = {'/', '/', ' ', ':', ':'};
  size_t i = 0;
  while (i < rest.size() && rest[i] == ' ') ++i;
  // Each field takes its digits, then skips its separator when that separator follows, so a line
  // that stops early leaves the remaining fields at 0.
  for (int field = 0; field < 5 && i < rest.size(); ++field) {
    while (i < rest.size() && rest[i] >= '0' && rest[i] <= '9') values[field] = values[field] * 10 + (rest[i++] - '0');
    if (i < rest.size() && rest[i] == ends[field]) ++i;
  }
  // Fields without digits fall back to fixed defaults for year, month and day, while hour and
  // minute stay 0; an impossible value, such as month 13 or hour 25, makes the result 0.
  int year = values[0] == 0 ? 2001 : values[0];
  int month = values[1] == 0 ? 1 : values[1];
  int day = values[2] == 0 ? 1 : values[2];
  QDate date(year, month, day);
  QTime time(values[3], values[4]);
  if (!date.isValid() || !time.isValid()) return 0;
  return platform::ToDayCount(QDateTime(date, time));
}

FetchProblem ProblemOf(HttpError error) {
  switch (error) {
    case HttpError::None: return FetchProblem::None;
    case HttpError::BadAddress: return FetchProblem::BadAddress;
    case HttpError::ResolveFailed: return FetchProblem::HostNotFound;
    case HttpError::ConnectFailed: return FetchProblem::Refused;
    case HttpError::TlsFailed: return FetchProblem::Tls;
    case HttpError::ProxyRefused: return FetchProblem::ProxyRefused;
    case HttpError::ConnectionLost: return FetchProblem::ConnectionLost;
    case HttpError::BadResponse: return FetchProblem::BadResponse;
    case HttpError::TooManyRedirects: return FetchProblem::TooManyRedirects;
    case HttpError::Other: break;
  }
  return FetchProblem::Other;
}

// The entity tag of a cached page lives beside it.
constexpr char kEntityTagSuffix[] = ".etag";
// A stored tag longer than this is not sent; OnHeaderLine keeps only received tags of at most 1024
// bytes.
constexpr size_t kMaxEntityTag = 1024;

const char* ErrorName(HttpError error) {
  switch (error) {
    case HttpError::None: return "none";
    case HttpError::BadAddress: return "bad address";
    case HttpError::ResolveFailed: return "host name not found";
    case HttpError::ConnectFailed: return "no connection";
    case HttpError::TlsFailed: return "TLS failed";
    case HttpError::ProxyRefused: return "the proxy refused";
    case HttpError::ConnectionLost: return "connection lost";
    case HttpError::BadResponse: return "not an HTTP response";
    case HttpError::TooManyRedirects: return "too many redirections";
    case HttpError::Other: break;
  }
  return "transfer failed";
}

}  // namespace

bool IsWellFormedWebAddress(const std::string& address) {
  const std::string lower = LowerAscii(address);
  size_t start = 0;
  if (lower.rfind("http://", 0) == 0) start = 7;
  else if (lower.rfind("https://", 0) == 0) start = 8;
  else return false;
  const size_t end = address.find_first_of("/?#", start);
  std::string authority = address.substr(start, end == std::string::npos ? std::string::npos : end - start);
  // Everything up to the last "@" is user information and is not checked.
  if (const size_t at = authority.rfind('@'); at != std::string::npos) authority.erase(0, at + 1);
  std::string host = authority;
  if (!authority.empty() && authority[0] == '[') {
    const size_t close = authority.find(']');
    // "[]" and an unclosed "[x" fail: the brackets must hold at least one byte.
    if (close == std::string::npos || close < 2) return false;
    host = authority.substr(1, close - 1);
    for (char c : host)
      if (!(std::isxdigit(static_cast<unsigned char>(c)) || c == ':' || c == '.')) return false;
    const std::string rest = authority.substr(close + 1);
    if (!rest.empty() && (rest[0] != ':' || rest.size() == 1 || rest.find_first_not_of("0123456789", 1) != std::string::npos))
      return false;
  } else {
    const size_t colon = authority.rfind(':');
    if (colon != std::string::npos) {
      const std::string port = authority.substr(colon + 1);
      if (port.empty() || port.size() > 5 || port.find_first_not_of("0123456789") != std::string::npos) return false;
      host = authority.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-') return false;
    for (char c : host)
      if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.')) return false;
  }
  // Blanks, control bytes and markup never stand in a real address.
  for (char ch : address) {
    const unsigned char c = static_cast<unsigned char>(ch);
    if (c <= 0x20 || c == 0x7F || std::string_view("<>\"\\^`{|}").find(ch) != std::string_view::npos) return false;
  }
  return true;
}

// Only a failed or skipped step that carries a reason has a problem text.
std::string StepProblemText(const StepReport& report) {
  if (report.result != StepResult::Failed && report.result != StepResult::Skipped) return {};
  if (report.reason == FetchProblem::None) return {};
  return FetchProblemText(report.reason, report.status);
}

const char* StepResultName(StepResult result) {
  switch (result) {
    case StepResult::Changed: return "changed";
    case StepResult::Unchanged: return "unchanged";
    case StepResult::NotModified: return "unchanged (not modified)";
    case StepResult::FetchedRecently: return "unchanged (fetched recently)";
    case StepResult::Redirected: return "redirected";
    case StepResult::UpToDate: return "up to date";
    case StepResult::Skipped: return "skipped";
    case StepResult::Failed: return "failed";
  }
  return "failed";
}

THttpCheck::THttpCheck(QObject* parent) : THttpCheck(SystemPatrolClock(), parent) {}

// The clock is shared with the patrol scheduler and the definition-set check, so all three read
// the same time.
THttpCheck::THttpCheck(PatrolClock& clock, QObject* parent) : QObject(parent), clock_(clock) {
  // Messages posted to this port, from here or from the look-up callback, come back through
  // WndProc on the event loop.
  port_ = std::make_unique<platform::MessagePort>(
      [this](uint32_t msg, WParam w, LParam l) { return WndProc(msg, w, l); }, this);
  patrol_ = std::make_unique<PatrolScheduler>(*this, clock_);
  setCheck_ = std::make_unique<DefinitionSetCheck>(*this, clock_);
  client_ = new platform::HttpClient(this);
  watchdog_.setSingleShot(true);
  // The watchdog fires after a stretch with no header line or data and ends the step directly;
  // FinishStep then names the failure by how far the exchange got.
  connect(&watchdog_, &QTimer::timeout, this, [this] { FinishStep(); });
  deadline_.setSingleShot(true);
  connect(&deadline_, &QTimer::timeout, this, [this] { OnDeadline(); });
  connect(client_, &platform::HttpClient::headerBegin, this, [this] { OnHeaderBegin(); });
  connect(client_, &platform::HttpClient::headerLine, this,
          [this](const QByteArray& line) { OnHeaderLine(line.toStdString()); });
  connect(client_, &platform::HttpClient::documentData, this,
          [this](const QByteArray& chunk) { OnData(chunk.toStdString()); });
  connect(client_, &platform::HttpClient::requestDone, this,
          [this](int status, HttpError error) { OnDone(status, error); });
  connect(client_, &platform::HttpClient::commandSent, this, [this](const QByteArray& line) {
    if (log_) log_->Sent(line.toStdString());
  });
}

THttpCheck::~THttpCheck() { Stop(); }

platform::WindowHandle THttpCheck::Handle() const { return port_->Handle(); }

// Once a store is chosen, Request no longer creates the browser's store; a null store sends no
// cookies.
void THttpCheck::SetCookieStore(std::unique_ptr<platform::CookieStore> store) {
  cookies_ = std::move(store);
  cookiesChosen_ = true;
}

void THttpCheck::ClearRedirect() {
  redirectPending_ = false;
  redirectAddress_.clear();
  redirectIndex_ = -1;
}

std::string THttpCheck::DefinitionAddress(int index) {
  TIPlist5& list = NewsList();
  // An index equal to Count passes here; BeginStep lets it through only for a definition-set step.
  if (index < 0 || index > list.Count) return {};
  const NewsDefinition& def = list.Item(index);
  // A TV listing's address depends on today's date, so it is built anew on each call.
  if (def.Category == kCategoryTvListing) return TrimBlanks(TvListingAddress(def, QDate::currentDate(), false));
  return TrimBlanks(FieldText(def.Url));
}

bool THttpCheck::NeedsNetwork(const std::string& address) {
  if (LocalPagePath(address)) return false;
  return !IsLoopbackHost(SplitAddress(address).host);
}

// Clears everything one exchange owns and closes an open work file without committing it; the
// redirection state, serial_ and the repeat guard live on.
void THttpCheck::ResetExchange() {
  lineState_ = LineState::Waiting;
  lines_.Reset();
  status_ = 0;
  serverDated_ = false;
  serverDate_ = 0;
  datesPending_ = false;
  newTitle_.reset();
  changed_ = differenceSeen_ = complete_ = local_ = false;
  CloseFiles();
  workPath_.clear();
  workBytes_ = 0;
  log_.reset();
  resolved_.clear();
  awaitingLookup_ = false;
  viaProxy_ = false;
  conditional_ = false;
  sentSince_.clear();
  sentTag_.clear();
  entityTag_.clear();
  redirectedUrl_.clear();
  parts_ = {};
  report_ = {};
}

void THttpCheck::BeginStep(int bar, int index) {
  if (stopped_) return;
  // A step that is still active is finished first, so its report goes out before the new step
  // begins.
  if (stepActive_) FinishStep();
  ResetExchange();
  // Raising the serial makes look-up callbacks and posted messages of earlier steps fail their
  // serial checks.
  ++serial_;
  stepActive_ = true;
  const PatrolBar& model = patrol_->Bar(bar);
  bar_ = bar;
  mode_ = model.fetchMode;
  index_ = index;
  interval_ = model.intervalMinutes;
  report_.bar = bar;
  report_.index = index;
  report_.fetchMode = mode_;
  // Busy from here until FinishStep, whatever path the step takes.
  watchdog_.start(limits_.headerWaitMs);
  // The deadline caps the whole step, while the watchdog is restarted by every piece that arrives.
  deadline_.start(limits_.totalWaitMs);

  TIPlist5& list = NewsList();
  if (index < 0 || index > list.Count || (index == list.Count && mode_ != FetchMode::DefinitionSet)) {
    EndExchange(StepResult::Skipped, "no such definition");
    return;
  }
  // A step continues a redirection only when the pending one was set up for this same definition;
  // otherwise a stale one is dropped and the count starts again at 0.
  continuing_ = redirectPending_ && redirectIndex_ == index;
  if (!continuing_) {
    ClearRedirect();
    redirectsFollowed_ = 0;
  }
  NewsDefinition& def = list.Item(index);
  statusBefore_ = fetchStatuses().Of(index);
  std::string address = DefinitionAddress(index);
  if (continuing_) {
    address = AbsoluteRedirect(redirectAddress_, TrimBlanks(FieldText(def.Url)));
    ClearRedirect();
    // SetUpRedirect refuses a further redirection while this is 1, so at most one is followed per
    // definition.
    redirectsFollowed_ = 1;
    // The definition learns where its page went once that page has arrived
    // (FinishStep); sponsored ones and the first definition keep theirs.
    if (def.Sponsor == 0 && index != 0 && mode_ != FetchMode::DefinitionSet) redirectedUrl_ = address;
  }
  report_.address = address;
  address_ = address;
  if (address.empty()) {
    EndExchange(StepResult::Skipped, "the definition has no address");
    return;
  }
  // An existing local file is compared at once; no look-up or request follows.
  if (auto local = ExistingLocalFile(address)) {
    LocalComparison(*local);
    return;
  }

  parts_ = SplitAddress(address);
  if (parts_.scheme.empty()) parts_.scheme = "http";
  address_ = parts_.scheme + "://" + parts_.authority + parts_.path;
  report_.address = address_;
  const Settings& s = settings();
  std::string proxyHost = SplitAddress(s.Proxyaddress).host;
  // The proxy is used only when the options turn it on and its address names a host.
  viaProxy_ = s.ProxyCheckGo && !proxyHost.empty();
  // Through a proxy the machine to reach is the proxy; the site's name is
  // the proxy's to resolve.
  const std::string host = viaProxy_ ? proxyHost : parts_.host;
  if (host.empty()) {
    EndExchange(StepResult::Skipped, "the address names no host");
    return;
  }
  if (hooks_.statusLine) hooks_.statusLine(FieldText(def.Title) + SJ("を探しています"));
  if (mode_ != FetchMode::DefinitionSet) {
    fetchStatuses().Set(index, {FetchPhase::Searching});
    patrol_->TellFetchStatus(index);
  }

  // StopExchange clears this flag, which makes a late look-up answer and its message be ignored.
  awaitingLookup_ = true;
  if (IsNumericHost(host)) {
    resolved_ = host;
    // A numeric host needs no look-up, but its result still goes through the message queue, so
    // Request always runs from the event loop.
    platform::PostMessage(Handle(), to_page_check::kSocket, kNumericHost, -1);
    return;
  }
  const uint64_t serial = serial_;
  lookupId_ = platform::LookUpHost(host, this, [this, serial](const platform::HostLookupResult& result) {
    if (serial != serial_ || !awaitingLookup_) return;
    lookupId_ = -1;
    // An IPv4 address is preferred, then the first address of any kind; none at all gives "",
    // which Request reports as a host not found.
    resolved_ = !result.ipv4.empty() ? result.ipv4 : (result.addresses.empty() ? "" : result.addresses.front());
    platform::PostMessage(Handle(), to_page_check::kSocket, static_cast<WParam>(serial), 0);
  });
}

LResult THttpCheck::WndProc(uint32_t msg, WParam wParam, LParam) {
  switch (msg) {
    case to_page_check::kSocket:
      // Messages for a step that is over, or that no longer waits for its look-up, are dropped.
      if (!stepActive_ || !awaitingLookup_ || lineState_ == LineState::Over) return 0;
      if (wParam != kNumericHost && wParam != static_cast<WParam>(serial_)) return 0;
      awaitingLookup_ = false;
      Request();
      return 0;
    case to_page_check::kFetchStep:
      // Only the current step's end message finishes it; one posted by an earlier step is ignored.
      if (stepActive_ && wParam == static_cast<WParam>(serial_)) FinishStep();
      return 0;
    case to_page_check::kDefinitionUpdate:
      if (hooks_.definitionSetReceived) hooks_.definitionSetReceived();
      return 0;
    default:
      return 0;
  }
}

void THttpCheck::Request() {
  // A failed look-up ends as Skipped but with a reason, so NoteFetchStatus records it as a
  // failure.
  if (resolved_.empty() || resolved_ == "255.255.255.255") {
    EndExchange(StepResult::Skipped, "host name not found: " + (viaProxy_ ? settings().Proxyaddress : parts_.host),
                FetchProblem::HostNotFound);
    return;
  }
  // A forced index passes the repeat guard once and is then cleared.
  const bool forced = forceIndex_ == index_;
  if (forced) forceIndex_ = -1;
  // The same address asked for again within repeatGuardMs is skipped without a reason, so the
  // definition keeps its earlier status; a running board refresh is exempt.
  if (!forced && limits_.repeatGuardMs > 0 && address_ == lastRequested_ && lastRequestMs_ >= 0 &&
      clock_.ElapsedMs() - lastRequestMs_ < limits_.repeatGuardMs && !patrol_->BoardRefreshRunning()) {
    // A redirection that leads straight back is a definition to correct.
    if (continuing_ && hooks_.editDefinition) {
      int bar = bar_, index = index_;
      // The editor opens on a later pass of the event loop, after this step has ended, and not at
      // all if the checker was stopped in between.
      QTimer::singleShot(0, this, [this, bar, index] {
        if (!stopped_ && hooks_.editDefinition) hooks_.editDefinition(bar, index);
      });
    }
    EndExchange(StepResult::Skipped, "the same address was asked for moments ago");
    return;
  }

  const Settings& s = settings();
  client_->Abort();
  client_->SetVersion(platform::HttpVersion::V1_1);
  client_->SetUserAgent(kUserAgent);
  client_->SetAccept("application/x-www-form-urlencoded");
  client_->SetAcceptLanguage("ja");
  client_->SetNoCache(true);
  platform::HttpProxy proxy;
  if (viaProxy_) {
    proxy.host = SplitAddress(s.Proxyaddress).host;
    proxy.port = s.ProxyPort;
    // The credentials go only when the options say the proxy wants them.
    if (s.ProxyPassCheck && !s.ProxyUserName.empty()) {
      proxy.user = s.ProxyUserName;
      proxy.password = s.ProxyPassWord;
    }
  }
  client_->SetProxy(proxy);
  // The browser's cookie store is created on the first request, unless SetCookieStore chose a
  // store first.
  if (!cookiesChosen_) {
    cookies_ = platform::MakeBrowserCookieStore();
    cookiesChosen_ = true;
  }
  client_->SetCookie(cookies_ ? cookies_->CookiesFor(address_) : std::string());
  client_->SetFollowRedirects(true);
  // The origin form (path and query) to the site itself; libcurl gives a
  // proxy the full address.
  client_->SetFullAddressInRequestLine(false);
  client_->SetAcceptEncoding(true);
  ChooseConditions();
  client_->SetConditions(sentSince_, sentTag_);
  // Through a proxy the client resolves nothing itself; directly, it connects to the address found
  // by the look-up.
  if (!viaProxy_) client_->SetResolvedAddress(resolved_);
  client_->SetCaFile(caFile_);
  if (s.SystemLog) {
    log_ = std::make_unique<HttpLog>();
    // A log file that cannot be opened is dropped, and the step goes on without logging.
    if (!log_->Open(JoinPath(app().DataFolder, kHttpLogFile))) log_.reset();
  }
  lastRequested_ = address_;
  lastRequestMs_ = clock_.ElapsedMs();
  lineState_ = LineState::Waiting;
  client_->Get(address_);
}

void THttpCheck::ChooseConditions() {
  conditional_ = false;
  sentSince_.clear();
  sentTag_.clear();
  // A redirected step asks for another address than the cached page's.
  if (continuing_ || mode_ == FetchMode::DefinitionSet) return;
  TIPlist5& list = NewsList();
  if (index_ < 0 || index_ >= list.Count) return;
  const NewsDefinition& def = list.Item(index_);
  // Board and always-fetched definitions are requested in full every time.
  if (def.BoardMode || def.AlwaysFetch) return;
  const std::string cache = list.CachePath(index_);
  if (!platform::FileExists(cache)) return;
  // If-Modified-Since is sent only for a date that came from the server, not for one taken from
  // the local clock.
  if (def.ServerDated && def.LastModified != 0) sentSince_ = FormatHttpDate(def.LastModified);
  if (std::optional<std::string> tag = platform::ReadWholeFile(cache + kEntityTagSuffix); tag && tag->size() <= kMaxEntityTag)
    sentTag_ = TrimBlanks(*tag);
  // OnHeaderEnd accepts a 304 as "not modified" only when this is set.
  conditional_ = !sentSince_.empty() || !sentTag_.empty();
}

void THttpCheck::StoreEntityTag(const std::string& cachePath) {
  const std::string path = cachePath + kEntityTagSuffix;
  // A response without a tag deletes the stored one, so no tag belonging to an older page is sent
  // later.
  if (entityTag_.empty()) {
    if (platform::FileExists(path)) platform::RemoveFile(path);
    return;
  }
  platform::WriteFileAtomically(path, entityTag_);
}

void THttpCheck::OnDeadline() {
  // An exchange already over keeps its own result; only the step still has to be finished.
  if (!stepActive_ || finishing_) return;
  if (lineState_ != LineState::Over)
    StopExchange(StepResult::Failed,
                 "the page did not arrive within " + std::to_string(limits_.totalWaitMs / 1000) + " s",
                 FetchProblem::Deadline);
  FinishStep();
}

void THttpCheck::RestartDataWatchdog() {
  // The watchdog is restarted only while the exchange runs, so it never reopens a step that
  // FinishStep is closing.
  if (stepActive_ && lineState_ != LineState::Over && !finishing_) watchdog_.start(limits_.dataWaitMs);
}

void THttpCheck::OnHeaderBegin() {
  if (!stepActive_ || lineState_ == LineState::Over) return;
  lineState_ = LineState::Header;
  RestartDataWatchdog();
}

void THttpCheck::OnHeaderLine(const std::string& line) {
  if (!stepActive_ || lineState_ != LineState::Header) return;
  RestartDataWatchdog();
  if (log_) log_->Received(line + "\r\n");
  if (line.empty()) {
    OnHeaderEnd();
    return;
  }
  // Only the first line that yields a status counts.
  if (status_ == 0) status_ = StatusOf(line);
  if (LowerAscii(line.substr(0, 5)) == "etag:" && line.size() <= 1024) entityTag_ = TrimBlanks(line.substr(5));
  std::string lower = LowerAscii(line.substr(0, 14));
  if (lower == "last-modified:") {
    // A date that does not parse leaves the page treated as undated.
    if (std::optional<double> date = ParseHttpDate(line.substr(14))) {
      serverDated_ = true;
      serverDate_ = *date;
    }
  }
}

void THttpCheck::OnHeaderEnd() {
  lineState_ = LineState::Body;
  report_.status = status_;
  // The page as cached is still the page: nothing more comes.
  if (status_ == 304 && conditional_) {
    EndExchange(StepResult::NotModified);
    return;
  }
  // Error pages, refusals and unfollowed redirections are no news page: the
  // cache keeps the last good page.
  if (client_->RedirectLimitReached()) {
    EndExchange(StepResult::Failed, "too many redirections (the server answered " + std::to_string(status_) + ")",
                FetchProblem::TooManyRedirects);
    return;
  }
  if (status_ < 200 || status_ >= 300) {
    EndExchange(StepResult::Failed, "the server answered " + std::to_string(status_), FetchProblem::Status);
    return;
  }
  TIPlist5& list = NewsList();
  if (index_ > list.Count) {
    EndExchange(StepResult::Failed, "the definition is gone");
    return;
  }
  NewsDefinition& def = list.Item(index_);
  const bool setCheck = mode_ == FetchMode::DefinitionSet;
  const std::string cachePath =
      setCheck ? JoinPath(app().DataFolder, kDefinitionSetPage) : list.CachePath(index_);
  const double now = clock_.Now();
  bool compare = false;
  // A board page, or a page with no cache yet, counts as changed without any comparison; the
  // definition-set page is the exception.
  if (def.BoardMode || !platform::FileExists(cachePath)) {
    newLastModified_ = serverDated_ ? serverDate_ : now;
    newServerDated_ = serverDated_ ? 1 : 0;
    changed_ = !setCheck;
  } else if (serverDated_) {
    // A server date equal to the stored one, to the second, ends the step before any body is read.
    if (def.LastModified != 0 && SameSecond(def.LastModified, serverDate_)) {
      EndExchange(StepResult::NotModified);
      return;
    }
    newLastModified_ = serverDate_;
    newServerDated_ = 1;
    compare = true;
  } else {
    // Without a server date, the stored date is the time of the last fetch. A fetch on the same
    // local day may count as recent, except in Own mode.
    if (def.LastModified != 0 && mode_ != FetchMode::Own &&
        platform::FromDayCount(def.LastModified).date() == platform::FromDayCount(now).date()) {
      // Whole minutes of whole milliseconds: a page exactly one interval old
      // is due, not "recent" by a rounding error of the day count.
      const long long ageMs = std::llround((now - def.LastModified) * 86400000.0);
      // With interval_ 10, an age of 9 min 59 s gives 9 minutes, and 9 <= 9 counts as recent;
      // exactly 10 min gives 10, so the page is fetched. A stored date later than now gives -1 and
      // counts as recent.
      const long long minutes = ageMs >= 0 ? ageMs / 60000 : -1;
      if (minutes <= interval_ - 1) {
        EndExchange(StepResult::FetchedRecently);
        return;
      }
    }
    newLastModified_ = now;
    newServerDated_ = 0;
    compare = true;
  }
  // FinishStep writes these dates only if the page is then committed or found unchanged.
  datesPending_ = true;
  // A zero date never matches the checks above, so an always-fetched definition is read and
  // compared in full every time.
  if (def.AlwaysFetch) {
    newLastModified_ = 0;
    newServerDated_ = 0;
    if (setCheck) changed_ = true;
  }
  if (compare && !setCheck) {
    auto cache = std::make_unique<CacheLineReader>();
    cache->Open(cachePath);  // an unreadable cache compares as empty: the page counts as changed
    PageComparer::Rules rules;
    // Weather, plugin and marker-less definitions compare every line; the others compare only
    // between their markers, in the definition's encoding.
    const bool plain = def.Category == kCategoryWeather || def.PluginDefinition != 0 ||
                       TrimBlanks(FieldText(def.StartMarker)).empty();
    if (!plain) {
      rules.startMarker = FieldText(def.StartMarker);
      rules.endMarker = FieldText(def.EndMarker);
      rules.encoding = def.Encoding;
    }
    comparer_ = std::make_unique<PageComparer>(std::move(rules), std::move(cache));
  }
  workPath_ = JoinPath(app().DataFolder, setCheck ? kDefinitionSetWorkFile : workName_);
  // The body goes to the work file first; FinishStep replaces the cache only when the page arrived
  // whole and changed.
  work_ = std::fopen(workPath_.c_str(), "wb");
  if (!work_) EndExchange(StepResult::Failed, "the work file " + workPath_ + " cannot be written", FetchProblem::CacheWrite);
}

void THttpCheck::OnData(const std::string& chunk) {
  if (!stepActive_ || lineState_ != LineState::Body) return;
  RestartDataWatchdog();
  if (log_) log_->Received(chunk);
  if (receiving_) return;  // a piece that arrives while one is handled only keeps the step alive
  receiving_ = true;
  // Lines reach OnLine in order. A line that ends the exchange stops the assembler, so the rest of
  // the piece is dropped.
  lines_.Feed(chunk, [this](std::string_view line) { OnLine(line); });
  receiving_ = false;
}

bool THttpCheck::WriteWork(std::string_view line) {
  if (!work_) return true;
  // Each line is counted with the CR LF it gets in the file, so a 100-byte line adds 102.
  workBytes_ += static_cast<int64_t>(line.size()) + 2;
  if (workBytes_ > limits_.maxPageBytes) {
    EndExchange(StepResult::Failed, "the page is larger than " + std::to_string(limits_.maxPageBytes) + " bytes",
                FetchProblem::TooLarge);
    return false;
  }
  if (std::fwrite(line.data(), 1, line.size(), work_) != line.size() || std::fwrite("\r\n", 1, 2, work_) != 2) {
    EndExchange(StepResult::Failed, "the work file cannot be written", FetchProblem::CacheWrite);
    return false;
  }
  return true;
}

void THttpCheck::OnLine(std::string_view received) {
  if (lineState_ != LineState::Body) return;
  std::string line(received);
  const bool setCheck = mode_ == FetchMode::DefinitionSet;
  if (setCheck) {
    // Only the first "<BR>" of a line is removed, or failing that the first "<br>".
    size_t br = line.find("<BR>");
    if (br == std::string::npos) br = line.find("<br>");
    if (br != std::string::npos) line.erase(br, 4);
  }
  // The distribution page keeps every line: a short one may be a section's
  // "End:" or the last piece of a base64 block.
  if (!setCheck && IsIgnoredShortLine(line)) return;
  // The line is stored before the checks below, so a line that sets up a redirection is in the
  // work file too; a redirected step commits nothing.
  if (!WriteWork(line)) return;
  NewsDefinition& def = NewsList().Item(index_);

  // The first complete title marks the page changed and drops the comparer, since the whole page
  // will be stored anyway.
  if (def.FetchTitle && !newTitle_) {
    if (std::optional<std::string> title = PageTitle(DecodeToSjis(line, def.Encoding))) {
      newTitle_ = *title;
      changed_ = true;
      comparer_.reset();
    }
  }
  // A meta refresh that names an address ends the step as redirected; the next step for this
  // definition fetches the target.
  if (std::optional<std::string> target = MetaRefreshTarget(line)) {
    SetUpRedirect(*target);
    return;
  }
  static const std::string kFeedPhrase = SJ("RSSはこちら");
  if (def.BoardMode && line.find(kFeedPhrase) != std::string::npos) {
    if (std::optional<std::string> link = BoardFeedLink(line)) {
      // The definition turns into a feed definition: its markers are cleared, and its address plus
      // the link is fetched next.
      def.Rss = 1;
      SetFieldText(def.StartMarker, "");
      SetFieldText(def.EndMarker, "");
      SetUpRedirect(TrimBlanks(FieldText(def.Url)) + *link);
      return;
    }
  }
  // In a sponsored definition served from the partner's host, the main frame's address is
  // followed, and its host is kept in partnerHost_.
  if (def.Sponsor != 0 && IsPartnerHost(parts_.host)) {
    if (std::optional<std::string> frame = MainFrameAddress(line)) {
      partnerHost_ = HostAfterScheme(*frame);
      SetUpRedirect(*frame);
      return;
    }
  }
  // The first differing line settles the comparison; after that the comparer is dropped and later
  // lines are only stored.
  if (comparer_ && comparer_->Compare(line)) {
    differenceSeen_ = true;
    changed_ = true;
    comparer_.reset();
  }
  // For a page with no difference seen so far, this line sends kNoUpdate to the window of the
  // step's bar.
  if (line.find("All End2:") != std::string::npos) {
    if (setCheck || differenceSeen_) {
      changed_ = true;
    } else {
      const PatrolBar& model = patrol_->Bar(bar_);
      if (model.exists && model.window) platform::PostMessage(model.window, to_bar::kNoUpdate, 0, 0);
    }
  }
  if (setCheck && line.find("Latest:") != std::string::npos) {
    latestDate_ = LatestDateOf(line);
    const double installed = NewsList().SetDate;
    // An older set than the installed one is not installed either (a server
    // put back to an old copy must not undo a newer set); the user's own
    // request clears the installed date and so takes any, and so does a
    // check while Shift is held.
    const bool forced = hooks_.shiftHeld && hooks_.shiftHeld();
    // The page counts as up to date when its date equals the installed set's date (to the second)
    // or is older, and the installed date is not in the future. With day counts of 100.25 for the
    // page and 100.5 installed, the step ends here.
    if (latestDate_ != 0 && installed != 0 && (SameSecond(latestDate_, installed) || latestDate_ < installed) &&
        clock_.Now() >= installed && !forced) {
      EndExchange(StepResult::UpToDate);
      return;
    }
  }
  // The end of the page ends the exchange here, without waiting for the connection to close; a
  // definition-set page always counts as changed.
  if (ContainsNoCase(line, "</body>")) {
    if (setCheck) changed_ = true;
    complete_ = true;
    EndExchange(changed_ ? StepResult::Changed : StepResult::Unchanged);
  }
}

void THttpCheck::SetUpRedirect(const std::string& target) {
  // redirectsFollowed_ is 1 only in a step that continues a redirection, so a chain of two is cut
  // here.
  if (redirectsFollowed_ >= 1) {
    EndExchange(StepResult::Failed, "a second redirection in one step is not followed", FetchProblem::TooManyRedirects);
    return;
  }
  // The redirection is kept across steps; the next BeginStep for the same index picks it up.
  redirectPending_ = true;
  redirectAddress_ = target;
  redirectIndex_ = index_;
  EndExchange(StepResult::Redirected);
}

void THttpCheck::OnDone(int status, HttpError error) {
  if (!stepActive_ || lineState_ == LineState::Over) return;
  // The client's status stands in when no status line was parsed.
  if (status_ == 0) status_ = status;
  report_.status = status_;
  if (error != HttpError::None) {
    std::string text = client_->ErrorText();
    EndExchange(StepResult::Failed, std::string(ErrorName(error)) + (text.empty() ? "" : ": " + text), ProblemOf(error));
    return;
  }
  if (lineState_ != LineState::Body) {
    EndExchange(StepResult::Failed, "the response ended inside its header", FetchProblem::ConnectionLost);
    return;
  }
  // The last unterminated line may still end the exchange, for example with "</body>" or a
  // redirection; its result then stands.
  lines_.Flush([this](std::string_view line) { OnLine(line); });
  if (lineState_ == LineState::Over) return;
  complete_ = true;
  // A page that lost its last lines has changed as much as one that gained some.
  if (comparer_ && comparer_->CacheHasMore()) changed_ = true;
  EndExchange(changed_ ? StepResult::Changed : StepResult::Unchanged);
}

void THttpCheck::StopExchange(StepResult result, const std::string& problem, FetchProblem reason) {
  // Setting Over makes every handler drop later signals of this exchange. Nothing is posted here:
  // callers outside FinishStep go through EndExchange.
  lineState_ = LineState::Over;
  lines_.Stop();
  client_->Abort();
  if (lookupId_ >= 0) platform::AbortHostLookup(lookupId_);
  lookupId_ = -1;
  awaitingLookup_ = false;
  report_.result = result;
  report_.problem = problem;
  report_.reason = reason;
}

void THttpCheck::EndExchange(StepResult result, const std::string& problem, FetchProblem reason) {
  // Only the first end of an exchange counts; a later one, such as OnDone after "</body>", changes
  // nothing.
  if (lineState_ == LineState::Over) return;
  StopExchange(result, problem, reason);
  // The end is taken from the event loop, outside the client's signals.
  platform::PostMessage(Handle(), to_page_check::kFetchStep, static_cast<WParam>(serial_), 0);
}

void THttpCheck::LocalComparison(const std::string& path) {
  local_ = true;
  report_.local = true;
  lineState_ = LineState::Body;
  TIPlist5& list = NewsList();
  const std::string cachePath =
      mode_ == FetchMode::DefinitionSet ? JoinPath(app().DataFolder, kDefinitionSetPage) : list.CachePath(index_);
  QFile page(QString::fromStdString(path));
  if (!page.open(QIODevice::ReadOnly)) {
    EndExchange(StepResult::Failed, "the file " + path + " cannot be read", FetchProblem::Other);
    return;
  }
  if (page.size() > limits_.maxPageBytes) {
    EndExchange(StepResult::Failed, "the file is larger than " + std::to_string(limits_.maxPageBytes) + " bytes",
                FetchProblem::TooLarge);
    return;
  }
  QFile cache(QString::fromStdString(cachePath));
  // A missing cache, or one of another size, counts as a change without reading. Otherwise both
  // files are read in 1024-byte blocks until a block differs or both end.
  bool changed = !cache.open(QIODevice::ReadOnly) || cache.size() != page.size();
  char a[1024], b[1024];
  while (!changed) {
    qint64 na = page.read(a, sizeof a);
    qint64 nb = cache.read(b, sizeof b);
    if (na < 0 || nb < 0 || na != nb || std::memcmp(a, b, static_cast<size_t>(na)) != 0) changed = true;
    if (na <= 0) break;
  }
  page.close();
  cache.close();
  if (changed) {
    // By way of the work file beside the data, so that not even a crash
    // leaves a temporary file among the page caches.
    workPath_ = JoinPath(app().DataFolder, mode_ == FetchMode::DefinitionSet ? kDefinitionSetWorkFile : workName_);
    // When the rename fails, for example across file systems, the page is copied straight to the
    // cache.
    if (!platform::CopyFileAtomically(path, workPath_) ||
        (std::rename(workPath_.c_str(), cachePath.c_str()) != 0 && !platform::CopyFileAtomically(path, cachePath))) {
      RemoveWorkFile();
      EndExchange(StepResult::Failed, "the page cache " + cachePath + " cannot be written", FetchProblem::CacheWrite);
      return;
    }
    NewsDefinition& def = list.Item(index_);
    // A local change is dated by the local clock here; datesPending_ stays false, so FinishStep
    // leaves these dates alone.
    def.LastModified = clock_.Now();
    def.ServerDated = 0;
  }
  changed_ = changed;
  complete_ = true;
  EndExchange(changed ? StepResult::Changed : StepResult::Unchanged);
}

void THttpCheck::CloseFiles() {
  comparer_.reset();
  if (work_) {
    std::fclose(work_);
    work_ = nullptr;
  }
}

void THttpCheck::RemoveWorkFile() {
  if (!workPath_.empty() && platform::FileExists(workPath_)) platform::RemoveFile(workPath_);
  workPath_.clear();
}

bool THttpCheck::CommitWorkFile(const std::string& cachePath) {
  if (!work_) return false;
  // On disk before it replaces the cache, so a crash leaves one whole page.
  bool ok = std::fflush(work_) == 0 && ::fsync(fileno(work_)) == 0;
  std::fclose(work_);
  work_ = nullptr;
  if (!ok) return false;
  if (std::rename(workPath_.c_str(), cachePath.c_str()) == 0) return true;
  // Another file system: copied by the same all-or-nothing route.
  return platform::CopyFileAtomically(workPath_, cachePath);
}

void THttpCheck::FinishStep() {
  // finishing_ keeps the timers and the message path from entering twice.
  if (!stepActive_ || finishing_) return;
  finishing_ = true;
  watchdog_.stop();
  deadline_.stop();
  // The exchange can still be open here only when the watchdog fired. Still waiting means no
  // answer; a header or body already begun means the server fell silent.
  if (lineState_ != LineState::Over) {
    // The watchdog: no answer, or the server fell silent.
    if (lineState_ == LineState::Waiting)
      StopExchange(StepResult::Failed, "no answer in time", FetchProblem::NoAnswer);
    else
      StopExchange(StepResult::Failed, "the server stopped sending", FetchProblem::Silent);
  }
  comparer_.reset();

  TIPlist5& list = NewsList();
  const bool valid = index_ >= 0 && index_ <= list.Count;
  const StepResult result = report_.result;
  // Only a page received to its end, as Changed or Unchanged, may touch the cache or the dates.
  const bool whole = complete_ && (result == StepResult::Changed || result == StepResult::Unchanged);
  bool committed = false;
  if (valid && whole && changed_) {
    if (local_) {
      committed = true;  // the local file is already the cache
    } else {
      NewsDefinition& def = list.Item(index_);
      std::string oldTitle = FieldText(def.Title);
      // The new title is set before the commit and put back if the commit fails, so the title
      // always belongs to the cached page.
      if (newTitle_) SetFieldText(def.Title, *newTitle_);
      const std::string cachePath = mode_ == FetchMode::DefinitionSet ? JoinPath(app().DataFolder, kDefinitionSetPage)
                                                                 : list.CachePath(index_);
      committed = CommitWorkFile(cachePath);
      if (!committed) {
        SetFieldText(def.Title, oldTitle);
        report_.result = StepResult::Failed;
        report_.problem = "the page cache " + cachePath + " cannot be written";
        report_.reason = FetchProblem::CacheWrite;
      } else if (mode_ != FetchMode::DefinitionSet) {
        // The entity tag is stored only together with a committed page, so it always matches the
        // cache beside it.
        StoreEntityTag(cachePath);
      }
    }
  }
  CloseFiles();
  // After a commit the work file has been renamed away; otherwise the partial page is deleted
  // here.
  RemoveWorkFile();
  if (log_) log_.reset();

  // An unchanged page still takes the new dates, so the "fetched recently" check counts from this
  // fetch.
  if (valid && whole && datesPending_ && (committed || result == StepResult::Unchanged)) {
    NewsDefinition& def = list.Item(index_);
    def.LastModified = newLastModified_;
    def.ServerDated = newServerDated_;
  }
  if (committed) {
    NewsDefinition& def = list.Item(index_);
    // soundAllowed_ is cleared once the sound has played, so further commits stay silent while it
    // is false.
    if (mode_ != FetchMode::DefinitionSet && settings().BeepGo && soundAllowed_) {
      soundAllowed_ = false;
      if (hooks_.playSound) hooks_.playSound(kNewHeadlineSound, true);
    }
    def.HasNew = 1;
    def.Seen = 0;
    def.MenuDirty = 1;
    if (newTitle_) def.FetchTitle = 0;
    report_.result = StepResult::Changed;
    // The title lines the bars now build say that the fetch went through.
    NoteFetchStatus();
    // Still busy while the bars parse: their waits must not start another step.
    AskBarsToParse();
  } else if (report_.result == StepResult::Changed) {
    report_.result = StepResult::Failed;
    if (report_.problem.empty()) report_.problem = "the page was not received whole";
    if (report_.reason == FetchProblem::None) report_.reason = FetchProblem::ConnectionLost;
  }
  // A redirection's target becomes the definition's address only now that
  // its page arrived whole with a success status, and only when it is a
  // sound http or https address: a broken target never replaces a good one.
  if (valid && !redirectedUrl_.empty() && whole && status_ >= 200 && status_ < 300 &&
      report_.result != StepResult::Failed && IsWellFormedWebAddress(redirectedUrl_) &&
      redirectedUrl_.size() < sizeof(NewsDefinition::Url))
    SetFieldText(list.Item(index_).Url, redirectedUrl_);
  redirectedUrl_.clear();

  // The step stops being active before the reports go out, so a hook or the scheduler may begin
  // the next step at once.
  stepActive_ = false;
  finishing_ = false;
  // A copy is needed because a step begun from one of the calls below resets report_.
  const StepReport report = report_;
  if (NoteFetchStatus() && !stopped_) patrol_->TellFetchStatus(report.index);
  if (hooks_.stepFinished) hooks_.stepFinished(report);
  if (!stopped_) patrol_->StepFinished(report);
  if (!stopped_ && report.fetchMode == FetchMode::DefinitionSet) setCheck_->StepFinished(report);
}

bool THttpCheck::NoteFetchStatus() {
  if (mode_ == FetchMode::DefinitionSet || index_ < 0 || index_ >= NewsList().Count) return false;
  FetchStatus status;
  switch (report_.result) {
    case StepResult::Changed:
    case StepResult::Unchanged:
    case StepResult::NotModified:
    case StepResult::FetchedRecently:
    case StepResult::UpToDate: status.phase = FetchPhase::Fetched; break;
    case StepResult::Redirected: return false;  // the next step fetches on
    case StepResult::Skipped:
      // Nothing was asked of the network (asked moments ago, no address):
      // what was known before stands. A name that did not resolve is a failure.
      if (report_.reason == FetchProblem::None) {
        // A skip without a reason restores the status the definition had before the step,
        // replacing the Searching phase set in BeginStep.
        status = statusBefore_;
        break;
      }
      [[fallthrough]];
    case StepResult::Failed:
      status.phase = FetchPhase::Failed;
      // A failure always names a reason; when none was recorded, Other is used.
      status.reason = report_.reason == FetchProblem::None ? FetchProblem::Other : report_.reason;
      status.status = report_.status;
      break;
  }
  fetchStatuses().Set(index_, status);
  return true;
}

void THttpCheck::AskBarsToParse() {
  const PatrolBar& own = patrol_->Bar(bar_);
  if (!own.exists) return;
  // A changed sponsored page refreshes its own bar at once and marks every bar; each marked bar
  // resets its headline counters when it next parses this definition.
  if (NewsList().Item(index_).Sponsor != 0) {
    if (own.client) own.client->RefreshNow();
    for (int b = 0; b < kBarCount; ++b) patrol_->Bar(b).counterResetMarked = true;
  }
  // A new definition set goes to definitionSetReceived through the message queue, outside this
  // step.
  if (mode_ == FetchMode::DefinitionSet) {
    platform::PostMessage(Handle(), to_page_check::kDefinitionUpdate, 0, 0);
    return;
  }
  bool shown = false;
  for (int b = 0; b < kBarCount; ++b) {
    PatrolBar& model = patrol_->Bar(b);
    if (!model.exists || model.definition != index_) continue;
    shown = true;
    if (!model.client) continue;
    if (model.counterResetMarked) {
      model.counterResetMarked = false;
      model.client->ResetHeadlineCounters();
    }
    // Every bar that shows the definition parses it in the foreground.
    model.client->ParseDefinition(index_, true);
  }
  const PatrolBar& bar0 = patrol_->Bar(0);
  // When no bar shows the definition, bar 0, if it exists, parses it in the background.
  if (!shown && bar0.exists && bar0.client) bar0.client->ParseDefinition(index_, false);
}

void THttpCheck::Stop() {
  // Stopping is final: BeginStep does nothing afterwards.
  if (stopped_) return;
  stopped_ = true;
  patrol_->Stop();
  setCheck_->Stop();
  watchdog_.stop();
  deadline_.stop();
  // The step is dropped without FinishStep, so neither a report nor a change to the cache follows.
  lineState_ = LineState::Over;
  lines_.Stop();
  client_->Abort();
  if (lookupId_ >= 0) platform::AbortHostLookup(lookupId_);
  lookupId_ = -1;
  awaitingLookup_ = false;
  CloseFiles();
  RemoveWorkFile();
  log_.reset();
  stepActive_ = false;
  ClearRedirect();
}

}  // namespace lumetra
