// Times the processing command (letter C) on texts of 10^2, 10^4 and 10^6 characters
// against its floor, the least that any program doing the same job does: open the
// key file, read the bytes of the key values that the text needs with one read(),
// shift every character of the text into a result, close the file. Each iteration
// times the command and the floor one right after the other, taking turns at going
// first, so that load on a shared machine falls on both alike; the counter
// vs_floor is the command's time over the floor's (the goal: at most 2 at 10^6).

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enciphering/key_file.h"
#include "enciphering/processing_command.h"
#include "enciphering/shift_cipher.h"
#include "platform/system/file.h"
#include "testing/temp_folder.h"

namespace {

using enciphering::FieldSet;
using Field = FieldSet::Field;

constexpr std::int64_t kLongestText = 1'000'000;

// One key file of kLongestText key values for the whole run.
const std::string& KeyFilePath() {
  static const testing_support::TempFolder folder;
  static const std::string path = [] {
    std::vector<std::int32_t> values(kLongestText);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = static_cast<std::int32_t>(i % 221);
    return folder.WriteKeyFile("key", values);
  }();
  return path;
}

// The fields of a window on which the user clicks again and again with the same
// choice, text and key name: reads give those texts, writes only keep the output.
class RepeatedClickFields : public FieldSet {
 public:
  RepeatedClickFields(std::string text, std::string key_name)
      : text_(std::move(text)), key_name_(std::move(key_name)) {}

  std::string Read(Field field) const override {
    switch (field) {
      case Field::Choice: return "C";
      case Field::Input: return text_;
      case Field::Output: return output_;
      case Field::KeyName: return key_name_;
    }
    return "";
  }
  void Write(Field field, std::string_view text) override {
    if (field == Field::Output) output_ = text;
  }

  const std::string& output() const { return output_; }

 private:
  std::string text_;
  std::string key_name_;
  std::string output_;
};

// The floor's buffers, made once, outside its time.
struct FloorBuffers {
  explicit FloorBuffers(std::size_t characters) : keys(4 * characters), result(characters, ' ') {}
  std::vector<std::byte> keys;
  std::string result;
};

// Opens the key file as the command does, reads the key values of `text` in one go,
// enciphers `text` with them into `buffers.result` and closes the file.
void Floor(const std::string& path, const std::string& text, FloorBuffers& buffers) {
  platform::File file = platform::File::OpenExisting(path);
  if (file.Read(buffers.keys) != buffers.keys.size()) std::abort();
  const auto* keys = buffers.keys.data();
  for (std::size_t i = 0; i < text.size(); ++i, keys += 4) {
    const std::int32_t key = enciphering::LittleEndianKeyValue(keys);  // whatever the machine's order
    buffers.result[i] = static_cast<char>(enciphering::EncipherChar(static_cast<unsigned char>(text[i]), key));
  }
  benchmark::DoNotOptimize(buffers.result.data());
  file.Close();
}

template <typename Action>
double SecondsOf(Action action) {
  const auto start = std::chrono::steady_clock::now();
  action();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_ProcessingCommand(benchmark::State& state) {
  const std::int64_t length = state.range(0);
  std::string text(static_cast<std::size_t>(length), ' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char>(32 + i % 220);
  const std::string& path = KeyFilePath();
  RepeatedClickFields fields(text, path);
  FloorBuffers floor_buffers(text.size());

  double command_seconds = 0;
  double floor_seconds = 0;
  bool floor_first = false;
  for (auto _ : state) {
    floor_first = !floor_first;
    if (floor_first) floor_seconds += SecondsOf([&] { Floor(path, text, floor_buffers); });
    const double command = SecondsOf([&] { enciphering::RunProcessingCommand(fields); });
    if (!floor_first) floor_seconds += SecondsOf([&] { Floor(path, text, floor_buffers); });
    benchmark::DoNotOptimize(fields.output().data());
    command_seconds += command;
    state.SetIterationTime(command);
  }
  if (fields.output() != floor_buffers.result) state.SkipWithError("the command and the floor disagree");
  state.counters["floor_us"] = benchmark::Counter(floor_seconds * 1e6, benchmark::Counter::kAvgIterations);
  state.counters["vs_floor"] = command_seconds / floor_seconds;
}

BENCHMARK(BM_ProcessingCommand)->Arg(100)->Arg(10'000)->Arg(kLongestText)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
