/*
 * Turns connection-state numbers into the monitor's Shift_JIS status lines, and classifies IPv4
 * text as private or public.
 */
#include "dialup/dial_status.h"

#include <cstdio>

#include "platform/sjis_text.h"

namespace lumetra {

// Only states 2 and 3 put the entry name in front of their text. States 15 and 16 share one line,
// and any number not listed gives an empty string.
std::string DialStatusLine(int state, const std::string& entryName) {
  switch (state) {
    case 1: return SJ("通信ポートが正常にオープンされました");
    case 2: return entryName + SJ("に接続しています");
    case 3: return entryName + SJ("に正常に接続されました");
    case 4: return SJ("デバイス チェインのすべてのデバイスが正常に接続されました");
    case 5: return SJ("ユーザー名とパスワードの確認中");
    case 6: return SJ("認証イベントが発生しました");
    case 7: return SJ("新しいユーザー名､ パスワード､ またはドメインのチェックを要求");
    case 8: return SJ("コールバック番号をリモート アクセス サーバーが要求しました");
    case 9: return SJ("アカウントのパスワードの変更をクライアントが要求しました");
    case 10: return SJ("投影段階を開始しています");
    case 11: return SJ("接続速度計算段階を開始しています");
    case 12: return SJ("認証要求が受領されました");
    case 13: return SJ("(コールバック後の) 再認証を開始しています");
    case 14: return SJ("クライアントが認証を正常に完了しました");
    case 15:
    case 16: return SJ("コールバックに備えて回線を切断しています");
    case 17: return SJ("投影の結果についての情報が利用可能になりました");
    case 18:
      return SJ("モデムがコールバックに備えて自分自身をリセットするための時間を取るため､ "
                "クライアントが待機状態に入っています");
    case 19: return SJ("クライアントがリモート アクセス サーバーからの呼び出しを待っています");
    case 8192: return SJ("正常に接続されています");
    case 8193: return SJ("接続に失敗しました");
    default: return {};
  }
}

bool IsPrivateAddress(const std::string& address) {
  // An empty address and the loopback address count as private, which means the line is not yet
  // up.
  if (address.empty() || address == "127.0.0.1") return true;
  unsigned a = 0, b = 0, c = 0, d = 0;
  char rest = 0;
  if (std::sscanf(address.c_str(), "%u.%u.%u.%u%c", &a, &b, &c, &d, &rest) != 4) return false;
  return a == 10 || (a == 172 && b >= 16 && b <= 31) || (a == 192 && b == 168);
}

}  // namespace lumetra
