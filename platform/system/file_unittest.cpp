/*
 * Checks how File opens, reads and closes against real files, pipes and FIFOs in temporary
 * folders. The tests read through a four-byte buffer, so a longer input takes several calls, and a
 * count of 0 marks the end. Failures are told by FileError, from its errno and from which part of
 * the path was missing. Where data arrives late, a second thread writes while the test's own
 * thread reads, and it is joined before the test ends.
 */
#include "platform/system/file.h"

#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <stdexcept>
#include <string_view>
#include <thread>
#include <utility>

#include "testing/deadline.h"
#include "testing/fifo.h"
#include "testing/open_descriptor_count.h"
#include "testing/standard_input.h"
#include "testing/temp_folder.h"

namespace platform {
namespace {

using testing_support::Deadline;
using testing_support::Fifo;
using testing_support::TempFolder;

// Takes a literal of exactly four characters: the array's fifth element is the terminating null,
// which the loop leaves out.
std::array<std::byte, 4> Bytes(const char (&text)[5]) {
  std::array<std::byte, 4> bytes;
  for (int i = 0; i < 4; ++i) bytes[i] = std::byte(text[i]);
  return bytes;
}

TEST(FileTest, OpenReadsAndNeverChangesTheFile) {
  TempFolder folder;
  const std::string path = folder.WriteFile("key", {'a', 'b', 'c', 'd', 'e'});
  {
    File file = File::OpenExisting(path);
    std::array<std::byte, 4> buffer;
    // Five bytes through a buffer of four: 4, then 1, then 0 at the end.
    EXPECT_EQ(file.Read(buffer), 4u);
    EXPECT_EQ(buffer, Bytes("abcd"));
    EXPECT_EQ(file.Read(buffer), 1u);
    EXPECT_EQ(file.Read(buffer), 0u);
    file.Close();
    EXPECT_FALSE(file.is_open());
  }
  EXPECT_EQ(std::filesystem::file_size(path), 5u);
}

TEST(FileTest, OpenNeverCreatesAFile) {
  TempFolder folder;
  const auto path = folder.path() / "missing";
  try {
    File::OpenExisting(path.string());
    // FAIL returns from the test, so the checks below the try run only after the expected
    // exception.
    FAIL() << "opened a missing file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.errnum(), ENOENT);
    EXPECT_EQ(error.missing(), FileError::Missing::File);
  }
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(FileTest, TellsAMissingFolderFromAMissingFile) {
  TempFolder folder;
  try {
    File::OpenExisting((folder.path() / "no-such-folder" / "key").string());
    FAIL() << "opened a file in a missing folder";
  } catch (const FileError& error) {
    // The errno is ENOENT here as for a missing file; only missing() tells the two apart.
    EXPECT_EQ(error.errnum(), ENOENT);
    EXPECT_EQ(error.missing(), FileError::Missing::Folder);
  }
}

TEST(FileTest, DestructionClosesTheDescriptor) {
  TempFolder folder;
  const std::string path = folder.WriteFile("key", {1, 2, 3, 4});
  const int before = testing_support::OpenDescriptorCount();
  {
    File file = File::OpenExisting(path);
    File moved = std::move(file);
    // Two File objects but one descriptor: the move hands it over, and a copy of it would make the
    // count before + 2.
    EXPECT_EQ(testing_support::OpenDescriptorCount(), before + 1);
  }
  EXPECT_EQ(testing_support::OpenDescriptorCount(), before);
}

// A writer that sends a key value in two pieces must not look like the end.
TEST(FileTest, ReadWaitsForTheRestOfAPipe) {
  auto pipe = testing_support::StandardInput::Piped();
  std::thread writer([&pipe] {
    pipe.Write("ab");
    // The pause gives the reader time to find the pipe empty after "ab", where a single read(2)
    // would return 2; Read must still give 4.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    pipe.Write("cd");
    pipe.CloseWriteEnd();
  });
  File input = File::StandardInput();
  std::array<std::byte, 4> buffer;
  EXPECT_EQ(input.Read(buffer), 4u);
  EXPECT_EQ(buffer, Bytes("abcd"));
  EXPECT_EQ(input.Read(buffer), 0u);
  writer.join();
  input.Close();
  // F_GETFD gives -1 for a closed descriptor, so this shows that Close left descriptor 0 open.
  EXPECT_GE(::fcntl(STDIN_FILENO, F_GETFD), 0) << "standard input was closed";
}

// The descriptor that File opens for writing counts as a writer of a FIFO; reading
// through it would wait for ever once the real writers have gone.
TEST(FileTest, AFifoEndsWhenItsWritersHaveGone) {
  TempFolder folder;
  Fifo fifo((folder.path() / "pipe.key").string());
  fifo.SendAndLeave("abcdef");
  const Deadline deadline(20);
  File file = File::OpenExisting(fifo.path());
  std::array<std::byte, 4> buffer;
  EXPECT_EQ(file.Read(buffer), 4u);
  EXPECT_EQ(buffer, Bytes("abcd"));
  EXPECT_EQ(file.Read(buffer), 2u);
  EXPECT_EQ(file.Read(buffer), 0u);
  file.Close();

  // Nobody writing at all: the end at once.
  File unwritten = File::OpenExisting(fifo.path());
  EXPECT_EQ(unwritten.Read(buffer), 0u);
}

// A writer that is still there is waited for, a key value sent in two pieces too;
// its close is the end.
TEST(FileTest, AFifoWaitsForAWriterThatIsStillThere) {
  TempFolder folder;
  Fifo fifo((folder.path() / "pipe.key").string());
  // Opened before the thread starts, so that the FIFO has a writer when File opens it; with none,
  // the first Read would give 0 at once.
  const int writer_end = fifo.OpenWriter();
  std::thread writer([writer_end] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!::write(writer_end, "ab", 2);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    (void)!::write(writer_end, "cd", 2);
    ::close(writer_end);
  });
  const Deadline deadline(20);
  File file = File::OpenExisting(fifo.path());
  std::array<std::byte, 4> buffer;
  EXPECT_EQ(file.Read(buffer), 4u);
  EXPECT_EQ(buffer, Bytes("abcd"));
  EXPECT_EQ(file.Read(buffer), 0u);
  writer.join();
}

// Ends the process on every path: status 0 is success, 1 a wrong descriptor or a read that worked,
// 2 an errno other than EBADF.
void CheckStandardDescriptorsAreReserved() {
  ::close(STDIN_FILENO);
  // Must come before any file is opened: open takes the lowest free number, which is now 0, so a
  // key file would become standard input.
  ReserveStandardDescriptors();
  TempFolder folder;
  File file = File::OpenExisting(folder.WriteFile("key", {1, 2, 3, 4}));
  if (file.descriptor() <= STDERR_FILENO) {
    std::fprintf(stderr, "a key file took descriptor %d\n", file.descriptor());
    std::exit(1);
  }
  std::array<std::byte, 4> buffer;
  try {
    File::StandardInput().Read(buffer);
    std::fprintf(stderr, "read from a missing standard input\n");
    std::exit(1);
  } catch (const FileError& error) {
    std::exit(error.errnum() == EBADF ? 0 : 2);
  }
}

TEST(FileTest, StandardInputThatIsNotThereIsReservedAndFailsToRead) {
  // The check runs in a child process, so closing descriptor 0 and exiting leave the test runner
  // as it was.
  EXPECT_EXIT(CheckStandardDescriptorsAreReserved(), ::testing::ExitedWithCode(0), "");
}

}  // namespace
}  // namespace platform
