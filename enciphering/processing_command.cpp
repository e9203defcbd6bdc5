#include "enciphering/processing_command.h"

#include <algorithm>
#include <array>
#include <span>

#include "enciphering/key_file.h"
#include "enciphering/shift_cipher.h"
#include "platform/system/secret.h"

namespace enciphering {
namespace {

using Field = FieldSet::Field;

// Only a..z: the operation letter is never case-mapped by locale.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

// The key values are taken in blocks, so that the loop over a block's characters
// does nothing else; exactly one key value is still read per character. `transform`
// is a lambda, not a function pointer, so that it is inlined into that loop. The
// result is made in `result`, which is reserved whole, so that no shorter buffer of it
// is freed unwiped; the last block's key values and characters are wiped on the way out.
template <typename Transform>
void TransformText(std::string_view input, KeyFile& key_file, Transform transform, std::string& result) {
  result.reserve(input.size());
  std::array<std::int32_t, 4096> keys;
  std::array<char, keys.size()> block;
  const platform::WipeOnExit wipe_keys(keys);
  const platform::WipeOnExit wipe_block(block);
  for (std::size_t done = 0; done < input.size();) {
    const std::size_t count = std::min(keys.size(), input.size() - done);
    key_file.ReadValues(std::span(keys).first(count));
    for (std::size_t i = 0; i < count; ++i) {
      block[i] = static_cast<char>(transform(static_cast<unsigned char>(input[done + i]), keys[i]));
    }
    result.append(block.data(), count);
    done += count;
  }
}

}  // namespace

void RunProcessingCommand(FieldSet& fields) {
  // The order of these steps decides which fields are already empty when a failure
  // stops the run. Every text taken from the fields, and the result, is wiped on every
  // way out: once in its field, a text is the field's alone.
  std::string choice = fields.Read(Field::Choice);
  const platform::WipeOnExit wipe_choice(choice);
  const char letter = choice.empty() ? '\0' : ToUpperAscii(choice.front());
  fields.Write(Field::Choice, "");

  std::string key_name = fields.Read(Field::KeyName);
  const platform::WipeOnExit wipe_key_name(key_name);
  if (key_name.size() > kMaxKeyNameLength) key_name.resize(kMaxKeyNameLength);  // in place: nothing freed unwiped
  fields.Write(Field::KeyName, "");

  KeyFile key_file;  // closed on destruction if a failure leaves this function
  key_file.Open(key_name);
  fields.Write(Field::Output, "");

  std::string input = fields.Read(Field::Input);
  const platform::WipeOnExit wipe_input(input);
  fields.Write(Field::Input, "");

  std::string result;
  const platform::WipeOnExit wipe_result(result);
  if (letter == 'C') {
    TransformText(input, key_file, [](unsigned char c, std::int32_t k) { return EncipherChar(c, k); }, result);
    fields.Write(Field::Output, result);
  } else if (letter == 'D') {
    TransformText(input, key_file, [](unsigned char c, std::int32_t k) { return DecipherChar(c, k); }, result);
    fields.Write(Field::Output, result);
  }
  key_file.Close();
}

}  // namespace enciphering
