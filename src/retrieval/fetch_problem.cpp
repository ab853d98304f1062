/*
 * Maps each FetchProblem to the Shift_JIS sentence shown to the user. Only Status uses the number,
 * placing the HTTP status inside its sentence.
 */
#include "retrieval/fetch_problem.h"

#include "platform/sjis_text.h"

namespace lumetra {

std::string FetchProblemText(FetchProblem problem, int status) {
  switch (problem) {
    case FetchProblem::None: return {};
    case FetchProblem::Status: return SJ("サーバーが ") + std::to_string(status) + SJ(" を返しました");
    case FetchProblem::HostNotFound: return SJ("ホスト名が見つかりません");
    case FetchProblem::Refused: return SJ("接続できません (拒否されたか届きません)");
    case FetchProblem::NoAnswer: return SJ("時間内に応答がありません");
    case FetchProblem::Silent: return SJ("サーバーが途中で送信を止めました");
    case FetchProblem::Deadline: return SJ("制限時間内にページを受け取れませんでした");
    case FetchProblem::TooLarge: return SJ("ページが大きすぎます");
    case FetchProblem::TooManyRedirects: return SJ("リダイレクトが多すぎます");
    case FetchProblem::Tls: return SJ("TLS の接続に失敗しました");
    case FetchProblem::ProxyRefused: return SJ("プロキシに拒否されました");
    case FetchProblem::ConnectionLost: return SJ("接続が途中で切れました");
    case FetchProblem::BadResponse: return SJ("HTTP の応答ではありません");
    case FetchProblem::BadAddress: return SJ("アドレスが正しくありません");
    case FetchProblem::CacheWrite: return SJ("ページを保存できません");
    // Other leaves the switch for the general failure sentence after it, as does any value outside
    // the listed cases.
    case FetchProblem::Other: break;
  }
  return SJ("取得に失敗しました");
}

}  // namespace lumetra
