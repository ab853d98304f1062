/*
 * Converts whole texts with iconv and gives nothing when any byte is refused. Encode uses it to
 * turn UTF-8 test literals into other encodings, and throws when that fails.
 */
#include "iconv_reference.h"

#include <iconv.h>

#include <stdexcept>

namespace lumetra::test {

std::optional<std::string> Iconv(const char* from, const char* to, std::string_view text) {
  iconv_t cd = iconv_open(to, from);
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv_open failed");
  // The buffer has room for four bytes per input byte plus 16, so 10 input bytes get 56.
  std::string out(text.size() * 4 + 16, '\0');
  char* in = const_cast<char*>(text.data());
  size_t inLeft = text.size();
  char* outPtr = out.data();
  size_t outLeft = out.size();
  // The second call passes no input and writes any closing shift sequence.
  bool ok = iconv(cd, &in, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1) &&
            iconv(cd, nullptr, nullptr, &outPtr, &outLeft) != static_cast<size_t>(-1);
  iconv_close(cd);
  if (!ok) return std::nullopt;
  out.resize(static_cast<size_t>(outPtr - out.data()));
  return out;
}

std::string Encode(const char* to, std::string_view utf8) {
  auto out = Iconv("UTF-8", to, utf8);
  if (!out) throw std::runtime_error(std::string("text not convertible to ") + to);
  return *out;
}

}  // namespace lumetra::test
