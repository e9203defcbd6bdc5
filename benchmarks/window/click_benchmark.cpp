// Times a click on ELABORA in the real main window, made from its stored description
// as the program makes it: from the mouse press on the button until the result is in
// the output box and the window has painted it, which is what the user waits for.
// The choice, text and key name are typed in before each click, untimed.
//
// Each click is followed, untimed, by two more runs to tell where its time went: the
// processing command alone on the same texts held in memory, and its floor, the
// key file opened as the key file opens it, one 4-byte read per character of the
// text, closed. After the usual table it prints for each text length the medians of
// the three, the median of what each click took beyond its command alone (the
// window's part: the edit boxes read and written, the result laid out and painted),
// and the click and the floor as ratios to the goal: one frame (16 ms) for 10,000
// characters, 150 ms for 100,000.
//
// Runs on whatever platform Qt picks; QT_QPA_PLATFORM=offscreen needs no display.

#include <QApplication>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "enciphering/processing_command.h"
#include "platform/system/file.h"
#include "platform/widgets/application.h"
#include "testing/memory_fields.h"
#include "testing/temp_folder.h"
#include "window/form1.h"

namespace {

using enciphering::FieldSet;
using platform::TButton;
using platform::TEdit;

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kLongestText = 100'000;

// The goal for each text length, in milliseconds.
const std::map<std::int64_t, double> kGoalMs = {{10'000, 16.0}, {100'000, 150.0}};

double Ms(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// Counts the paint events of one widget.
class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget& widget) { widget.installEventFilter(this); }
  int count() const { return count_; }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count_;
    return false;
  }

 private:
  int count_ = 0;
};

// What every click needs, made once: the shown main window, a key file of
// kLongestText key values in 0..220 from a fixed seed, and the failures shown.
struct Setup {
  window::TForm1* form = nullptr;
  std::string key_path;
  QStringList failures;
};
Setup setup;

// The floor of a click: the key file opened as the key file opens it, `reads`
// reads of 4 bytes, closed. Its time in milliseconds, or a negative one when the
// file is short.
double ReadFloorMs(const std::string& path, std::size_t reads) {
  const Clock::time_point start = Clock::now();
  platform::File file = platform::File::OpenExisting(path);
  std::array<std::byte, 4> value;
  std::size_t done = 0;
  while (done < reads && file.Read(value) == value.size()) ++done;
  file.Close();
  const Clock::time_point end = Clock::now();
  return done == reads ? Ms(start, end) : -1;
}

// The processing command alone on `text`: its time in milliseconds.
double CommandMs(const std::string& text, const std::string& key_name) {
  testing_support::MemoryFields fields("C", text, "", key_name);  // as the boxes hold them before a click
  const Clock::time_point start = Clock::now();
  enciphering::RunProcessingCommand(fields);
  const Clock::time_point end = Clock::now();
  benchmark::DoNotOptimize(fields.Read(FieldSet::Field::Output));
  return Ms(start, end);
}

// Every click's times, in milliseconds, by text length.
struct Timings {
  std::vector<double> click;
  std::vector<double> command;
  std::vector<double> floor;
  std::vector<double> window;  // click less command
};
std::map<std::int64_t, Timings> timings;

void BM_ClickToResult(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  // Every code of the band in turn, as the processing command's own benchmark uses.
  std::string text(length, ' ');
  for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>(32 + i % 220);

  window::TForm1& form = *setup.form;
  TEdit& choice = form.FindControl<TEdit>("Edit1");
  TEdit& input = form.FindControl<TEdit>("Edit2");
  TEdit& key_name = form.FindControl<TEdit>("Edit4");
  QLineEdit& output = form.FindControl<TEdit>("Edit3").LineEdit();
  QPushButton& elabora = form.FindControl<TButton>("Button1").PushButton();
  const PaintCounter output_paints(output);
  Timings& times = timings[state.range(0)];

  for (auto _ : state) {
    choice.SetText("C");
    input.SetText(text);
    key_name.SetText(setup.key_path);
    QApplication::processEvents();  // the typed-in fields are on the screen
    const int paints_before = output_paints.count();

    const Clock::time_point start = Clock::now();
    QTest::mouseClick(&elabora, Qt::LeftButton);
    QApplication::processEvents();  // the repaint that the click asked for
    const Clock::time_point end = Clock::now();
    const double command = CommandMs(text, setup.key_path);
    const double floor = ReadFloorMs(setup.key_path, length);

    if (!setup.failures.isEmpty()) {
      state.SkipWithError(qPrintable("the click failed: " + setup.failures.join("; ")));
      break;
    }
    if (output.text().size() != static_cast<qsizetype>(length)) {
      state.SkipWithError("the output box does not hold the result");
      break;
    }
    if (output_paints.count() == paints_before) {
      state.SkipWithError("the output box was not repainted");
      break;
    }
    if (floor < 0) {
      state.SkipWithError("the key file is too short for the floor");
      break;
    }
    const double click = Ms(start, end);
    state.SetIterationTime(click / 1e3);
    times.click.push_back(click);
    times.command.push_back(command);
    times.floor.push_back(floor);
    times.window.push_back(click - command);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two seconds of clicks for each length: some ten clicks of the longer text.
BENCHMARK(BM_ClickToResult)
    ->Arg(10'000)
    ->Arg(kLongestText)
    ->UseManualTime()
    ->MinTime(2.0)
    ->Unit(benchmark::kMillisecond);

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t middle = values.size() / 2;
  return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

// The medians of each length, in milliseconds, and the click and the floor as
// ratios to the goal.
void PrintGoals() {
  bool met = true;
  std::printf("\n%10s %6s %8s %8s %8s %8s %6s %10s %10s\n", "characters", "clicks", "click", "command", "floor",
              "window", "goal", "click/goal", "floor/goal");
  for (const auto& [length, times] : timings) {
    if (times.click.empty()) continue;
    const double goal = kGoalMs.at(length);
    const double click = Median(times.click);
    const double floor = Median(times.floor);
    met = met && click < goal;
    std::printf("%10lld %6zu %8.2f %8.2f %8.2f %8.2f %6.0f %10.3f %10.3f%s\n", static_cast<long long>(length),
                times.click.size(), click, Median(times.command), floor, Median(times.window), goal, click / goal,
                floor / goal, click < goal ? "" : "  over the goal");
  }
  std::printf("goal: the median click under its goal: %s\n", met ? "met" : "missed");
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;

  platform::TApplication application(argc, argv);
  application.SetExceptionDisplay([](const QString&, const QString& message) { setup.failures << message; });
  const std::unique_ptr<window::TForm1> loaded =
      platform::LoadForm<window::TForm1>(application, platform::TApplication::ScreenPixelsPerInch(),
                                         [](platform::TControl*) {});  // "<-- Esci" is never pressed
  window::TForm1& form = *loaded;
  form.show();
  if (!QTest::qWaitForWindowExposed(&form)) {
    std::fprintf(stderr, "zentravo_click_benchmark: the window was never shown\n");
    return 1;
  }

  const testing_support::TempFolder folder;
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::int32_t> key_value(0, 220);
  std::vector<std::int32_t> values(kLongestText);
  for (std::int32_t& value : values) value = key_value(random);
  setup = {&form, folder.WriteKeyFile("key", values), {}};

  benchmark::RunSpecifiedBenchmarks();
  PrintGoals();
  benchmark::Shutdown();
  return 0;
}
