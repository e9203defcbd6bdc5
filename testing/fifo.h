#pragma once

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace testing_support {

// A FIFO at `path`, held open by a reader of the test's own that reads only when
// told to, so that writers can send and leave before the code under test opens it:
// what they sent waits in the pipe, and once they have gone the pipe has no writer.
// Its capacity is raised to hold a few large key files.
class Fifo {
 public:
  static constexpr int kCapacity = 1 << 20;

  explicit Fifo(std::string path) : path_(std::move(path)) {
    if (::mkfifo(path_.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    holder_ = ::open(path_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);  // does not wait for a writer
    if (holder_ < 0) throw std::runtime_error("cannot open the FIFO");
    ::fcntl(holder_, F_SETPIPE_SZ, kCapacity);
  }
  Fifo(const Fifo&) = delete;
  Fifo& operator=(const Fifo&) = delete;
  ~Fifo() { ::close(holder_); }

  const std::string& path() const { return path_; }

  // A writer that opens the FIFO, sends `bytes` and goes. The pipe must hold them
  // all, since nobody reads them yet.
  void SendAndLeave(std::string_view bytes) const {
    if (::fcntl(holder_, F_GETPIPE_SZ) < static_cast<int>(bytes.size())) {
      throw std::runtime_error("the FIFO cannot hold " + std::to_string(bytes.size()) + " bytes");
    }
    const int writer = OpenWriter();
    const bool sent = ::write(writer, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    ::close(writer);
    if (!sent) throw std::runtime_error("write to the FIFO failed");
  }

  // A writer's descriptor, for a test that sends and closes it itself.
  int OpenWriter() const {
    const int writer = ::open(path_.c_str(), O_WRONLY | O_CLOEXEC);  // the holder is a reader: no wait
    if (writer < 0) throw std::runtime_error("cannot open the FIFO for writing");
    return writer;
  }

  // What is left in the pipe, read through the holder.
  std::string Unread() const {
    std::string left;
    char buffer[4096];
    for (ssize_t got; (got = ::read(holder_, buffer, sizeof buffer)) > 0;) left.append(buffer, static_cast<std::size_t>(got));
    return left;
  }

 private:
  std::string path_;
  int holder_ = -1;
};

}  // namespace testing_support
