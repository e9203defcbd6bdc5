#include "enciphering/processing_command.h"

#include "enciphering/key_file.h"
#include "enciphering/shift_cipher.h"

namespace enciphering {
namespace {

using Field = FieldSet::Field;

// Only a..z: the operation letter is never case-mapped by locale.
char ToUpperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 32) : c; }

template <typename Transform>
std::string TransformText(const std::string& input, KeyFile& key_file, Transform transform) {
  std::string result;
  result.reserve(input.size());
  for (const char c : input) {
    const std::int32_t key = key_file.ReadValue();
    result += static_cast<char>(transform(static_cast<unsigned char>(c), key));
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
    fields.Write(Field::Output, TransformText(input, key_file, EncipherChar));
  } else if (letter == 'D') {
    fields.Write(Field::Output, TransformText(input, key_file, DecipherChar));
  }
  key_file.Close();
}

}  // namespace enciphering
