/*
 * Runs the processing command on four fields held in memory and a key file on disk, and checks
 * both the final texts and the order in which they were written. A fixture gives each test its own
 * temporary folder and a six-value key file, and a logging field set records writes as the command
 * makes them. Most expected outputs are literals. The long-text test instead computes its own with
 * EncipherChar, so it checks how key values are matched to characters rather than the shift
 * itself. Failures are checked through the EInOutError raised and through which fields were
 * already empty by then.
 */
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

  // Stores the text first, then logs it as field=text, so that emptying the choice field appears
  // as "choice=". The log holds its own copy of the text and does not depend on what `text` views.
  // The starting texts given to the constructor are not in it.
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
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new field is left out.
    return "?";
  }

  std::vector<std::string> writes_;
};

class ProcessingCommandTest : public ::testing::Test {
 protected:
  // Must stay declared before key_: members are initialised in declaration order, and key_ is made
  // by writing into this folder.
  TempFolder folder_;
  // With C, the values 5, 200 and 1 turn "Az\xFB" into "Ff ": 65 + 5 is 70, 'F'; 122 + 200 is 322,
  // past 251, so less 220 it is 102, 'f'; 251 + 1 is 252, less 220 is 32, the space.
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
    // The earlier output is there to be lost: the command empties the output field once the key
    // file is open, so even a letter that transforms nothing leaves it empty.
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
  // "output=" comes after "key=" because the key file is opened between them, and before "input="
  // because the input is read only then. The result is written whole, in one last write.
  EXPECT_EQ(fields.writes(),
            (std::vector<std::string>{"choice=", "key=", "output=", "input=", "output=Ff"}));
}

TEST_F(ProcessingCommandTest, EveryRunStartsAtTheFirstKeyValue) {
  for (int run = 0; run < 3; ++run) {
    // Each run opens the key file anew, so the second and third runs must not go on at the fourth
    // value: 'A' is 65, and 70, 265 - 220 = 45 and 66 are "F-B".
    MemoryFields fields("C", "AAA", "", key_);
    RunProcessingCommand(fields);
    EXPECT_EQ(fields[Field::Output], "F-B") << "run " << run;
  }
}

TEST_F(ProcessingCommandTest, KeyNamesAreCutToFiftyCharacters) {
  const std::string folder = folder_.path().string() + "/";
  // The subtraction below is unsigned: a longer folder path would wrap it round to a huge length,
  // and an equal one would leave no file name.
  ASSERT_LT(folder.size(), kMaxKeyNameLength);
  const std::string file_name(kMaxKeyNameLength - folder.size(), 'k');
  folder_.WriteKeyFile(file_name, {1});
  // Folder and file name together make exactly 50 characters, and the ten digits make 60. Only the
  // name cut back to 50 is that of a file that exists.
  MemoryFields fields("C", "A", "", folder + file_name + "0123456789");
  RunProcessingCommand(fields);
  EXPECT_EQ(fields[Field::Output], "B");
}

// Lengths on both sides of the blocks in which key values are taken (4096) and of
// the pieces in which a key file is read (16384 values).
TEST_F(ProcessingCommandTest, AKeyFileServesAsManyCharactersAsItHasValues) {
  // 4096 fills one block exactly, 4097 leaves a second block of one character, and 49153 values
  // need one value beyond three full pieces.
  for (const std::size_t length : {std::size_t{6}, std::size_t{4096}, std::size_t{4097}, std::size_t{16384 * 3 + 1}}) {
    std::vector<std::int32_t> keys(length);
    std::string text(length, ' ');
    std::string enciphered(length, ' ');
    for (std::size_t i = 0; i < length; ++i) {
      // Keys run through 0 to 220 and characters through 32 to 251, with different periods, so a
      // value matched to the wrong character is likely to show in the output.
      keys[i] = static_cast<std::int32_t>(i * 7 % 221);
      text[i] = static_cast<char>(32 + i % 220);
      // Codes above 127 are negative where char is signed, hence the cast to unsigned char before
      // the shift, as the command does it.
      enciphered[i] = static_cast<char>(EncipherChar(static_cast<unsigned char>(text[i]), keys[i]));
    }
    const std::string key = folder_.WriteKeyFile("key-" + std::to_string(length), keys);
    MemoryFields exact("C", text, "", key);
    RunProcessingCommand(exact);
    EXPECT_EQ(exact[Field::Output], enciphered) << length;

    // One character more than there are values. For 4096 the first block is transformed in full
    // and the failure comes only at the second.
    MemoryFields one_too_many("C", text + "g", "earlier output", key);
    try {
      RunProcessingCommand(one_too_many);
      // Unlike FAIL, this does not return, so the field checks below and the remaining lengths
      // still run.
      ADD_FAILURE() << "a key file of " << length << " values served " << length + 1 << " characters";
    } catch (const EInOutError& error) {
      EXPECT_EQ(error.ErrorCode(), kReadBeyondEndOfFile);
    }
    for (const Field field : {Field::Choice, Field::Input, Field::Output, Field::KeyName}) {
      // The output was emptied before the first key value was read, and the result is written only
      // after the last character, so a failure in between leaves it empty.
      EXPECT_EQ(one_too_many[field], "") << "a partial result must not show, " << length;
    }
  }
}

// A key file written byte by byte, as another machine wrote it: 64 little-endian
// values, among them the band's edges, -1, the extremes of 32 bits and values whose
// bytes all differ. The outputs are fixed, so a machine that decodes the bytes in
// its own order, or shifts with other arithmetic, gives other bytes.
TEST_F(ProcessingCommandTest, AWrittenExampleGivesTheSameBytesOnEveryMachine) {
  // Written as raw bytes, not as numbers through WriteKeyFile, so the byte order in the file is
  // fixed here.
  const std::string key = folder_.WriteFile("example.key", {
      0x00, 0x00, 0x00, 0x00, 0xDC, 0x00, 0x00, 0x00, 0xDD, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF,  // 0 220 221 -1
      0x24, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x80, 0xFF, 0xFF, 0xFF, 0x7F, 0x78, 0x56, 0x34, 0x12,  // -220 INT32_MIN INT32_MAX 0x12345678
      0x01, 0x00, 0x00, 0x00, 0x02, 0x00, 0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x05, 0x00, 0x00, 0x00,
      0xDB, 0x00, 0x00, 0x00, 0xDE, 0x00, 0x00, 0x00, 0xB8, 0x01, 0x00, 0x00, 0xB9, 0x01, 0x00, 0x00,  // 219 222 440 441
      0xFE, 0xFF, 0xFF, 0xFF, 0x25, 0xFF, 0xFF, 0xFF, 0x23, 0xFF, 0xFF, 0xFF, 0x48, 0xFE, 0xFF, 0xFF,  // -2 -219 -221 -440
      0x47, 0xFE, 0xFF, 0xFF, 0x88, 0xA9, 0xCB, 0xED, 0x04, 0x03, 0x02, 0x01, 0x01, 0x02, 0x03, 0x04,  // -441 -0x12345678 ...
      0xFF, 0x00, 0xFF, 0x00, 0x00, 0xFF, 0x00, 0xFF, 0x00, 0xFF, 0xFF, 0x7F, 0x01, 0x00, 0x00, 0x80,
      0xFE, 0xFF, 0xFF, 0x7F, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0xFF,
      0x64, 0x00, 0x00, 0x00, 0x96, 0x00, 0x00, 0x00, 0xC8, 0x00, 0x00, 0x00, 0xFA, 0x00, 0x00, 0x00,
      0xFF, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01, 0xFF, 0xFF, 0xFF,
      0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0xFF, 0xE8, 0x03, 0x00, 0x00, 0x18, 0xFC, 0xFF, 0xFF,
      0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xEF, 0xCD, 0xAB, 0x00, 0x11, 0x32, 0x54, 0xFF,
      0x07, 0x00, 0x00, 0x00, 0x0E, 0x00, 0x00, 0x00, 0x15, 0x00, 0x00, 0x00, 0x1C, 0x00, 0x00, 0x00,
      0x23, 0x00, 0x00, 0x00, 0x2A, 0x00, 0x00, 0x00, 0x31, 0x00, 0x00, 0x00, 0x38, 0x00, 0x00, 0x00,
      0x6E, 0x00, 0x00, 0x00, 0x92, 0xFF, 0xFF, 0xFF, 0x6F, 0x00, 0x00, 0x00, 0x91, 0xFF, 0xFF, 0xFF,
      0x55, 0x55, 0x55, 0x55, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0xAA, 0x2A, 0x7F, 0x7F, 0x7F, 0x7F,
  });
  // The length 11 is given because the second part starts with a zero byte, where a plain C string
  // would end.
  const std::string text = "Zentravo: every line, its own shifts! 0123456789 ~{|}" +
                           std::string("\x00\x1F\x20\x7F\x80\xC8\xFA\xFB\xFC\xFE\xFF", 11);
  const std::string enciphered(
      "\x5A\x65\x6F\x73\x96\x61\x75\x0B\x3B\x22\x68\x7B\x64\x74\x55\xFD"
      "\x6A\x8E\x91\xAD\x73\xA8\x91\x99\x96\x20\x93\x78\x6C\x44\x97\x68"
      "\xCD\x20\x60\x91\x44\x44\x55\x32\x32\x32\x40\x4D\x59\x37\x4B\x4A"
      "\x27\x8C\x90\x98\xA0\x2A\x50\x58\xED\x12\x5B\x8B\x74\xA6\xCC\xA2", 64);
  const std::string deciphered(
      "\x5A\x65\x6D\x75\x4E\x3D\x53\xD3\x39\xFA\x62\x71\x66\x70\x9D\x43"
      "\x6E\x44\x4B\x1D\xE5\x98\x41\x4F\x50\x20\x4B\x52\x4C\xFC\x4F\x68"
      "\xE1\xAC\x88\x55\xFE\xFC\x0B\x30\x32\x34\x28\x1D\x13\x37\x25\x28"
      "\xF5\x70\x66\x60\x5A\xB2\xCA\xC4\xED\xEE\x59\x69\x82\x52\x30\x5C", 64);
  // One character per key value: a longer text would fail at the end of the key file, and a
  // shorter one would leave values untried.
  ASSERT_EQ(text.size(), 64u);
  MemoryFields encipher("C", text, "", key);
  RunProcessingCommand(encipher);
  EXPECT_EQ(encipher[Field::Output], enciphered);
  // Deciphers the same text, not the enciphered one, so each direction is checked against its own
  // fixed bytes and not merely as the other's inverse.
  MemoryFields decipher("D", text, "", key);
  RunProcessingCommand(decipher);
  EXPECT_EQ(decipher[Field::Output], deciphered);
}

TEST_F(ProcessingCommandTest, AKeyFileWithNoValuesServesAnEmptyText) {
  // With no characters the block loop never runs, so nothing is read from the key file and its
  // immediate end is no failure.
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
  // The run stops at the open, after two writes. The input is neither read nor emptied, so the
  // user's text survives a mistyped key name.
  EXPECT_EQ(fields.writes(), (std::vector<std::string>{"choice=", "key="}));
}

}  // namespace
}  // namespace enciphering
