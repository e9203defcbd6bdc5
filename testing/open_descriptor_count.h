#pragma once

#include <filesystem>

namespace testing_support {

// How many descriptors the process has open now.
inline int OpenDescriptorCount() {
  int count = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) ++count;
  return count;
}

}  // namespace testing_support
