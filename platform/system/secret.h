#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>

namespace platform {

// Keeps the process's memory to itself, from the moment it is called to its end: a
// crash leaves no core file, whatever limit or handler the system has for core files,
// and no other process of the same user may read its memory or trace it. A debugger
// that started the program keeps its hold; attaching to it takes root. Throws
// std::system_error.
void MakeProcessPrivate();

// The one way a secret is overwritten: with zeros, by a call that the compiler keeps
// (a memset of memory that is about to go is dead code to an optimiser).
void Wipe(std::span<std::byte> bytes) noexcept;

// Wipes the whole of `text`'s buffer, beyond its length too, and leaves it empty.
void Wipe(std::string& text) noexcept;

template <typename Value, std::size_t kSize>
void Wipe(std::array<Value, kSize>& values) noexcept {
  Wipe(std::as_writable_bytes(std::span(values)));
}

// Wipes the secret it is given, a text or an array, when it goes out of scope, on
// every way out of it.
template <typename Secret>
class WipeOnExit {
 public:
  explicit WipeOnExit(Secret& secret) : secret_(secret) {}
  WipeOnExit(const WipeOnExit&) = delete;
  WipeOnExit& operator=(const WipeOnExit&) = delete;
  ~WipeOnExit() { Wipe(secret_); }

 private:
  Secret& secret_;
};

}  // namespace platform
