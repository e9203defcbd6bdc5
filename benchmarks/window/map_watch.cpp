// Starts a program under an X server and tells how long it took to map its window.
//
//   zentravo_map_watch SETTLE_MS PROGRAM [ARGUMENT...]
//
// Before the program starts, the watcher asks the X server for the structure events
// of the root window's children, so it hears the MapNotify of every top-level window
// as the server maps it, with no polling. The time runs from just before the program
// is spawned to the first MapNotify of a top-level window whose _NET_WM_PID is the
// program's. At that moment it reads the processor time that the program's threads
// have had (from /proc/PID/task/*/schedstat, in nanoseconds, so that a start-up that
// waited for a busy processor can be told from one that worked longer) and its peak
// resident memory (VmHWM); it reads the peak again after SETTLE_MS milliseconds of
// the window being shown, ends the program with SIGTERM and prints one line:
//
//   MAP_MS CPU_MS PEAK_KIB_AT_MAP PEAK_KIB_SETTLED
//
// It fails, with status 1 and a message, if the program ends or maps nothing within
// 30 seconds.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

[[noreturn]] void Fail(const std::string& message) {
  std::fprintf(stderr, "zentravo_map_watch: %s\n", message.c_str());
  std::exit(1);
}

template <typename Reply>
using ReplyPtr = std::unique_ptr<Reply, decltype(&std::free)>;

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
  ReplyPtr<xcb_intern_atom_reply_t> reply(
      xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, std::strlen(name), name), nullptr), &std::free);
  if (!reply) Fail(std::string("cannot intern the atom ") + name);
  return reply->atom;
}

// The _NET_WM_PID of `window`, if it has one.
std::optional<std::uint32_t> WindowPid(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t net_wm_pid) {
  ReplyPtr<xcb_get_property_reply_t> reply(
      xcb_get_property_reply(connection,
                             xcb_get_property(connection, 0, window, net_wm_pid, XCB_ATOM_CARDINAL, 0, 1), nullptr),
      &std::free);
  if (!reply || reply->format != 32 || xcb_get_property_value_length(reply.get()) != 4) return std::nullopt;
  return *static_cast<const std::uint32_t*>(xcb_get_property_value(reply.get()));
}

// The processor time that the threads of the process have had so far, in ms.
double CpuMs(pid_t pid) {
  double total_ns = 0;
  const std::filesystem::path tasks = "/proc/" + std::to_string(pid) + "/task";
  for (const auto& task : std::filesystem::directory_iterator(tasks)) {
    std::ifstream schedstat(task.path() / "schedstat");
    double run_ns = 0;
    if (schedstat >> run_ns) total_ns += run_ns;
  }
  return total_ns / 1e6;
}

// The process's peak resident set so far, in KiB.
long PeakKib(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::strtol(line.c_str() + 6, nullptr, 10);
  }
  Fail("no VmHWM for process " + std::to_string(pid));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) Fail("usage: zentravo_map_watch SETTLE_MS PROGRAM [ARGUMENT...]");
  const auto settle = std::chrono::milliseconds(std::strtol(argv[1], nullptr, 10));

  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  if (xcb_connection_has_error(connection)) Fail("cannot open the display");
  const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
  const xcb_atom_t net_wm_pid = InternAtom(connection, "_NET_WM_PID");
  const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
  // Checked, so that the server has taken the mask before the program starts.
  if (std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> error(
          xcb_request_check(connection, xcb_change_window_attributes_checked(connection, root, XCB_CW_EVENT_MASK, &mask)),
          &std::free);
      error) {
    Fail("cannot watch the root window");
  }

  // The program's output goes nowhere, so that no terminal slows one program more
  // than another.
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

  const Clock::time_point start = Clock::now();
  pid_t pid;
  if (posix_spawn(&pid, argv[2], &actions, nullptr, argv + 2, environ) != 0) Fail(std::string("cannot start ") + argv[2]);
  posix_spawn_file_actions_destroy(&actions);

  const Clock::time_point give_up = start + std::chrono::seconds(30);
  std::optional<Clock::time_point> mapped;
  pollfd connection_fd{xcb_get_file_descriptor(connection), POLLIN, 0};
  while (!mapped) {
    while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
      const Clock::time_point now = Clock::now();
      std::unique_ptr<xcb_generic_event_t, decltype(&std::free)> owned(event, &std::free);
      if ((event->response_type & 0x7F) != XCB_MAP_NOTIFY) continue;
      const auto* map = reinterpret_cast<const xcb_map_notify_event_t*>(event);
      if (map->event != root || map->override_redirect) continue;
      if (WindowPid(connection, map->window, net_wm_pid) == static_cast<std::uint32_t>(pid)) {
        mapped = now;
        break;
      }
    }
    if (mapped) break;
    if (xcb_connection_has_error(connection)) Fail("the display connection broke");
    int status;
    if (waitpid(pid, &status, WNOHANG) == pid) Fail(std::string(argv[2]) + " ended before mapping a window");
    if (Clock::now() > give_up) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      Fail(std::string(argv[2]) + " mapped no window in 30 seconds");
    }
    poll(&connection_fd, 1, 100);
  }

  const double cpu_ms = CpuMs(pid);
  const long peak_at_map = PeakKib(pid);
  std::this_thread::sleep_for(settle);
  const long peak_settled = PeakKib(pid);
  kill(pid, SIGTERM);
  int status;
  waitpid(pid, &status, 0);
  xcb_disconnect(connection);

  const double map_ms = std::chrono::duration<double, std::milli>(*mapped - start).count();
  std::printf("%.2f %.2f %ld %ld\n", map_ms, cpu_ms, peak_at_map, peak_settled);
  return 0;
}
