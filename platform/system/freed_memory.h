#pragma once

namespace platform {

// While it lives, every block of the heap that the process gives back (free, operator
// delete, a realloc that moves or shrinks a block) is overwritten with zeros first,
// whichever library frees it: Qt frees the earlier buffers of a text, its layouts'
// glyph arrays and the data of a selection without overwriting them, and the
// allocator hands a freed block out again only when a block of its size is asked for,
// so a plaintext's copies could outlive it for as long as the program runs. The
// allocator stays the process's own; the program wraps only free, realloc and
// reallocarray, for the whole process, and they wipe only while a wiper lives. A build
// with a sanitizer, whose runtime owns the allocator, wipes nothing more. One at a
// time, made on the main thread.
class FreedMemoryWiper {
 public:
  FreedMemoryWiper() noexcept;
  FreedMemoryWiper(const FreedMemoryWiper&) = delete;
  FreedMemoryWiper& operator=(const FreedMemoryWiper&) = delete;
  ~FreedMemoryWiper();

  // Whether this build wipes: false where a sanitizer owns the allocator.
  static bool Wipes() noexcept;
};

}  // namespace platform
