#include "enciphering/key_file.h"

#include <array>
#include <cstddef>

#include "enciphering/in_out_error.h"
#include "platform/system/code_page.h"

namespace enciphering {
namespace {

// Runs the file operation `operation` and reports its failure as the EInOutError
// that the failure stands for.
template <typename Operation>
auto Reported(Operation operation) {
  try {
    return operation();
  } catch (const platform::FileError& error) {
    throw EInOutError::FromFileError(error);
  }
}

}  // namespace

void KeyFile::Open(const std::string& name) {
  if (name.empty()) {
    file_ = platform::File::StandardInput();
    return;
  }
  file_ = Reported([&] { return platform::File::OpenExisting(platform::code_page::ToUtf8(name)); });
}

std::int32_t KeyFile::ReadValue() {
  std::array<std::byte, 4> bytes;
  const std::size_t got = Reported([&] { return file_.value().Read(bytes); });
  if (got < bytes.size()) throw EInOutError(kReadBeyondEndOfFile);
  const auto byte = [&](std::size_t i) { return std::to_integer<std::uint32_t>(bytes[i]) << (8 * i); };
  return static_cast<std::int32_t>(byte(0) | byte(1) | byte(2) | byte(3));
}

void KeyFile::Close() {
  if (!file_) return;
  platform::File file = std::move(*file_);
  file_.reset();
  Reported([&] { file.Close(); });
}

}  // namespace enciphering
