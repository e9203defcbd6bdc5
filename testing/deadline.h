#pragma once

#include <signal.h>
#include <unistd.h>

namespace testing_support {

// Ends the process with SIGALRM unless destroyed within `seconds`: a test of code
// that must not wait for ever fails instead of hanging.
class Deadline {
 public:
  explicit Deadline(unsigned seconds) : previous_(::signal(SIGALRM, SIG_DFL)) { ::alarm(seconds); }
  Deadline(const Deadline&) = delete;
  Deadline& operator=(const Deadline&) = delete;
  ~Deadline() {
    ::alarm(0);
    ::signal(SIGALRM, previous_);
  }

 private:
  sighandler_t previous_;  // a shell may have left SIGALRM ignored
};

}  // namespace testing_support
