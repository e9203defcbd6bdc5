#include "enciphering/processing_command.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enciphering/in_out_error.h"
#include "enciphering/shift_cipher.h"
#include "testing/memory_fields.h"
#include "testing/temp_folder.h"

namespace enciphering {
namespace {

using Field = FieldSet::Field;
using testing_support::TempFolder;

// Fields in memory that log every write, so that tests see the order of the steps.
class MemoryFields : public testing_support::MemoryFields {
 public:
  using testing_support::MemoryFields::MemoryFields;

  void Write(Field field, std::string_view text) override {
    testing_support::MemoryFields::Write(field, text);
    writes_.push_back(Name(field) + "=" + std::string(text));
  }

  const std::vector<std::string>& writes() const { return writes_; }

 private:
  static std::string Name(Field field) {
    switch (field) {
      case Field::Choice: return "choice";
      case Field::Input: return "input";
      case Field::Output: return "output";
      case Field::KeyName: return "key";
    }
    return "?";
  }

  std::vector<std::string> writes_;
};

class ProcessingCommandTest : public ::testing::Test {
 protected:
  TempFolder folder_;
  const std::string key_ = folder_.WriteKeyFile("key", {5, 200, 1, 0, 220, -1});
};

TEST_F(ProcessingCommandTest, TheLetterDecidesWhatHappens) {
  struct Case {
    const char* name;
    std::string choice;
    std::string input;
    std::string output;
  };
  const Case cases[] = {
      {"C enciphers", "C", "Az\xFB", "Ff " },
      {"lower-case c enciphers", "c", "Az\xFB", "Ff "},
      {"D deciphers", "D", "Ff ", "Az\xFB"},
      {"only the first character counts", "dC", "Ff ", "Az\xFB"},
      {"E transforms nothing", "E", "Az", ""},
      {"a leading space transforms nothing", " C", "Az", ""},
      {"an empty choice transforms nothing", "", "Az", ""},
      {"a..z only are made upper case", "\xE7", "Az", ""},  // ç is not C
      {"an empty input gives an empty output", "C", "", ""},
      {"code 0 is a character like any other", "C", std::string("\0\0", 2), std::string("\x05\xC8", 2)},
  };
  for (const Case& c : cases) {
    MemoryFields fields(c.choice, c.input, "earlier output", key_);
    RunProcessingCommand(fields);
    EXPECT_EQ(fields[Field::Output], c.output) << c.name;
    EXPECT_EQ(fields[Field::Choice], "") << c.name;
    EXPECT_EQ(fields[Field::Input], "") << c.name;
    EXPECT_EQ(fields[Field::KeyName], "") << c.name;
  }
}

TEST_F(ProcessingCommandTest, FieldsAreEmptiedInOrderAndTheOutputWrittenOnce) {
  MemoryFields fields("C", "Az", "earlier output", key_);
  RunProcessingCommand(fields);
  EXPECT_EQ(fields.writes(),
            (std::vector<std::string>{"choice=", "key=", "output=", "input=", "output=Ff"}));
}

TEST_F(ProcessingCommandTest, EveryRunStartsAtTheFirstKeyValue) {
  for (int run = 0; run < 3; ++run) {
    MemoryFields fields("C", "AAA", "", key_);
    RunProcessingCommand(fields);
    EXPECT_EQ(fields[Field::Output], "F-B") << "run " << run;
  }
}

TEST_F(ProcessingCommandTest, KeyNamesAreCutToFiftyCharacters) {
  const std::string folder = folder_.path().string() + "/";
  ASSERT_LT(folder.size(), kMaxKeyNameLength);
  const std::string file_name(kMaxKeyNameLength - folder.size(), 'k');
  folder_.WriteKeyFile(file_name, {1});
  MemoryFields fields("C", "A", "", folder + file_name + "0123456789");
  RunProcessingCommand(fields);
  EXPECT_EQ(fields[Field::Output], "B");
}

// Lengths on both sides of the blocks in which key values are taken (4096) and of
// the pieces in which a key file is read (16384 values).
TEST_F(ProcessingCommandTest, AKeyFileServesAsManyCharactersAsItHasValues) {
  for (const std::size_t length : {std::size_t{6}, std::size_t{4096}, std::size_t{4097}, std::size_t{16384 * 3 + 1}}) {
    std::vector<std::int32_t> keys(length);
    std::string text(length, ' ');
    std::string enciphered(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
      keys[i] = static_cast<std::int32_t>(i * 7 % 221);
      text[i] = static_cast<char>(32 + i % 220);
      enciphered[i] = static_cast<char>(EncipherChar(static_cast<unsigned char>(text[i]), keys[i]));
    }
    const std::string key = folder_.WriteKeyFile("key-" + std::to_string(length), keys);
    MemoryFields exact("C", text, "", key);
    RunProcessingCommand(exact);
    EXPECT_EQ(exact[Field::Output], enciphered) << length;

    MemoryFields one_too_many("C", text + "g", "earlier output", key);
    try {
      RunProcessingCommand(one_too_many);
      ADD_FAILURE() << "a key file of " << length << " values served " << length + 1 << " characters";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), kReadBeyondEndOfFile);
    }
    for (const Field field : {Field::Choice, Field::Input, Field::Output, Field::KeyName}) {
      EXPECT_EQ(one_too_many[field], "") << "a partial result must not show, " << length;
    }
  }
}

TEST_F(ProcessingCommandTest, AKeyFileWithNoValuesServesAnEmptyText) {
  MemoryFields fields("C", "", "earlier output", folder_.WriteKeyFile("empty", {}));
  RunProcessingCommand(fields);
  EXPECT_EQ(fields[Field::Output], "");
}

TEST_F(ProcessingCommandTest, AKeyFileThatCannotOpenLeavesInputAndOutput) {
  MemoryFields fields("C", "secret", "earlier output", folder_.path().string() + "/missing");
  try {
    RunProcessingCommand(fields);
    FAIL() << "a missing key file opened";
  } catch (const EInOutError& error) {
    EXPECT_EQ(std::string(error.Message()), "File not found");
  }
  EXPECT_EQ(fields[Field::Choice], "");
  EXPECT_EQ(fields[Field::KeyName], "");
  EXPECT_EQ(fields[Field::Input], "secret");
  EXPECT_EQ(fields[Field::Output], "earlier output");
  EXPECT_EQ(fields.writes(), (std::vector<std::string>{"choice=", "key="}));
}

}  // namespace
}  // namespace enciphering
