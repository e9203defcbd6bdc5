#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace testing_support {

// A key file is a bare sequence of little-endian signed 32-bit key values. These two
// turn key values into such bytes and back, for tests that write key files and check
// what the code under test read from them.

// The bytes of a key file holding `values`.
inline std::vector<std::uint8_t> KeyFileBytes(const std::vector<std::int32_t>& values) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(4 * values.size());
  for (const std::int32_t value : values) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  return bytes;
}

// The key values that the key file `bytes` holds; one to three trailing bytes are no value.
inline std::vector<std::int32_t> KeyValuesOf(std::string_view bytes) {
  std::vector<std::int32_t> values;
  values.reserve(bytes.size() / 4);
  for (std::size_t at = 0; at + 4 <= bytes.size(); at += 4) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < 4; ++i) bits |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
    values.push_back(static_cast<std::int32_t>(bits));
  }
  return values;
}

}  // namespace testing_support
