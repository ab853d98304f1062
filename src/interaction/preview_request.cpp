/*
 * Holds the settings every preview shares and prepares an HttpClient for one preview GET. Each
 * setup aborts the client, then sets the protocol, headers, proxy, cookies, redirects,
 * compression, empty conditions and certificate file.
 */
#include "interaction/preview_request.h"

#include "core/settings.h"
#include "retrieval/fetch_text.h"
#include "retrieval/http_check.h"

namespace lumetra {

PreviewRequests& previewRequests() {
  // A single instance for the whole program, created on first use.
  static PreviewRequests requests;
  return requests;
}

void SetUpPreviewRequest(platform::HttpClient& client, const std::string& url) {
  const Settings& s = settings();
  PreviewRequests& shared = previewRequests();
  client.Abort();
  client.SetVersion(platform::HttpVersion::V1_1);
  client.SetUserAgent(THttpCheck::kUserAgent);
  client.SetAccept("application/x-www-form-urlencoded");
  client.SetAcceptLanguage("ja");
  client.SetNoCache(false);
  platform::HttpProxy proxy;
  const std::string proxyHost = SplitAddress(s.Proxyaddress).host;
  // The proxy is used only when it is switched on and has a host; otherwise a default HttpProxy is
  // passed. Credentials go with it only when the password option is on and a user name is given.
  if (s.ProxyCheckGo && !proxyHost.empty()) {
    proxy.host = proxyHost;
    proxy.port = s.ProxyPort;
    if (s.ProxyPassCheck && !s.ProxyUserName.empty()) {
      proxy.user = s.ProxyUserName;
      proxy.password = s.ProxyPassWord;
    }
  }
  client.SetProxy(proxy);
  // The cookie store is chosen once, lazily, unless it was set beforehand. A null store sends an
  // empty cookie string.
  if (!shared.cookiesChosen) {
    shared.cookies = platform::MakeBrowserCookieStore();
    shared.cookiesChosen = true;
  }
  client.SetCookie(shared.cookies ? shared.cookies->CookiesFor(url) : std::string());
  client.SetFollowRedirects(true);
  // The path alone to the site itself, as browsers and the page fetcher ask.
  client.SetFullAddressInRequestLine(false);
  client.SetAcceptEncoding(true);
  client.SetConditions({}, {});
  client.SetCaFile(shared.caFile);
}

}  // namespace lumetra
