// A libFuzzer target for the processing command. Each input is split into a choice,
// a text and the bytes of a key file:
//
//   byte 0             c, the length of the choice, taken modulo 4
//   the next c bytes   the choice field
//   the next 2 bytes   n, the length of the text, little-endian (cut to what is left)
//   the next n bytes   the input field
//   the rest           the key file
//
// Bytes missing at the end count as zeros or as an empty part. The key file is one
// temporary file per process, written anew for every input. Checked beside the
// sanitizers: a run either succeeds with one output character per input character,
// or fails with "Read beyond end of file" exactly when the key file holds fewer key
// values than the text has characters; enciphering with keys 0 to 220 keeps codes of
// the band in the band, and deciphering with the same key file gives them back.

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enciphering/in_out_error.h"
#include "enciphering/processing_command.h"
#include "enciphering/shift_cipher.h"
#include "testing/key_values.h"
#include "testing/memory_fields.h"

namespace {

using enciphering::FieldSet;
using Field = FieldSet::Field;

void Check(bool condition) {
  if (!condition) __builtin_trap();
}

// The key file of this process: created once, rewritten for every input, removed at
// exit. Its name must fit in a key name, which is cut after 50 characters.
class KeyFileOnDisk {
 public:
  KeyFileOnDisk() {
    std::string pattern = (std::filesystem::temp_directory_path() / "zentravo-fuzz-XXXXXX").string();
    if (pattern.size() > enciphering::kMaxKeyNameLength) pattern = "/tmp/zentravo-fuzz-XXXXXX";
    descriptor_ = ::mkstemp(pattern.data());
    if (descriptor_ < 0) std::abort();
    path_ = pattern;
  }
  ~KeyFileOnDisk() {
    ::close(descriptor_);
    ::unlink(path_.c_str());
  }

  const std::string& path() const { return path_; }

  void Write(std::string_view bytes) {
    if (::ftruncate(descriptor_, 0) != 0) std::abort();
    if (::pwrite(descriptor_, bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size())) std::abort();
  }

 private:
  int descriptor_ = -1;
  std::string path_;
};

KeyFileOnDisk& TheKeyFile() {
  static KeyFileOnDisk key_file;  // destroyed at exit, which removes the file
  return key_file;
}

struct Input {
  std::string choice;
  std::string text;
  std::string key_bytes;
};

// Splits `data` as the table at the top of this file shows.
Input Split(std::string_view data) {
  Input input;
  const auto take = [&data](std::size_t count) {
    const std::string_view part = data.substr(0, count);
    data.remove_prefix(part.size());
    return std::string(part);
  };
  const auto byte = [](const std::string& part, std::size_t i) {
    return i < part.size() ? static_cast<unsigned char>(part[i]) : 0u;
  };
  const std::string choice_length = take(1);
  input.choice = take(byte(choice_length, 0) % 4);
  const std::string text_length = take(2);
  input.text = take(byte(text_length, 0) | byte(text_length, 1) << 8);
  input.key_bytes = std::string(data);
  return input;
}

bool InBand(char c) {
  const int code = static_cast<unsigned char>(c);
  return code >= enciphering::kBandLow && code <= enciphering::kBandHigh;
}

// Keys 0 to 220, one band width, are the ones under which deciphering undoes
// enciphering for every code of the band.
bool Restores(std::int32_t key) { return key >= 0 && key <= enciphering::kBandWidth; }

// How a run ended: its output, or the code of the EInOutError it failed with.
struct Outcome {
  bool failed = false;
  std::int32_t code = 0;
  std::string output;
};

// Runs the processing command on `choice` and `text` with this process's key file.
Outcome Run(const std::string& choice, const std::string& text) {
  // The output field starts with an earlier run's result.
  testing_support::MemoryFields fields(choice, text, "earlier output", TheKeyFile().path());
  Outcome outcome;
  try {
    enciphering::RunProcessingCommand(fields);
    Check(fields.AllEmpty({Field::Choice, Field::Input, Field::KeyName}));
    outcome.output = fields.Read(Field::Output);
  } catch (const enciphering::EInOutError& error) {
    Check(fields.AllEmpty({Field::Choice, Field::Input, Field::Output, Field::KeyName}));
    outcome.failed = true;
    outcome.code = error.ErrorCode();
  } catch (...) {
    std::abort();  // nothing else may leave the processing command
  }
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const Input input = Split(std::string_view(reinterpret_cast<const char*>(data), size));
  TheKeyFile().Write(input.key_bytes);

  const char first = input.choice.empty() ? '\0' : input.choice.front();
  const char letter = first >= 'a' && first <= 'z' ? static_cast<char>(first - 32) : first;
  const bool transforms = letter == 'C' || letter == 'D';
  const std::size_t key_values = input.key_bytes.size() / 4;

  const Outcome outcome = Run(input.choice, input.text);
  const bool too_few_keys = transforms && key_values < input.text.size();
  Check(outcome.failed == too_few_keys);
  if (outcome.failed) {
    Check(outcome.code == enciphering::kReadBeyondEndOfFile);
    return 0;
  }
  Check(outcome.output.size() == (transforms ? input.text.size() : 0));

  if (letter == 'C') {
    // Every position with a code of the band and a key of 0 to 220 stays in the band
    // and deciphers back, so a text and keys made only of those come back whole.
    const Outcome back = Run("D", outcome.output);
    Check(!back.failed && back.output.size() == input.text.size());
    const std::vector<std::int32_t> keys = testing_support::KeyValuesOf(input.key_bytes);
    for (std::size_t i = 0; i < input.text.size(); ++i) {
      if (InBand(input.text[i]) && Restores(keys[i])) {
        Check(InBand(outcome.output[i]) && back.output[i] == input.text[i]);
      }
    }
  }
  return 0;
}
