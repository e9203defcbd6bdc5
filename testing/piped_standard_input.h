#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <stdexcept>
#include <string_view>
#include <utility>

namespace testing_support {

// Puts a pipe in the place of standard input for the life of this object, and then
// gives back what was there, even when the test runs without a standard input.
class PipedStandardInput {
 public:
  PipedStandardInput() : saved_(::fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 3)) {
    int ends[2];
    if (::pipe(ends) != 0) throw std::runtime_error("pipe failed");
    if (ends[0] != STDIN_FILENO) {  // it is, when standard input was closed
      ::dup2(ends[0], STDIN_FILENO);
      ::close(ends[0]);
    }
    write_end_ = ends[1];
  }
  ~PipedStandardInput() {
    CloseWriteEnd();
    if (saved_ >= 0) {
      ::dup2(saved_, STDIN_FILENO);
      ::close(saved_);
    } else {
      ::close(STDIN_FILENO);
    }
  }

  void Write(std::string_view bytes) {
    if (::write(write_end_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
      throw std::runtime_error("write to pipe failed");
    }
  }
  void CloseWriteEnd() {
    if (write_end_ >= 0) ::close(std::exchange(write_end_, -1));
  }

 private:
  int saved_;
  int write_end_ = -1;
};

}  // namespace testing_support
