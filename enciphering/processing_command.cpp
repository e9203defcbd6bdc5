#include "enciphering/processing_command.h"

#include <algorithm>
#include <array>
#include <span>

#include "enciphering/key_file.h"
#include "enciphering/shift_cipher.h"

namespace enciphering {
namespace {

using Field = FieldSet::Field;

// Only a..z: the operation letter is never case-mapped by locale.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The key values are taken in blocks, so that the loop over a block's characters
// does nothing else; exactly one key value is still read per character. `transform`
// is a lambda, not a function pointer, so that it is inlined into that loop.
template <typename Transform>
std::string TransformText(std::string_view input, KeyFile& key_file, Transform transform) {
  std::string result;
  result.reserve(input.size());
  std::array<std::int32_t, 4096> keys;
  std::array<char, keys.size()> block;
  for (std::size_t done = 0; done < input.size();) {
    const std::size_t count = std::min(keys.size(), input.size() - done);
    key_file.ReadValues(std::span(keys).first(count));
    for (std::size_t i = 0; i < count; ++i) {
      block[i] = static_cast<char>(transform(static_cast<unsigned char>(input[done + i]), keys[i]));
    }
    result.append(block.data(), count);
    done += count;
  }
  return result;
}

}  // namespace

void RunProcessingCommand(FieldSet& fields) {
  // The order of these steps decides which fields are already empty when a failure
  // stops the run.
  const std::string choice = fields.Read(Field::Choice);
  const char letter = choice.empty() ? '\0' : ToUpperAscii(choice.front());
  fields.Write(Field::Choice, "");

  const std::string key_name = fields.Read(Field::KeyName).substr(0, kMaxKeyNameLength);
  fields.Write(Field::KeyName, "");

  KeyFile key_file;  // closed on destruction if a failure leaves this function
  key_file.Open(key_name);
  fields.Write(Field::Output, "");

  const std::string input = fields.Read(Field::Input);
  fields.Write(Field::Input, "");

  if (letter == 'C') {
    fields.Write(Field::Output, TransformText(input, key_file, [](unsigned char c, std::int32_t k) {
                   return EncipherChar(c, k);
                 }));
  } else if (letter == 'D') {
    fields.Write(Field::Output, TransformText(input, key_file, [](unsigned char c, std::int32_t k) {
                   return DecipherChar(c, k);
                 }));
  }
  key_file.Close();
}

}  // namespace enciphering
