#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "platform/system/file.h"

namespace enciphering {

// A key file: a bare sequence of little-endian signed 32-bit key values, handed out
// one at a time from the first. Reads key values in order; never writes the file.
// An empty name stands for standard input. Every failure is an EInOutError.
class KeyFile {
 public:
  // Opens the key file `name`, a text in the program's code page; empty means
  // standard input.
  void Open(const std::string& name);

  // The next key value. Fails with "Read beyond end of file" when fewer than four
  // bytes are left.
  std::int32_t ReadValue();

  // Releases the file; standard input stays open. Also done on destruction, where a
  // failure to close goes unreported.
  void Close();

 private:
  std::optional<platform::File> file_;
};

}  // namespace enciphering
