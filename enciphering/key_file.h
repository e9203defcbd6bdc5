#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/system/file.h"

namespace enciphering {

// The key value that the four bytes at `bytes` hold: little-endian, whatever the
// machine's own order.
inline std::int32_t LittleEndianKeyValue(const std::byte* bytes) {
  const auto byte = [&](std::size_t i) { return std::to_integer<std::uint32_t>(bytes[i]) << (8 * i); };
  return static_cast<std::int32_t>(byte(0) | byte(1) | byte(2) | byte(3));
}

// A key file: a bare sequence of little-endian signed 32-bit key values, handed out
// one at a time from the first. Reads key values in order; never writes the file.
// An empty name stands for standard input. Every failure is an EInOutError.
//
// A regular file named by the run is read ahead in large pieces, since nobody else
// shares its position. Anything else (standard input, a pipe, a FIFO, a device)
// gets exactly one request of four bytes per key value, so that nothing is taken
// from it beyond what the run uses: the next run on standard input gets the next
// key value.
class KeyFile {
 public:
  // How much of a regular key file one read asks for.
  static constexpr std::size_t kReadAheadBytes = 64 * 1024;

  // Opens the key file `name`, a text in the program's code page; empty means
  // standard input.
  void Open(const std::string& name);

  // The next key value. Fails with "Read beyond end of file" when fewer than four
  // bytes are left.
  std::int32_t ReadValue() {
    std::int32_t value;
    ReadValues(std::span(&value, 1));
    return value;
  }

  // Fills `values` with the next key values, in order, as that many ReadValue calls
  // would; fails as they would where the file ends.
  void ReadValues(std::span<std::int32_t> values);

  // Releases the file; standard input stays open. Also done on destruction, where a
  // failure to close goes unreported.
  void Close();

 private:
  static constexpr std::size_t kValueBytes = 4;

  // Moves the bytes not yet handed out to the front of ahead_ and fills the rest.
  void ReadAhead();

  std::optional<platform::File> file_;
  // Key bytes are secrets: wiped before their memory goes.
  struct WipeAndDelete {
    void operator()(std::byte* bytes) const noexcept;
  };

  // kReadAheadBytes read from a regular file, of which [next_, end_) are not yet
  // handed out; made at the first read.
  std::unique_ptr<std::byte[], WipeAndDelete> ahead_;
  std::size_t next_ = 0;
  std::size_t end_ = 0;
};

}  // namespace enciphering
