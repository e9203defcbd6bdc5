#include "enciphering/key_file.h"

#include <array>
#include <cstddef>

#include "enciphering/in_out_error.h"
#include "platform/system/code_page.h"

namespace enciphering {

void KeyFile::Open(const std::string& name) {
  if (name.empty()) {
    file_ = platform::File::StandardInput();
    return;
  }
  try {
    file_ = platform::File::OpenExisting(platform::code_page::ToUtf8(name));
  } catch (const platform::FileError& error) {
    throw EInOutError::FromFileError(error);
  }
}

std::int32_t KeyFile::ReadValue() {
  std::array<std::byte, 4> bytes;
  std::size_t got;
  try {
    got = file_.value().Read(bytes);
  } catch (const platform::FileError& error) {
    throw EInOutError::FromFileError(error);
  }
  if (got < bytes.size()) throw EInOutError(kReadBeyondEndOfFile);
  const auto byte = [&](std::size_t i) { return std::to_integer<std::uint32_t>(bytes[i]) << (8 * i); };
  return static_cast<std::int32_t>(byte(0) | byte(1) | byte(2) | byte(3));
}

void KeyFile::Close() {
  if (!file_) return;
  platform::File file = std::move(*file_);
  file_.reset();
  try {
    file.Close();
  } catch (const platform::FileError& error) {
    throw EInOutError::FromFileError(error);
  }
}

}  // namespace enciphering
