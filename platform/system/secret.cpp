#include "platform/system/secret.h"

#include <sys/prctl.h>
#include <sys/resource.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace platform {

void MakeProcessPrivate() {
  // Not dumpable: the kernel neither writes a core file (nor hands one to a handler
  // such as systemd-coredump, which ignores the limit below) nor lets a process of
  // the same user attach or read /proc/PID/mem.
  if (::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0) != 0) throw std::system_error(errno, std::generic_category(), "prctl");
  // No core file either should anything make the process dumpable again.
  const rlimit no_core{0, 0};
  if (::setrlimit(RLIMIT_CORE, &no_core) != 0) throw std::system_error(errno, std::generic_category(), "setrlimit");
}

void Wipe(std::span<std::byte> bytes) noexcept { ::explicit_bzero(bytes.data(), bytes.size()); }

void Wipe(std::string& text) noexcept {
  // The buffer is the object's own for a short text, the heap's for a longer one;
  // data() is its start either way.
  Wipe(std::as_writable_bytes(std::span(text.data(), text.capacity())));
  text.clear();
}

}  // namespace platform
