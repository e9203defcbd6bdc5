#include "platform/system/freed_memory.h"

#include <dlfcn.h>
#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <span>

#include "platform/system/secret.h"

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(hwaddress_sanitizer) || __has_feature(thread_sanitizer) || \
    __has_feature(memory_sanitizer)
#define ZENTRAVO_SANITIZED_ALLOCATOR 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_HWADDRESS__) || defined(__SANITIZE_THREAD__)
#define ZENTRAVO_SANITIZED_ALLOCATOR 1
#endif

#ifndef ZENTRAVO_SANITIZED_ALLOCATOR

// glibc's own entries to its allocator. The program's free and realloc below take the
// place of those two names for every library, as an executable's definitions do, and
// hand each block on to the allocator's own: the next definitions after the program's,
// a preloaded allocator's or glibc's, looked up before any library starts. The
// dynamic loader may free a block before that, of glibc's allocator alone.
extern "C" {
void __libc_free(void* block);
void* __libc_realloc(void* block, std::size_t size);
}

namespace {

using Free = void (*)(void*);
using Realloc = void* (*)(void*, std::size_t);
Free next_free = &__libc_free;
Realloc next_realloc = &__libc_realloc;

void FindAllocator(int, char**, char**) {
  if (void* const found = ::dlsym(RTLD_NEXT, "free")) next_free = reinterpret_cast<Free>(found);
  if (void* const found = ::dlsym(RTLD_NEXT, "realloc")) next_realloc = reinterpret_cast<Realloc>(found);
}

// Run by the dynamic loader before every library's own start-up code.
[[gnu::section(".preinit_array"), gnu::used]] void (*find_allocator)(int, char**, char**) = &FindAllocator;

// Relaxed: a thread that frees just as wiping starts may leave that one block as it
// is; nothing of a plaintext is in the process before the window shows.
std::atomic<bool> wiping{false};

void WipeBlock(void* block, std::size_t size) noexcept {
  platform::Wipe(std::span(static_cast<std::byte*>(block), size));
}

}  // namespace

extern "C" void free(void* block) {
  if (block != nullptr && wiping.load(std::memory_order_relaxed)) WipeBlock(block, ::malloc_usable_size(block));
  next_free(block);
}

extern "C" void* realloc(void* block, std::size_t size) {
  if (block == nullptr || !wiping.load(std::memory_order_relaxed)) return next_realloc(block, size);
  if (size == 0) {  // glibc's realloc frees the block and gives back null
    free(block);
    return nullptr;
  }
  const std::size_t room = ::malloc_usable_size(block);
  if (size <= room) {
    // glibc shrinks a block where it lies and frees what it cuts off.
    WipeBlock(static_cast<std::byte*>(block) + size, room - size);
    return next_realloc(block, size);
  }
  // Grown by a move that the program makes itself, since glibc's would free the old
  // block unwiped; glibc grows a block in place only when the memory after it is free.
  void* const moved = std::malloc(size);
  if (moved == nullptr) return nullptr;  // the block stays, as with glibc's realloc
  std::memcpy(moved, block, room);
  free(block);
  return moved;
}

// glibc's own calls its realloc directly, past the program's; libX11 uses it.
extern "C" void* reallocarray(void* block, std::size_t count, std::size_t size) {
  std::size_t bytes = 0;
  if (__builtin_mul_overflow(count, size, &bytes)) {
    errno = ENOMEM;
    return nullptr;
  }
  return realloc(block, bytes);
}

namespace platform {

FreedMemoryWiper::FreedMemoryWiper() noexcept { wiping.store(true, std::memory_order_relaxed); }

FreedMemoryWiper::~FreedMemoryWiper() { wiping.store(false, std::memory_order_relaxed); }

bool FreedMemoryWiper::Wipes() noexcept { return true; }

}  // namespace platform

#else

namespace platform {

FreedMemoryWiper::FreedMemoryWiper() noexcept = default;

FreedMemoryWiper::~FreedMemoryWiper() = default;

bool FreedMemoryWiper::Wipes() noexcept { return false; }

}  // namespace platform

#endif
