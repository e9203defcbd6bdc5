#include "enciphering/key_file.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/types.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ios>
#include <string>
#include <string_view>
#include <vector>

#include "enciphering/in_out_error.h"
#include "testing/deadline.h"
#include "testing/fifo.h"
#include "testing/key_values.h"
#include "testing/open_descriptor_count.h"
#include "testing/standard_input.h"
#include "testing/temp_folder.h"

namespace enciphering {
namespace {

using testing_support::Deadline;
using testing_support::Fifo;
using testing_support::KeyValuesOf;
using testing_support::StandardInput;
using testing_support::TempFolder;

// Runs `action` and returns the code and message of the EInOutError it raises.
template <typename Action>
std::pair<std::int32_t, std::string> FailureOf(Action action) {
  try {
    action();
  } catch (const EInOutError& error) {
    return {error.ErrorCode(), error.Message()};
  }
  return {0, "no failure"};
}

std::vector<std::int32_t> ReadAll(KeyFile& key_file, int count) {
  std::vector<std::int32_t> values;
  for (int i = 0; i < count; ++i) values.push_back(key_file.ReadValue());
  return values;
}

TEST(KeyFileTest, DecodesLittleEndianSignedValues) {
  TempFolder folder;
  const std::string path = folder.WriteFile("key", {
      0x05, 0x00, 0x00, 0x00,  // 5
      0xFF, 0xFF, 0xFF, 0xFF,  // -1
      0xDC, 0x00, 0x00, 0x00,  // 220
      0x78, 0x56, 0x34, 0x12,  // 0x12345678
      0x00, 0x00, 0x00, 0x80,  // INT32_MIN
      0xFF, 0xFF, 0xFF, 0x7F,  // INT32_MAX
  });
  KeyFile key_file;
  key_file.Open(path);
  EXPECT_EQ(ReadAll(key_file, 6),
            (std::vector<std::int32_t>{5, -1, 220, 0x12345678, INT32_MIN, INT32_MAX}));
  key_file.Close();
}

// Reads `bytes` from a regular key file and from a FIFO whose writer sent them and
// left: both give `values`, in order, and then the end.
void ExpectValuesThenTheEnd(std::string_view bytes, const std::vector<std::int32_t>& values, const std::string& name) {
  TempFolder folder;
  const Fifo fifo((folder.path() / "pipe.key").string());
  fifo.SendAndLeave(bytes);
  const Deadline deadline(20);
  for (const std::string& path : {folder.WriteFile("key", std::vector<std::uint8_t>(bytes.begin(), bytes.end())),
                                  fifo.path()}) {
    SCOPED_TRACE(name + " in " + path);
    KeyFile key_file;
    key_file.Open(path);
    EXPECT_EQ(ReadAll(key_file, static_cast<int>(values.size())), values);
    EXPECT_EQ(FailureOf([&] { key_file.ReadValue(); }),
              std::make_pair(kReadBeyondEndOfFile, std::string("Read beyond end of file")));
    key_file.Close();
  }
}

// One to three trailing bytes are no value: they are the end of the file.
TEST(KeyFileTest, ATrailingPartialValueIsTheEndOfTheFile) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> bytes;
    std::vector<std::int32_t> values;
  };
  const Case cases[] = {
      {"empty file", {}, {}},
      {"three bytes", {1, 2, 3}, {}},
      {"ten bytes", {1, 0, 0, 0, 2, 0, 0, 0, 3, 0}, {1, 2}},
      {"exactly two values", {1, 0, 0, 0, 2, 0, 0, 0}, {1, 2}},
  };
  for (const Case& c : cases) ExpectValuesThenTheEnd(std::string(c.bytes.begin(), c.bytes.end()), c.values, c.name);
}

// A regular key file is read in pieces of kReadAheadBytes; a FIFO four bytes at a
// time. Around the edges of those pieces both give every key value, in order, and
// end where the file ends.
TEST(KeyFileTest, ReadingAheadChangesNoValueAndNoEnd) {
  constexpr std::size_t piece = KeyFile::kReadAheadBytes;
  for (const std::size_t size : {piece - 4, piece - 1, piece, piece + 1, piece + 3, piece + 4, 2 * piece + 2,
                                 3 * piece}) {
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>(i * 131 + i / 251);
    ExpectValuesThenTheEnd(bytes, KeyValuesOf(bytes), std::to_string(size) + " bytes");
  }
}

// Whatever is not a regular file named by the run is shared with others, or is gone
// once read: a run takes from it exactly the four bytes of each key value it uses.
TEST(KeyFileTest, OnlyAFileNamedByTheRunIsReadAhead) {
  TempFolder folder;
  const std::vector<std::int32_t> values = {11, 22, 33};
  {
    const auto input = StandardInput::FromFile(folder.WriteKeyFile("stdin.key", values));  // a regular file, but shared
    for (std::size_t i = 0; i < values.size(); ++i) {
      KeyFile run;  // every run on standard input goes on where the last one stopped
      run.Open("");
      EXPECT_EQ(run.ReadValue(), values[i]);
      run.Close();
      EXPECT_EQ(::lseek(STDIN_FILENO, 0, SEEK_CUR), static_cast<off_t>(4 * (i + 1)));
    }
  }
  {
    const Fifo fifo((folder.path() / "pipe.key").string());
    fifo.SendAndLeave(std::string("\x0B\0\0\0\x16\0\0\0\x21\0\0", 11));
    const Deadline deadline(20);
    KeyFile run;
    run.Open(fifo.path());
    EXPECT_EQ(run.ReadValue(), 11);
    run.Close();
    EXPECT_EQ(fifo.Unread(), std::string("\x16\0\0\0\x21\0\0", 7));
  }
  KeyFile device;  // a device is read like any key file
  device.Open("/dev/zero");
  EXPECT_EQ(ReadAll(device, 3), (std::vector<std::int32_t>{0, 0, 0}));
  device.Close();
}

// Key files of 2 GiB and more open by name and are read to their last values, also
// where off_t is 32 bits unless the build asks for more. The files are sparse: only
// the first value and the last two take room.
TEST(KeyFileTest, KeyFilesOfTwoGibibytesAndMoreReadToTheirLastValues) {
  TempFolder folder;
  for (const std::uintmax_t size : {std::uintmax_t{1} << 31, (std::uintmax_t{1} << 32) + 8}) {
    SCOPED_TRACE(std::to_string(size) + " bytes");
    const std::string path = folder.WriteKeyFile("large.key", {0x12345678});
    std::filesystem::resize_file(path, size);
    {
      std::fstream file(path, std::ios::binary | std::ios::in | std::ios::out);
      const std::vector<std::uint8_t> last = testing_support::KeyFileBytes({-220, INT32_MAX});
      file.seekp(static_cast<std::streamoff>(size - last.size()));
      file.write(reinterpret_cast<const char*>(last.data()), static_cast<std::streamsize>(last.size()));
      ASSERT_TRUE(file.flush()) << "cannot write the end of " << path;
    }
    KeyFile by_name;
    std::int32_t first = 0;
    EXPECT_EQ(FailureOf([&] {
                by_name.Open(path);
                first = by_name.ReadValue();
                by_name.Close();
              }),
              std::make_pair(0, std::string("no failure")));
    EXPECT_EQ(first, 0x12345678);

    // Standard input, placed before the last two values, is read from there.
    const auto input = StandardInput::FromFile(path);
    ASSERT_EQ(static_cast<std::uintmax_t>(::lseek(STDIN_FILENO, static_cast<off_t>(size - 8), SEEK_SET)), size - 8);
    KeyFile at_the_end;
    at_the_end.Open("");
    EXPECT_EQ(ReadAll(at_the_end, 2), (std::vector<std::int32_t>{-220, INT32_MAX}));
    EXPECT_EQ(FailureOf([&] { at_the_end.ReadValue(); }).first, kReadBeyondEndOfFile);
    at_the_end.Close();
  }
}

TEST(KeyFileTest, OpenFailuresCarryTheirCodeAndMessage) {
  TempFolder folder;
  folder.WriteFile("plain-file", {1, 2, 3, 4});
  std::filesystem::create_directory(folder.path() / "a-folder");
  const std::string base = folder.path().string() + "/";
  struct Case {
    const char* name;
    std::string key_name;
    std::int32_t code;
    const char* message;
  };
  const Case cases[] = {
      {"missing file", base + "missing", 2, "File not found"},
      {"missing folder", base + "no-such-folder/key", 3, "Invalid filename"},
      {"a file used as a folder", base + "plain-file/key", 3, "Invalid filename"},
      {"a folder as the key name", base + "a-folder", 5, "File access denied"},
      // A running program cannot be opened for writing, root or not. The program that
      // started this test runs, natively or not; this process's own may not be what
      // the system runs (under an emulator, the emulator is).
      {"a running program", std::filesystem::read_symlink("/proc/" + std::to_string(::getppid()) + "/exe").string(),
       5, "File access denied"},
  };
  for (const Case& c : cases) {
    KeyFile key_file;
    EXPECT_EQ(FailureOf([&] { key_file.Open(c.key_name); }), std::make_pair(c.code, std::string(c.message)))
        << c.name;
  }
}

// Uses up every descriptor the process may have, under a lowered soft limit, for
// the life of this object.
class NoDescriptorsLeft {
 public:
  NoDescriptorsLeft() {
    ::getrlimit(RLIMIT_NOFILE, &saved_);
    rlimit lowered = saved_;
    lowered.rlim_cur = static_cast<rlim_t>(testing_support::OpenDescriptorCount() + 16);
    ::setrlimit(RLIMIT_NOFILE, &lowered);
    for (int descriptor; (descriptor = ::open("/dev/null", O_RDONLY)) >= 0;) held_.push_back(descriptor);
  }
  ~NoDescriptorsLeft() {
    for (const int descriptor : held_) ::close(descriptor);
    ::setrlimit(RLIMIT_NOFILE, &saved_);
  }

 private:
  rlimit saved_{};
  std::vector<int> held_;
};

TEST(KeyFileTest, NoDescriptorsLeftIsTooManyOpenFiles) {
  TempFolder folder;
  const std::string path = folder.WriteKeyFile("key", {1});
  KeyFile key_file;
  // The undefined-behaviour checker needs a free descriptor to check a type it meets
  // for the first time; it meets the failure types here, before they run out.
  FailureOf([&] { key_file.Open(path + ".missing"); });
  NoDescriptorsLeft limit;
  EXPECT_EQ(FailureOf([&] { key_file.Open(path); }), std::make_pair(4, std::string("Too many open files")));
}

TEST(KeyFileTest, AccentedNamesOpenTheirUtf8File) {
  TempFolder folder;
  folder.WriteKeyFile("chiave \u00E8\u00E0\u00F9", {7});
  KeyFile key_file;
  key_file.Open(folder.path().string() + "/chiave \xE8\xE0\xF9");
  EXPECT_EQ(key_file.ReadValue(), 7);
  key_file.Close();
}

TEST(KeyFileTest, AnEmptyNameReadsStandardInputAndLeavesItOpen) {
  auto input = StandardInput::Piped();
  input.Write(std::string("\x05\x00\x00\x00\xFE\xFF\xFF\xFF", 8));
  input.CloseWriteEnd();
  KeyFile key_file;
  key_file.Open("");
  EXPECT_EQ(ReadAll(key_file, 2), (std::vector<std::int32_t>{5, -2}));
  EXPECT_EQ(FailureOf([&] { key_file.ReadValue(); }).first, kReadBeyondEndOfFile);
  key_file.Close();
  EXPECT_GE(::fcntl(STDIN_FILENO, F_GETFD), 0) << "standard input was closed";
}

void ReadFromMissingStandardInput() {
  ::close(STDIN_FILENO);
  platform::ReserveStandardDescriptors();
  KeyFile quiet_run;  // a run that reads nothing succeeds
  quiet_run.Open("");
  quiet_run.Close();
  KeyFile key_file;
  key_file.Open("");
  const auto failure = FailureOf([&] { key_file.ReadValue(); });
  std::exit(failure == std::make_pair(9, std::string("I/O error 9")) ? 0 : 1);
}

TEST(KeyFileTest, MissingStandardInputFailsAtTheFirstRead) {
  EXPECT_EXIT(ReadFromMissingStandardInput(), ::testing::ExitedWithCode(0), "");
}

TEST(KeyFileTest, OtherErrorsShowTheirNumber) {
  for (const int errnum : {EIO, EBUSY, EAGAIN}) {
    const EInOutError error = EInOutError::FromFileError(platform::FileError(errnum, "read"));
    EXPECT_EQ(error.ErrorCode(), errnum);
    EXPECT_EQ(std::string(error.Message()), "I/O error " + std::to_string(errnum));
  }
}

}  // namespace
}  // namespace enciphering
