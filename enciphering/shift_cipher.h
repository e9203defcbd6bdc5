#pragma once

#include <cstdint>

namespace enciphering {

// The band of character codes that the cipher folds into: 32 to 251, 220 codes.
inline constexpr std::int32_t kBandLow = 32;
inline constexpr std::int32_t kBandHigh = 251;
inline constexpr std::int32_t kBandWidth = kBandHigh - kBandLow + 1;

// Shifts code `c` up by `k`, folding a sum above the band back by one band width,
// and keeps the low 8 bits. The sum wraps in 32 bits; nothing is reduced twice.
constexpr unsigned char EncipherChar(unsigned char c, std::int32_t k) {
  std::uint32_t sum = std::uint32_t{c} + static_cast<std::uint32_t>(k);
  if (static_cast<std::int32_t>(sum) > kBandHigh) sum -= kBandWidth;
  return static_cast<unsigned char>(sum);
}

// Undoes EncipherChar for codes of the band and keys 0 to 220: shifts `c` down by
// `k`, folding a difference below the band up by one band width.
constexpr unsigned char DecipherChar(unsigned char c, std::int32_t k) {
  std::uint32_t difference = std::uint32_t{c} - static_cast<std::uint32_t>(k);
  if (static_cast<std::int32_t>(difference) < kBandLow) difference += kBandWidth;
  return static_cast<unsigned char>(difference);
}

}  // namespace enciphering
