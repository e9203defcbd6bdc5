#pragma once

#include <cstdint>
#include <string>

#include "platform/system/exception.h"
#include "platform/system/file.h"

namespace enciphering {

// I/O result codes of our own, beside the system's error numbers.
inline constexpr std::int32_t kReadBeyondEndOfFile = 100;
inline constexpr std::int32_t kDiskFull = 101;
inline constexpr std::int32_t kInvalidNumericInput = 106;

// A failed key-file operation: an I/O result code and the message the user reads.
class EInOutError : public platform::Exception {
 public:
  // The failure with result code `code` and that code's message.
  explicit EInOutError(std::int32_t code);

  // The failure that a failed file operation stands for on this system.
  static EInOutError FromFileError(const platform::FileError& error);

  std::int32_t ErrorCode() const noexcept { return error_code_; }

 private:
  EInOutError(std::int32_t code, const std::string& message);

  std::int32_t error_code_;
};

// The message for result code `code`: "File not found" for 2, "I/O error 32" for 32.
std::string MessageForCode(std::int32_t code);

}  // namespace enciphering
