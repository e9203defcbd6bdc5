#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The program's single-byte code page: each of the 256 codes of a text stands for
// exactly one Unicode character, and no two codes share one, so a text survives any
// trip through Unicode (an edit box, the clipboard, a file name) unchanged.
//
// Codes 32-126 and 160-255 are Windows-1252, which is Latin-1 there. Codes 128-159
// are Windows-1252's typographic characters. The control codes 0-31 and 127 are the
// Unicode control pictures (U+2400-U+241F, U+2421), so that they stay visible, and
// the five codes Windows-1252 leaves undefined (129, 141, 143, 144, 157) are the
// pictures U+2422-U+2426, which no other code uses.
namespace code_page {

// The character that `code` stands for.
char32_t ToUnicode(unsigned char code);

// The code that stands for `character`, or nothing when the code page has none.
std::optional<unsigned char> FromUnicode(char32_t character);

// `text` spelt in UTF-8, as Linux file names are.
std::string ToUtf8(std::string_view text);

}  // namespace code_page
}  // namespace platform
