#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <system_error>

namespace platform {

// A failed file operation: the errno it ended with and, for an open that found
// nothing, whether the file itself was missing or a folder on its path.
class FileError : public std::system_error {
 public:
  enum class Missing { Nothing, File, Folder };

  FileError(int errnum, const std::string& operation, Missing missing = Missing::Nothing);

  int errnum() const noexcept { return code().value(); }
  Missing missing() const noexcept { return missing_; }

 private:
  Missing missing_;
};

// An open file: a descriptor owned and closed by this object, or the process's
// standard input, which is borrowed and never closed. Reads go straight to the
// system; nothing is buffered here.
class File {
 public:
  // Opens the existing file at `path` (UTF-8) for reading and writing, and reads it
  // through a descriptor that is not a writer where that matters: a FIFO. Never
  // creates or truncates it; the open never waits for a FIFO's writer. Throws FileError.
  static File OpenExisting(const std::string& path);

  // The process's standard input.
  static File StandardInput();

  File(File&& other) noexcept;
  File& operator=(File&& other) noexcept;
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  ~File();

  // Fills `buffer` from the current position and returns how many bytes came, fewer
  // only at the end of the file. Throws FileError.
  std::size_t Read(std::span<std::byte> buffer);

  // Releases the descriptor; does nothing for standard input. Throws FileError.
  void Close();

  bool is_open() const noexcept { return descriptor_ >= 0; }
  int descriptor() const noexcept { return descriptor_; }

  // True for a regular file opened by name: its position is this object's alone,
  // so reading ahead of what is asked takes nothing from any other reader. False
  // for standard input (whatever it is), pipes, FIFOs and devices.
  bool may_read_ahead() const noexcept { return may_read_ahead_; }

 private:
  File(int descriptor, bool owned) noexcept : descriptor_(descriptor), owned_(owned) {}

  int descriptor_ = -1;
  bool owned_ = false;
  bool may_read_ahead_ = false;
};

// Call first thing in main, before anything opens a file: gives each of the
// descriptors 0, 1 and 2 that the process was started without a stand-in on
// /dev/null, so that no file opened later takes that number. Standard input's
// stand-in is open for writing only, so a read from it fails with EBADF, as a read
// from a missing standard input should. Throws FileError.
void ReserveStandardDescriptors();

}  // namespace platform
