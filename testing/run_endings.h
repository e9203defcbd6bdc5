#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "enciphering/in_out_error.h"
#include "testing/temp_folder.h"

namespace testing_support {

// One way a run of the processing command, letter C, can end.
struct RunEnding {
  const char* name;
  std::string input;
  std::string key_name;
  std::int32_t code;    // the failure's code; 0 for success
  const char* message;  // the failure's message; nullptr for success
};

// Every way a run can end, with the key file and folders they need, made in a
// temporary folder of their own. The last ending reads standard input, which the
// test must have put at its end.
class EveryRunEnding {
 public:
  EveryRunEnding() : key_(folder_.WriteKeyFile("key", {1, 2, 3})) {
    std::filesystem::create_directory(folder_.path() / "a-folder");
    const std::string base = folder_.path().string() + "/";
    endings_ = {
        {"success", "abc", key_, 0, nullptr},
        {"missing file", "abc", base + "missing", 2, "File not found"},
        {"missing folder", "abc", base + "no-such-folder/key", 3, "Invalid filename"},
        {"a folder as the key name", "abc", base + "a-folder", 5, "File access denied"},
        {"too short a key file", "abcd", key_, enciphering::kReadBeyondEndOfFile, "Read beyond end of file"},
        {"standard input at its end", "abc", "", enciphering::kReadBeyondEndOfFile, "Read beyond end of file"},
    };
  }

  // The key file of the ending that succeeds: the key values 1, 2 and 3.
  const std::string& key() const { return key_; }
  const std::vector<RunEnding>& endings() const { return endings_; }

 private:
  TempFolder folder_;
  std::string key_;
  std::vector<RunEnding> endings_;
};

}  // namespace testing_support
