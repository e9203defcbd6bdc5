#pragma once

#include <array>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>

#include "enciphering/processing_command.h"

namespace testing_support {

// The processing command's four fields held in memory, as tests, the fuzzer and the
// benchmarks give them to it in place of the window's edit boxes.
class MemoryFields : public enciphering::FieldSet {
 public:
  MemoryFields(std::string choice, std::string input, std::string output, std::string key_name)
      : texts_{std::move(choice), std::move(input), std::move(output), std::move(key_name)} {}

  std::string Read(Field field) const override { return texts_[Index(field)]; }
  void Write(Field field, std::string_view text) override { texts_[Index(field)] = std::string(text); }

  const std::string& operator[](Field field) const { return texts_[Index(field)]; }

  bool AllEmpty(std::initializer_list<Field> fields) const {
    for (const Field field : fields) {
      if (!(*this)[field].empty()) return false;
    }
    return true;
  }

 private:
  static std::size_t Index(Field field) { return static_cast<std::size_t>(field); }

  std::array<std::string, 4> texts_;  // in the order of Field
};

}  // namespace testing_support
