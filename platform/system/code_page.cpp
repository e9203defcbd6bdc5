/*
 * Maps single-byte codes to Unicode and back by range: printable codes keep their value, low
 * controls are offset into the control pictures, and 127 and 128-159 are looked up. Both
 * directions read the same table and constants, so a change to one of these reaches both. ToUtf8
 * sends each code through ToUnicode and then AppendUtf8.
 */
#include "platform/system/code_page.h"

#include <algorithm>
#include <array>

namespace platform::code_page {
namespace {

// Codes 128-159. Windows-1252 leaves 129, 141, 143, 144 and 157 undefined; they get
// the control pictures after the ones that codes 0-31 and 127 use.
constexpr std::array<char32_t, 32> kHighControlRange = {
    U'\u20AC', U'\u2422', U'\u201A', U'\u0192', U'\u201E', U'\u2026', U'\u2020', U'\u2021',
    U'\u02C6', U'\u2030', U'\u0160', U'\u2039', U'\u0152', U'\u2423', U'\u017D', U'\u2424',
    U'\u2425', U'\u2018', U'\u2019', U'\u201C', U'\u201D', U'\u2022', U'\u2013', U'\u2014',
    U'\u02DC', U'\u2122', U'\u0161', U'\u203A', U'\u0153', U'\u2426', U'\u017E', U'\u0178',
};

constexpr char32_t kControlPictures = U'\u2400';
constexpr char32_t kDeletePicture = U'\u2421';
constexpr unsigned char kDelete = 127;

// Picks the length by the size of `c`: U+00E8 becomes the two bytes C3 A8, U+20AC the three bytes
// E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {  // every character of the code page lies in the Basic Multilingual Plane
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

char32_t ToUnicode(unsigned char code) {
  if (code < 0x20) return kControlPictures + code;
  if (code == kDelete) return kDeletePicture;
  if (code >= 0x80 && code < 0xA0) return kHighControlRange[code - 0x80];
  return code;
}

std::optional<unsigned char> FromUnicode(char32_t character) {
  // Leaves out U+007F to U+009F, whose codes stand for other characters.
  if ((character >= 0x20 && character < 0x7F) || (character >= 0xA0 && character <= 0xFF)) {
    return static_cast<unsigned char>(character);
  }
  if (character >= kControlPictures && character < kControlPictures + 0x20) {
    return static_cast<unsigned char>(character - kControlPictures);
  }
  if (character == kDeletePicture) return kDelete;
  // The position found is the code less 0x80, so U+0178 at index 31 gives 0x9F. The first match
  // wins, so a duplicate entry in the table would break the round trip.
  const auto found = std::find(kHighControlRange.begin(), kHighControlRange.end(), character);
  if (found != kHighControlRange.end()) {
    return static_cast<unsigned char>(0x80 + (found - kHighControlRange.begin()));
  }
  return std::nullopt;
}

std::string ToUtf8(std::string_view text) {
  std::string utf8;
  // One byte per code is the least needed; the string grows when codes take two or three.
  utf8.reserve(text.size());
  for (const char code : text) AppendUtf8(utf8, ToUnicode(static_cast<unsigned char>(code)));
  return utf8;
}

}  // namespace platform::code_page
