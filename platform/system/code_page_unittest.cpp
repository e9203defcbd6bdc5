/*
 * Tests the code page in both directions: a round trip over all 256 codes, fixed pairs, characters
 * that have no code, and UTF-8 output. The round trip alone would accept any one-to-one mapping,
 * so the fixed pairs pin which character a code gets.
 */
#include "platform/system/code_page.h"

#include <gtest/gtest.h>

#include <set>

namespace platform::code_page {
namespace {

TEST(CodePageTest, EveryCodeHasItsOwnCharacterAndComesBack) {
  std::set<char32_t> seen;
  for (int code = 0; code < 256; ++code) {
    const char32_t character = ToUnicode(static_cast<unsigned char>(code));
    EXPECT_TRUE(seen.insert(character).second) << "code " << code << " shares U+" << std::hex << static_cast<unsigned>(character);
    // An empty optional equals no code, so a refused character fails here too.
    EXPECT_EQ(FromUnicode(character), code) << "code " << code;
  }
}

TEST(CodePageTest, KnownCharacters) {
  struct Row {
    int code;
    char32_t character;
  };
  const Row rows[] = {
      {0x00, U'\u2400'},  {0x0A, U'\u240A'}, {0x1F, U'\u241F'}, {0x20, U' '},
      {0x41, U'A'},       {0x7F, U'\u2421'}, {0x80, U'\u20AC'}, {0x81, U'\u2422'},
      {0x8D, U'\u2423'},  {0x8F, U'\u2424'}, {0x90, U'\u2425'}, {0x9D, U'\u2426'},
      {0x9F, U'\u0178'},  {0xA0, U'\u00A0'}, {0xE8, U'\u00E8'}, {0xFF, U'\u00FF'},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(ToUnicode(static_cast<unsigned char>(row.code)), row.character) << "code " << row.code;
  }
}

TEST(CodePageTest, CharactersWithoutCodeAreRefused) {
  // Raw control characters are refused because their codes stand for pictures: 0x0A maps to
  // U+240A, not to U+000A.
  for (const char32_t character : {U'\n', U'\t', U'\u0000', U'\u0081', U'\u0100', U'\u20AD', U'\U0001F600'}) {
    EXPECT_FALSE(FromUnicode(character).has_value()) << "U+" << std::hex << static_cast<unsigned>(character);
  }
}

TEST(CodePageTest, FileNamesAreUtf8) {
  EXPECT_EQ(ToUtf8("chiave"), "chiave");
  EXPECT_EQ(ToUtf8("\xE8\xE0\xF9"), "\u00E8\u00E0\u00F9");  // è à ù
  EXPECT_EQ(ToUtf8("\x80"), "\u20AC");
  // The explicit length 3 keeps the zero byte and the `b` after it in the string.
  EXPECT_EQ(ToUtf8(std::string("a\0b", 3)), "a\u2400b");  // a code 0 never ends the name early
}

}  // namespace
}  // namespace platform::code_page
