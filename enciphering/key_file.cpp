#include "enciphering/key_file.h"

#include <algorithm>
#include <array>
#include <span>

#include "enciphering/in_out_error.h"
#include "platform/system/code_page.h"

namespace enciphering {
namespace {

constexpr std::size_t kValueBytes = 4;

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

std::int32_t LittleEndianValue(const std::byte* bytes) {
  const auto byte = [&](std::size_t i) { return std::to_integer<std::uint32_t>(bytes[i]) << (8 * i); };
  return static_cast<std::int32_t>(byte(0) | byte(1) | byte(2) | byte(3));
}

}  // namespace

void KeyFile::Open(const std::string& name) {
  next_ = end_ = 0;
  if (name.empty()) {
    file_ = platform::File::StandardInput();
    return;
  }
  file_ = Reported([&] { return platform::File::OpenExisting(platform::code_page::ToUtf8(name)); });
}

std::int32_t KeyFile::ReadValue() {
  platform::File& file = file_.value();
  if (!file.may_read_ahead()) {
    std::array<std::byte, kValueBytes> bytes;
    if (Reported([&] { return file.Read(bytes); }) < bytes.size()) throw EInOutError(kReadBeyondEndOfFile);
    return LittleEndianValue(bytes.data());
  }
  if (end_ - next_ < kValueBytes) ReadAhead();
  // Only at the end of the file can fewer than four bytes be left: one to three
  // trailing bytes are not a key value.
  if (end_ - next_ < kValueBytes) throw EInOutError(kReadBeyondEndOfFile);
  const std::int32_t value = LittleEndianValue(ahead_.get() + next_);
  next_ += kValueBytes;
  return value;
}

void KeyFile::ReadAhead() {
  if (!ahead_) ahead_ = std::make_unique_for_overwrite<std::byte[]>(kReadAheadBytes);
  const std::span<std::byte> buffer(ahead_.get(), kReadAheadBytes);
  const std::size_t left = end_ - next_;
  std::copy(buffer.begin() + static_cast<std::ptrdiff_t>(next_), buffer.begin() + static_cast<std::ptrdiff_t>(end_),
            buffer.begin());
  next_ = 0;
  end_ = left;
  end_ += Reported([&] { return file_->Read(buffer.subspan(left)); });
}

void KeyFile::Close() {
  if (!file_) return;
  platform::File file = std::move(*file_);
  file_.reset();
  Reported([&] { file.Close(); });
}

}  // namespace enciphering
