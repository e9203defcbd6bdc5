#include "platform/system/file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <utility>

namespace platform {
namespace {

// Key files of 2 GiB and more must open and be read on 32-bit machines too (i386,
// armhf, armel), whose off_t is 32 bits unless the build asks for 64-bit file
// offsets (_FILE_OFFSET_BITS=64, from the top CMakeLists.txt). Without them the build
// would pass and open() would refuse such a file at run time (EOVERFLOW).
static_assert(sizeof(off_t) >= 8, "file offsets must be 64 bits: build with -D_FILE_OFFSET_BITS=64");

// An open that fails with ENOENT says nothing of which part of the path is missing;
// the folder that would hold the file tells.
FileError::Missing WhatIsMissing(const std::string& path) {
  const auto slash = path.find_last_of('/');
  if (slash == std::string::npos) return FileError::Missing::File;  // the current folder
  const std::string folder = slash == 0 ? "/" : path.substr(0, slash);
  struct stat info {};
  const bool folder_exists = ::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
  return folder_exists ? FileError::Missing::File : FileError::Missing::Folder;
}

// open(2) with the flags every file of ours gets, again when a signal interrupts it.
int OpenRetrying(const char* path, int access) {
  int descriptor;
  do {
    descriptor = ::open(path, access | O_CLOEXEC | O_NOCTTY);
  } while (descriptor < 0 && errno == EINTR);
  return descriptor;
}

}  // namespace

FileError::FileError(int errnum, const std::string& operation, Missing missing)
    : std::system_error(errnum, std::generic_category(), operation), missing_(missing) {}

File File::OpenExisting(const std::string& path) {
  // Write access is asked for although the file is never written: a key file that
  // this process may not write is refused, as key files always have been.
  const int descriptor = OpenRetrying(path.c_str(), O_RDWR);
  if (descriptor < 0) {
    const int error = errno;
    throw FileError(error, "open", error == ENOENT ? WhatIsMissing(path) : FileError::Missing::Nothing);
  }
  File file(descriptor, true);
  struct stat info {};
  if (::fstat(descriptor, &info) != 0) throw FileError(errno, "fstat");
  if (S_ISREG(info.st_mode)) {
    file.may_read_ahead_ = true;
  } else if (S_ISFIFO(info.st_mode)) {
    // The read-write descriptor is itself a writer of the FIFO, so a read through it
    // would wait for ever once the real writers have gone. The FIFO is read through
    // a read-only descriptor of the same pipe instead, opened while the read-write
    // one still holds the pipe: so that open does not wait for a writer and nothing
    // already written is lost. Then the last writer's close is the end of the file.
    const int reader = OpenRetrying(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), O_RDONLY);
    if (reader < 0) throw FileError(errno, "open");
    file = File(reader, true);  // closes the read-write descriptor
  }
  return file;
}

File File::StandardInput() { return File(STDIN_FILENO, false); }

File::File(File&& other) noexcept
    : descriptor_(std::exchange(other.descriptor_, -1)),
      owned_(std::exchange(other.owned_, false)),
      may_read_ahead_(std::exchange(other.may_read_ahead_, false)) {}

File& File::operator=(File&& other) noexcept {
  if (this != &other) {
    if (owned_ && descriptor_ >= 0) ::close(descriptor_);
    descriptor_ = std::exchange(other.descriptor_, -1);
    owned_ = std::exchange(other.owned_, false);
    may_read_ahead_ = std::exchange(other.may_read_ahead_, false);
  }
  return *this;
}

File::~File() {
  if (owned_ && descriptor_ >= 0) ::close(descriptor_);
}

std::size_t File::Read(std::span<std::byte> buffer) {
  // A pipe may deliver fewer bytes than asked for before its end; only a read that
  // returns nothing is the end. A signal that interrupts a read is no failure.
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t got = ::read(descriptor_, buffer.data() + filled, buffer.size() - filled);
    if (got < 0) {
      if (errno == EINTR) continue;
      throw FileError(errno, "read");
    }
    if (got == 0) break;
    filled += static_cast<std::size_t>(got);
  }
  return filled;
}

void File::Close() {
  if (!owned_) {
    descriptor_ = -1;
    return;
  }
  // Linux releases the descriptor even when close reports a failure, so it is never
  // closed twice.
  const int descriptor = std::exchange(descriptor_, -1);
  owned_ = may_read_ahead_ = false;
  if (descriptor >= 0 && ::close(descriptor) != 0 && errno != EINTR) {
    throw FileError(errno, "close");
  }
}

void ReserveStandardDescriptors() {
  for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
    if (::fcntl(descriptor, F_GETFD) >= 0 || errno != EBADF) continue;
    // The lowest free number is the missing one, since every lower one is open.
    const int stand_in = ::open("/dev/null", O_WRONLY);
    if (stand_in < 0) throw FileError(errno, "open /dev/null");
    if (stand_in != descriptor) {
      ::close(stand_in);
      throw FileError(EBADF, "reserve standard descriptor");
    }
  }
}

}  // namespace platform
