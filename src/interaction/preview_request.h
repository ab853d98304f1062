#pragma once
// The request of an article or picture preview, set up as the page fetcher
// sets up its own: HTTP/1.1 in origin form, the fetcher's user agent and
// Accept values, compression, the proxy of the options (with its Basic
// credentials when it wants them), the browser's cookies for the address,
// redirections followed. The limits keep a hostile server from holding memory
// or the preview for long.
#include <memory>
#include <string>

#include "platform/cookie_store.h"
#include "platform/http_client.h"

namespace lumetra {

struct PreviewLimits {
  // An article is read up to this size; beyond it nothing is shown (its text
  // could not be previewed anyway).
  size_t maxArticleBytes = 1 << 20;
  // A picture file beyond this size is not shown.
  size_t maxPictureBytes = 16 << 20;
  // A picture larger than this (either side, or its area) is not decoded.
  int maxPictureSide = 8192;
  long long maxPicturePixels = 24ll * 1000 * 1000;
  // A request that has not ended by then is given up.
  int deadlineMs = 30000;
};

// What every preview request shares; tests replace the cookies, the
// certificate authority and the limits.
struct PreviewRequests {
  PreviewLimits limits;
  std::string caFile;  // empty: the system's store
  // The browser's cookies; chosen at the first request unless set before.
  std::unique_ptr<platform::CookieStore> cookies;
  bool cookiesChosen = false;
};
PreviewRequests& previewRequests();

// Sets the client up for a GET of `url` (aborting what it was doing).
void SetUpPreviewRequest(platform::HttpClient& client, const std::string& url);

}  // namespace lumetra
