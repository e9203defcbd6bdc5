#include "enciphering/key_file.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <span>

#include "enciphering/in_out_error.h"
#include "platform/system/code_page.h"
#include "platform/system/secret.h"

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
  next_ = end_ = 0;
  if (name.empty()) {
    file_ = platform::File::StandardInput();
    return;
  }
  file_ = Reported([&] { return platform::File::OpenExisting(platform::code_page::ToUtf8(name)); });
}

void KeyFile::ReadValues(std::span<std::int32_t> values) {
  platform::File& file = file_.value();
  if (!file.may_read_ahead()) {
    std::array<std::byte, kValueBytes> bytes;
    const platform::WipeOnExit wipe_bytes(bytes);
    for (std::int32_t& value : values) {
      if (Reported([&] { return file.Read(bytes); }) < bytes.size()) throw EInOutError(kReadBeyondEndOfFile);
      value = LittleEndianKeyValue(bytes.data());
    }
    return;
  }
  for (std::size_t done = 0; done < values.size();) {
    if (end_ - next_ < kValueBytes) {
      ReadAhead();
      // Only at the end of the file can fewer than four bytes be left: one to three
      // trailing bytes are not a key value.
      if (end_ - next_ < kValueBytes) throw EInOutError(kReadBeyondEndOfFile);
    }
    const std::size_t count = std::min(values.size() - done, (end_ - next_) / kValueBytes);
    const std::byte* bytes = ahead_.get() + next_;
    for (std::size_t i = 0; i < count; ++i) values[done + i] = LittleEndianKeyValue(bytes + kValueBytes * i);
    next_ += kValueBytes * count;
    done += count;
  }
}

void KeyFile::ReadAhead() {
  if (!ahead_) ahead_.reset(new std::byte[kReadAheadBytes]);  // left uninitialised: the read fills it
  const std::span<std::byte> buffer(ahead_.get(), kReadAheadBytes);
  const std::size_t left = end_ - next_;
  // The bytes not handed out yet move to the front, a range that may overlap their own
  // (it is their own when nothing was handed out).
  std::memmove(buffer.data(), buffer.data() + next_, left);
  next_ = 0;
  end_ = left;
  end_ += Reported([&] { return file_->Read(buffer.subspan(left)); });
}

void KeyFile::WipeAndDelete::operator()(std::byte* bytes) const noexcept {
  platform::Wipe(std::span(bytes, kReadAheadBytes));
  delete[] bytes;
}

void KeyFile::Close() {
  if (!file_) return;
  next_ = end_ = 0;
  platform::File file = std::move(*file_);
  file_.reset();
  Reported([&] { file.Close(); });
}

}  // namespace enciphering
