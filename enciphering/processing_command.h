#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace enciphering {

// The four text fields that the processing command reads and writes. Each holds a
// text of 8-bit codes that is read whole and replaced whole. The main window
// supplies them; tests supply them in memory.
class FieldSet {
 public:
  enum class Field { Choice, Input, Output, KeyName };

  virtual ~FieldSet() = default;
  virtual std::string Read(Field field) const = 0;
  virtual void Write(Field field, std::string_view text) = 0;
};

// Key names longer than this are cut, not refused.
inline constexpr std::size_t kMaxKeyNameLength = 50;

// Enciphers (operation letter C) or deciphers (D) the input field with one key value
// of the named key file per character, from its first key value on, and puts the
// result into the output field. Empties the choice, key name and input fields on the
// way. Any other letter transforms nothing, although the key file is still opened.
// Throws EInOutError; the key file is closed on every way out.
void RunProcessingCommand(FieldSet& fields);

}  // namespace enciphering
