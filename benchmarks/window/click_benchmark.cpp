// Times a click on ELABORA in the real main window, made from its stored description
// as the program makes it, beside the same click on a bare Qt window: from the mouse
// press on the button until the result is in the output box and the window has
// painted it, which is what the user waits for. The choice, text and key name are
// typed in before each click, untimed.
//
// The bare window has what a click needs and nothing of ours: a QLineEdit for the
// input, one for the output and a QPushButton, with the real window's geometry,
// fonts and colours, and no validator. Its click takes the input text, empties the
// input box, shifts every character with key values already in memory and shows the
// result: the same characters as the real window's result, which is checked.
//
// Each iteration clicks both windows, taking turns which goes first, so that load on
// a shared machine falls on both alike, and then times, untimed by the click, the
// processing command alone on the same texts held in memory. After the usual table
// it prints for each text length the medians of the click, the bare click, their
// ratio (the goal: at most 1.25), the same in processor time of the thread, which
// load on the machine stretches less, the page faults of each click, and the
// command alone.
//
// The real window's click overwrites every block it frees, as the program's does
// while its window is shown (platform/system/freed_memory.h); the bare window's, as a
// plain Qt program's, leaves them as they are.
//
// `benchmarks/run.sh click` runs it on Qt's offscreen platform in a session of its
// own, as the window tests run; started by hand, it runs on whatever platform Qt picks.

#include <sys/resource.h>
#include <time.h>

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QWidget>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "enciphering/processing_command.h"
#include "enciphering/shift_cipher.h"
#include "platform/system/code_page.h"
#include "platform/system/freed_memory.h"
#include "platform/widgets/application.h"
#include "platform/widgets/text.h"
#include "testing/memory_fields.h"
#include "testing/paint_counter.h"
#include "testing/temp_folder.h"
#include "window/form1.h"

namespace {

using enciphering::FieldSet;
using platform::TButton;
using platform::TEdit;
using testing_support::PaintCounter;

using Clock = std::chrono::steady_clock;

constexpr std::int64_t kLongestText = 100'000;
constexpr double kGoal = 1.25;

double Ms(Clock::time_point start, Clock::time_point end) {
  return std::chrono::duration<double, std::milli>(end - start).count();
}

// The bare window: the real window's input box, output box and ELABORA button, as
// plain Qt widgets.
class BareWindow : public QWidget {
 public:
  BareWindow(const window::TForm1& form, const std::vector<std::int32_t>& keys) : keys_(keys) {
    setWindowTitle(QStringLiteral("Bare window"));
    setPalette(form.palette());
    setAutoFillBackground(true);
    resize(form.size());
    Copy(form.FindControl<TEdit>("Edit2").LineEdit(), input_);
    Copy(form.FindControl<TEdit>("Edit3").LineEdit(), output_);
    Copy(form.FindControl<TButton>("Button1").PushButton(), button_);
    input_.setMaxLength(INT_MAX);
    output_.setMaxLength(INT_MAX);
    button_.setText(QStringLiteral("ELABORA"));
    for (int code = 0; code < 256; ++code) {
      shown_[code] = QChar(static_cast<char16_t>(platform::code_page::ToUnicode(static_cast<unsigned char>(code))));
    }
    connect(&button_, &QPushButton::clicked, this, [this] {
      // The text holds only codes whose character is the code itself (Latin-1).
      const QByteArray codes = input_.text().toLatin1();
      input_.setText(QString());
      QString result(codes.size(), Qt::Uninitialized);
      for (qsizetype i = 0; i < codes.size(); ++i) {
        result[i] = shown_[enciphering::EncipherChar(static_cast<unsigned char>(codes[i]), keys_[i])];
      }
      output_.setText(result);
    });
  }

  QLineEdit& input() { return input_; }
  QLineEdit& output() { return output_; }
  QPushButton& button() { return button_; }

 private:
  static void Copy(const QWidget& from, QWidget& to) {
    to.setGeometry(from.geometry());
    to.setFont(from.font());
    to.setPalette(from.palette());
  }

  const std::vector<std::int32_t>& keys_;
  std::array<QChar, 256> shown_;
  QLineEdit input_{this};
  QLineEdit output_{this};
  QPushButton button_{this};
};

// What every click needs, made once: the shown main window and bare window, a key
// file of kLongestText key values in 0..220 from a fixed seed, and the failures shown.
struct Setup {
  window::TForm1* form = nullptr;
  BareWindow* bare = nullptr;
  std::string key_path;
  QStringList failures;
};
Setup setup;

// The processing command alone on `text`: its time in milliseconds.
double CommandMs(const std::string& text, const std::string& key_name) {
  testing_support::MemoryFields fields("C", text, "", key_name);  // as the boxes hold them before a click
  const Clock::time_point start = Clock::now();
  enciphering::RunProcessingCommand(fields);
  const Clock::time_point end = Clock::now();
  benchmark::DoNotOptimize(fields.Read(FieldSet::Field::Output));
  return Ms(start, end);
}

// The processor time this thread has had, in milliseconds: what a click costs
// without the time it waited for a processor that others on the machine held.
double ThreadCpuMs() {
  timespec now{};
  ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

// The page faults this thread has taken so far: memory that the system had to map
// anew, at a cost on this machine well above that of the instructions around it.
double ThreadPageFaults() {
  rusage usage{};
  ::getrusage(RUSAGE_THREAD, &usage);
  return static_cast<double>(usage.ru_minflt + usage.ru_majflt);
}

struct ClickTime {
  double wall_ms = -1;  // negative when the output box was not painted
  double cpu_ms = 0;
  double page_faults = 0;
};

// A click on `button` until `output`, which it fills, has painted the result.
ClickTime Click(QPushButton& button, const PaintCounter& output_paints) {
  QApplication::processEvents();  // the typed-in fields are on the screen
  const int paints_before = output_paints.count();
  const double faults_start = ThreadPageFaults();
  const double cpu_start = ThreadCpuMs();
  const Clock::time_point start = Clock::now();
  QTest::mouseClick(&button, Qt::LeftButton);
  QApplication::processEvents();  // the repaint that the click asked for
  const Clock::time_point end = Clock::now();
  const double cpu_ms = ThreadCpuMs() - cpu_start;
  return {output_paints.count() == paints_before ? -1 : Ms(start, end), cpu_ms, ThreadPageFaults() - faults_start};
}

// Every click's times, in milliseconds, by text length.
struct Timings {
  std::vector<double> click;
  std::vector<double> bare;
  std::vector<double> click_cpu;
  std::vector<double> bare_cpu;
  std::vector<double> click_faults;
  std::vector<double> bare_faults;
  std::vector<double> command;
};
std::map<std::int64_t, Timings> timings;

void BM_ClickToResult(benchmark::State& state) {
  const auto length = static_cast<std::size_t>(state.range(0));
  // Codes of the band whose character is the code itself, in turn.
  std::string text;
  for (int code = 32; text.size() < length; code = code == 251 ? 32 : code + 1) {
    if (code < 127 || code >= 160) text += static_cast<char>(code);
  }
  const QString characters = platform::ToQString(text);

  window::TForm1& form = *setup.form;
  BareWindow& bare = *setup.bare;
  TEdit& choice = form.FindControl<TEdit>("Edit1");
  TEdit& input = form.FindControl<TEdit>("Edit2");
  TEdit& key_name = form.FindControl<TEdit>("Edit4");
  const QLineEdit& output = form.FindControl<TEdit>("Edit3").LineEdit();
  QPushButton& elabora = form.FindControl<TButton>("Button1").PushButton();
  const PaintCounter output_paints(form.FindControl<TEdit>("Edit3").Widget());
  const PaintCounter bare_output_paints(bare.output());
  Timings& times = timings[state.range(0)];

  bool bare_first = false;
  for (auto _ : state) {
    bare_first = !bare_first;
    ClickTime bare_click;
    const auto click_bare = [&] {
      bare.input().setText(characters);
      // As the real window empties its output box first, so that no click finds the
      // result of the last one there already and skips its layout.
      bare.output().setText(QString());
      bare_click = Click(bare.button(), bare_output_paints);
    };
    if (bare_first) click_bare();
    choice.SetText("C");
    input.SetText(text);
    key_name.SetText(setup.key_path);
    const ClickTime click = [&] {
      // The program wipes what it frees while its window is shown; a bare Qt program
      // does not.
      const platform::FreedMemoryWiper wiper;
      return Click(elabora, output_paints);
    }();
    if (!bare_first) click_bare();
    const double command = CommandMs(text, setup.key_path);

    if (!setup.failures.isEmpty()) {
      state.SkipWithError(qPrintable("the click failed: " + setup.failures.join("; ")));
      break;
    }
    if (output.text().size() != static_cast<qsizetype>(length) || output.text() != bare.output().text()) {
      state.SkipWithError("the output boxes do not hold the same result");
      break;
    }
    if (click.wall_ms < 0 || bare_click.wall_ms < 0) {
      state.SkipWithError("an output box was not repainted");
      break;
    }
    state.SetIterationTime(click.wall_ms / 1e3);
    times.click.push_back(click.wall_ms);
    times.bare.push_back(bare_click.wall_ms);
    times.click_cpu.push_back(click.cpu_ms);
    times.bare_cpu.push_back(bare_click.cpu_ms);
    times.click_faults.push_back(click.page_faults);
    times.bare_faults.push_back(bare_click.page_faults);
    times.command.push_back(command);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Two seconds of clicks for each length.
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

// The medians of each length, in milliseconds, and the click over the bare click,
// in wall time (the goal) and in processor time; and the page faults of each.
void PrintGoals() {
  bool met = true;
  std::printf("\n%10s %6s %8s %8s %7s %9s %9s %9s %7s %7s %8s\n", "characters", "clicks", "click", "bare", "ratio",
              "click cpu", "bare cpu", "cpu ratio", "faults", "bare", "command");
  for (const auto& [length, times] : timings) {
    if (times.click.empty()) continue;
    const double ratio = Median(times.click) / Median(times.bare);
    met = met && ratio <= kGoal;
    std::printf("%10lld %6zu %8.2f %8.2f %7.3f %9.2f %9.2f %9.3f %7.0f %7.0f %8.2f%s\n",
                static_cast<long long>(length), times.click.size(), Median(times.click), Median(times.bare), ratio,
                Median(times.click_cpu), Median(times.bare_cpu), Median(times.click_cpu) / Median(times.bare_cpu),
                Median(times.click_faults), Median(times.bare_faults), Median(times.command),
                ratio <= kGoal ? "" : "  over the goal");
  }
  std::printf("goal: the median click at most %.2f times the bare click: %s\n", kGoal, met ? "met" : "missed");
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

  const testing_support::TempFolder folder;
  std::mt19937 random(20240601);
  std::uniform_int_distribution<std::int32_t> key_value(0, 220);
  std::vector<std::int32_t> values(kLongestText);
  for (std::int32_t& value : values) value = key_value(random);
  BareWindow bare(form, values);

  form.show();
  bare.show();
  if (!QTest::qWaitForWindowExposed(&form) || !QTest::qWaitForWindowExposed(&bare)) {
    std::fprintf(stderr, "zentravo_click_benchmark: the windows were never shown\n");
    return 1;
  }
  setup = {&form, &bare, folder.WriteKeyFile("key", values), {}};

  benchmark::RunSpecifiedBenchmarks();
  PrintGoals();
  benchmark::Shutdown();
  return 0;
}
