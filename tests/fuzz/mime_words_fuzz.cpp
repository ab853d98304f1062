// The MIME decoders of mail headers: Base64, quoted-printable, encoded
// words and folded header lines.
#include <cstdlib>
#include <string_view>

#include "encodings/mime_words.h"

using namespace lumetra;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  switch (data[0] % 4) {
    case 0:
      if (DecodeBase64(text).size() > text.size() / 4 * 3 + 2) std::abort();
      break;
    case 1:
      if (DecodeQuotedPrintable(text).size() > text.size()) std::abort();
      break;
    case 2: DecodeEncodedWords(text); break;
    case 3: DecodeLine(text); break;
  }
  return 0;
}
