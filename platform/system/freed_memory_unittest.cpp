#include "platform/system/freed_memory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>

namespace platform {
namespace {

constexpr std::size_t kSize = 200;  // a short text's buffer, in glibc's thread cache
// glibc keeps its own links to a freed block in its first 16 bytes.
constexpr std::size_t kLinks = 16;

// The bytes from kLinks on of a block of kSize that `give_back` gives back once it has
// been filled, as they are when the allocator hands the block out again: glibc's
// thread cache hands out first the block of a size freed last, which lets the test see
// what was left in it without reading memory that is not its own.
std::string LeftIn(const std::function<void(void*)>& give_back) {
  void* const block = std::malloc(kSize);
  std::memset(block, 'x', kSize);
  give_back(block);
  auto* const again = static_cast<char*>(std::malloc(kSize));
  std::string left = again == block ? std::string(again + kLinks, kSize - kLinks) : "another block";
  std::free(again);
  return left;
}

struct Case {
  const char* name;
  std::function<void(void*)> give_back;
  bool wiped;
};

void PrintTo(const Case& given_back, std::ostream* out) { *out << given_back.name; }

class FreedMemoryWiperTest : public testing::TestWithParam<Case> {};

TEST_P(FreedMemoryWiperTest, LeavesNothingInABlockGivenBackWhileItLives) {
  if (!FreedMemoryWiper::Wipes()) GTEST_SKIP() << "a sanitizer owns the allocator";
  const std::string left = LeftIn(GetParam().give_back);
  ASSERT_NE(left, "another block");
  EXPECT_EQ(left, GetParam().wiped ? std::string(kSize - kLinks, '\0') : std::string(kSize - kLinks, 'x'));
}

INSTANTIATE_TEST_SUITE_P(
    GivenBack, FreedMemoryWiperTest,
    testing::Values(
        Case{"freed", [](void* block) { const FreedMemoryWiper wiper; std::free(block); }, true},
        // Grown beyond its room, the block moves and the old one is freed.
        Case{"moved by realloc",
             [](void* block) {
               const FreedMemoryWiper wiper;
               std::free(std::realloc(block, 64 * kSize));
             },
             true},
        Case{"moved by reallocarray",
             [](void* block) {
               const FreedMemoryWiper wiper;
               std::free(reallocarray(block, 64, kSize));
             },
             true},
        Case{"freed with no wiper", [](void* block) { std::free(block); }, false},
        Case{"freed after the wiper", [](void* block) { { const FreedMemoryWiper wiper; } std::free(block); },
             false}),
    [](const testing::TestParamInfo<Case>& info) {
      std::string name = info.param.name;
      std::replace(name.begin(), name.end(), ' ', '_');
      return name;
    });

}  // namespace
}  // namespace platform
