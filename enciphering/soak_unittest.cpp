#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "enciphering/in_out_error.h"
#include "enciphering/processing_command.h"
#include "testing/memory_fields.h"
#include "testing/open_descriptor_count.h"
#include "testing/run_endings.h"
#include "testing/standard_input.h"

namespace enciphering {
namespace {

using testing_support::EveryRunEnding;
using testing_support::OpenDescriptorCount;
using testing_support::RunEnding;
using testing_support::StandardInput;

constexpr int kRunsOfEachEnding = 10'000;

// The result code a run ends with, 0 when it ends well.
std::int32_t EndingOf(const std::string& input, const std::string& key_name) {
  testing_support::MemoryFields fields("C", input, "", key_name);
  try {
    RunProcessingCommand(fields);
    return 0;
  } catch (const EInOutError& error) {
    return error.ErrorCode();
  }
}

// However a run ends, it gives back the descriptor it took: many runs in a row of
// each way to end leave exactly the descriptors that were open before.
TEST(SoakTest, ManyRunsOfEachEndingLeaveTheDescriptorsAsTheyWere) {
  const EveryRunEnding every;
  auto standard_input = StandardInput::Piped();
  standard_input.CloseWriteEnd();  // standard input at its end

  for (const RunEnding& ending : every.endings()) {
    const int before = OpenDescriptorCount();
    int wrong_endings = 0;
    for (int run = 0; run < kRunsOfEachEnding; ++run) {
      if (EndingOf(ending.input, ending.key_name) != ending.code) ++wrong_endings;
    }
    EXPECT_EQ(wrong_endings, 0) << ending.name;
    EXPECT_EQ(OpenDescriptorCount(), before) << ending.name;
  }

  // After all those failures the same key file still opens and serves from its start.
  testing_support::MemoryFields fields("C", "AAA", "", every.key());
  RunProcessingCommand(fields);
  EXPECT_EQ(fields[FieldSet::Field::Output], "BCD");
}

}  // namespace
}  // namespace enciphering
