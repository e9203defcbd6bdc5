#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace testing_support {

// Puts a pipe or a file in the place of standard input for the life of this object,
// and then gives back what was there, even when the test runs without a standard
// input.
class StandardInput {
 public:
  // A pipe whose write end this object holds: what Write sends is read from standard
  // input, which ends once CloseWriteEnd has closed it.
  static StandardInput Piped() {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
    return StandardInput(ends[0], ends[1]);
  }

  // The file at `path`, opened for reading.
  static StandardInput FromFile(const std::string& path) {
    const int file = ::open(path.c_str(), O_RDONLY);
    if (file < 0) throw std::runtime_error("cannot open " + path);
    return StandardInput(file, -1);
  }

  StandardInput(const StandardInput&) = delete;
  StandardInput& operator=(const StandardInput&) = delete;
  ~StandardInput() {
    CloseWriteEnd();
    if (saved_ >= 0) {
      ::dup2(saved_, STDIN_FILENO);
      ::close(saved_);
    } else {
      ::close(STDIN_FILENO);
    }
  }

  void Write(std::string_view bytes) {
    if (write_end_ < 0) throw std::logic_error("standard input is no pipe of this test's, or its write end is closed");
    if (::write(write_end_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to pipe failed");
    }
  }
  void CloseWriteEnd() {
    if (write_end_ >= 0) ::close(std::exchange(write_end_, -1));
  }

 private:
  // Moves `descriptor` to standard input, keeping what was there to give back.
  StandardInput(int descriptor, int write_end)
      : saved_(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)), write_end_(write_end) {
    if (descriptor != STDIN_FILENO) {  // it is, when standard input was closed
      ::dup2(descriptor, STDIN_FILENO);
      ::close(descriptor);
    }
  }

  int saved_;
  int write_end_ = -1;
};

}  // namespace testing_support
