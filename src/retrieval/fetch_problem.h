#pragma once
// Why a fetch did not bring a page, in words for the user.
#include <string>

namespace lumetra {

enum class FetchProblem {
  None,
  Status,            // the server answered with an error or an unfollowed status
  HostNotFound,      // the site's (or the proxy's) name did not resolve
  Refused,           // no connection: refused or unreachable
  NoAnswer,          // no response header in time
  Silent,            // the server stopped sending in the middle
  Deadline,          // the whole fetch took longer than its overall limit
  TooLarge,          // beyond the page size limit (after decompression)
  TooManyRedirects,  // a redirection loop, or one redirection too many
  Tls,               // TLS handshake or certificate refused
  ProxyRefused,      // the proxy refused the tunnel
  ConnectionLost,    // closed or reset before the page was whole
  BadResponse,       // not an HTTP response
  BadAddress,        // the address cannot be fetched
  CacheWrite,        // the page could not be stored
  Other,
};

// Japanese program text (Shift_JIS) for `problem`; `status` is the HTTP
// status for FetchProblem::Status. Empty for FetchProblem::None.
std::string FetchProblemText(FetchProblem problem, int status);

}  // namespace lumetra
