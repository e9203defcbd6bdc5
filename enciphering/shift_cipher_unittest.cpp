/*
 * Checks both shift functions against a table of fixed results, then by round trips over the whole
 * band. The table pins single calls, including keys at the limits of 32 bits. The round trips feed
 * an enciphered code back into DecipherChar with the same key and expect the starting code.
 */
#include "enciphering/shift_cipher.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace enciphering {
namespace {

constexpr std::int32_t kMin = std::numeric_limits<std::int32_t>::min();
constexpr std::int32_t kMax = std::numeric_limits<std::int32_t>::max();

struct CipherCase {
  const char* name;
  int code;
  std::int32_t key;
  int enciphered;  // EncipherChar(code, key)
  // Worked from `code` itself, not from `enciphered`: code 65 with key 5 gives 65 - 5 = 60 here.
  int deciphered;  // DecipherChar(code, key)
};

// Sums and differences wrap in 32 bits: 255 + INT32_MAX is negative, so no fold.
const CipherCase kCases[] = {
    {"A shifted by 5", 65, 5, 70, 60},
    {"F shifted back by 5", 70, 5, 75, 65},
    {"z folds once above the band", 122, 200, 102, 142},
    {"f folds once below the band", 102, 200, 82, 122},
    {"top of the band wraps to space", 251, 1, 32, 250},
    {"space wraps to the top of the band", 32, 1, 33, 251},
    {"code above the band folds with no shift", 252, 0, 32, 252},
    {"negative key goes below the band unfolded", 32, -1, 31, 33},
    {"negative key shifts down", 40, -5, 35, 45},
    {"key 220 leaves a band code as it is", 100, 220, 100, 100},
    {"sum and difference fold only once", 251, 440, 215, 31},
    {"largest key wraps the sum negative", 255, kMax, 254, 220},
    {"smallest key wraps the difference", 0, kMin, 0, 220},
    {"smallest key on a band code", 200, kMin, 200, 164},
    {"smallest key on code 1", 1, kMin, 1, 221},
    {"largest key on code 0", 0, kMax, 35, 221},
    {"minus one on code 0", 0, -1, 255, 221},
};

TEST(ShiftCipherTest, WorkedExamples) {
  for (const CipherCase& c : kCases) {
    EXPECT_EQ(EncipherChar(static_cast<unsigned char>(c.code), c.key), c.enciphered) << c.name;
    EXPECT_EQ(DecipherChar(static_cast<unsigned char>(c.code), c.key), c.deciphered) << c.name;
  }
}

TEST(ShiftCipherTest, EveryBandCodeComesBackForEveryKeyOfTheBandWidth) {
  for (int code = kBandLow; code <= kBandHigh; ++code) {
    // Both ends of the key range count: code 251 with key 220 sums to 471, the largest sum here,
    // and one fold brings it back to 251.
    for (std::int32_t key = 0; key <= kBandWidth; ++key) {
      const unsigned char enciphered = EncipherChar(static_cast<unsigned char>(code), key);
      ASSERT_GE(enciphered, kBandLow) << code << " with " << key;
      ASSERT_LE(enciphered, kBandHigh) << code << " with " << key;
      ASSERT_EQ(DecipherChar(enciphered, key), code) << code << " with " << key;
    }
  }
}

TEST(ShiftCipherTest, NegativeKeysStillComeBack) {
  for (int code = kBandLow; code <= kBandHigh; ++code) {
    // A sum below the band isn't folded, so the round trip rests on the 8-bit wrap: 32 - 219 =
    // -187 is kept as 69, and 69 + 219 = 288 is kept as 32.
    for (const std::int32_t key : {-1, -5, -219}) {
      EXPECT_EQ(DecipherChar(EncipherChar(static_cast<unsigned char>(code), key), key), code)
          << code << " with " << key;
    }
  }
}

}  // namespace
}  // namespace enciphering
