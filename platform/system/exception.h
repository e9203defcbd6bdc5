#pragma once

#include <stdexcept>
#include <string>

namespace platform {

// A failure with a message text meant for the user. Raised where a failure is
// detected and shown once, by the application object, where events are dispatched.
class Exception : public std::runtime_error {
 public:
  explicit Exception(const std::string& message) : std::runtime_error(message) {}

  // The text the user reads.
  const char* Message() const noexcept { return what(); }
};

}  // namespace platform
