#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "enciphering/in_out_error.h"
#include "enciphering/processing_command.h"
#include "testing/memory_fields.h"
#include "testing/open_descriptor_count.h"
#include "testing/standard_input.h"
#include "testing/temp_folder.h"

namespace enciphering {
namespace {

using testing_support::OpenDescriptorCount;
using testing_support::StandardInput;
using testing_support::TempFolder;

constexpr int kRunsOfEachEnding = 10'000;
constexpr std::int32_t kSucceeded = 0;

// The result code a run ends with, kSucceeded when it ends well.
std::int32_t EndingOf(const std::string& input, const std::string& key_name) {
  testing_support::MemoryFields fields("C", input, "", key_name);
  try {
    RunProcessingCommand(fields);
    return kSucceeded;
  } catch (const EInOutError& error) {
    return error.ErrorCode();
  }
}

// However a run ends, it gives back the descriptor it took: many runs in a row of
// each way to end leave exactly the descriptors that were open before.
TEST(SoakTest, ManyRunsOfEachEndingLeaveTheDescriptorsAsTheyWere) {
  TempFolder folder;
  const std::string base = folder.path().string() + "/";
  const std::string key = folder.WriteKeyFile("key", {1, 2, 3});
  std::filesystem::create_directory(folder.path() / "a-folder");
  auto standard_input = StandardInput::Piped();
  standard_input.CloseWriteEnd();  // standard input at its end

  struct Ending {
    const char* name;
    std::string input;
    std::string key_name;
    std::int32_t code;
  };
  const Ending endings[] = {
      {"success", "abc", key, kSucceeded},
      {"missing file", "abc", base + "missing", 2},
      {"missing folder", "abc", base + "no-such-folder/key", 3},
      {"a folder as the key name", "abc", base + "a-folder", 5},
      {"too short a key file", "abcd", key, kReadBeyondEndOfFile},
      {"standard input at its end", "abc", "", kReadBeyondEndOfFile},
  };
  for (const Ending& ending : endings) {
    const int before = OpenDescriptorCount();
    int wrong_endings = 0;
    for (int run = 0; run < kRunsOfEachEnding; ++run) {
      if (EndingOf(ending.input, ending.key_name) != ending.code) ++wrong_endings;
    }
    EXPECT_EQ(wrong_endings, 0) << ending.name;
    EXPECT_EQ(OpenDescriptorCount(), before) << ending.name;
  }

  // After all those failures the same key file still opens and serves from its start.
  testing_support::MemoryFields fields("C", "AAA", "", key);
  RunProcessingCommand(fields);
  EXPECT_EQ(fields[FieldSet::Field::Output], "BCD");
}

}  // namespace
}  // namespace enciphering
