#pragma once

#include <QApplication>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "platform/widgets/controls.h"
#include "platform/widgets/form.h"

namespace platform {

// The application object, one per process: starts Qt, runs the event loop with the
// main form it is handed, and is the one place where a failure that escapes an event
// handler is shown. It never lets a failure leave a Qt slot.
class TApplication {
 public:
  // Shows the failure's message to the user; replaceable for tests.
  using ExceptionDisplay = std::function<void(const QString& title, const QString& message)>;

  // Starts Qt. Reads no command-line arguments. What Qt says meanwhile goes out as
  // Qt gives it. Where Qt cannot start its platform (no such plugin, or no display or
  // compositor to reach), says which and Qt's reason in one line on standard error,
  // after Qt's own words, and ends the process with status 1, where Qt would abort.
  TApplication(int argc, char** argv);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  // Ends Qt. On Wayland it first finishes the reads of Qt's connection, without
  // which Qt may wait for good as it closes it.
  ~TApplication();

  // Made from the executable's file name: "Rot" for /opt/tools/ROT.BIN.
  const QString& Title() const { return title_; }

  // Shows `main_form` and runs the event loop until Terminate; the form goes when the
  // loop has ended, before Qt does. Meanwhile it owns the error boxes. Returns the
  // exit status, 0.
  int Run(std::unique_ptr<TForm> main_form);

  // Asks the event loop to end, and returns at once.
  void Terminate();

  // Runs `handler`; a failure it raises is shown, and the loop carries on.
  void Dispatch(const THandler& handler, TControl* sender) noexcept;

  // The text of the Qt resource `path`, such as a stored description. Throws Exception.
  static QString ReadResource(const QString& path);

  // Shows `failure`'s message followed by a period.
  void HandleException(const std::exception& failure) noexcept;
  void SetExceptionDisplay(ExceptionDisplay display) { display_ = std::move(display); }

  // The density of the primary screen in pixels per inch; 96 where there is none.
  static int ScreenPixelsPerInch();

 private:
  std::string program_name_ = "zentravo";
  int qt_argc_ = 1;
  std::array<char*, 2> qt_argv_;
  std::unique_ptr<QApplication> qt_;
  QString title_;
  ExceptionDisplay display_;
  QWidget* main_window_ = nullptr;  // the owner of the error boxes while Run runs
};

// Makes a form of class `Form`, its constructor given `application` and `arguments`,
// from its stored description, the Qt resource named by `Form::kDescription`, laid
// out for a screen of `pixels_per_inch`, and hands it over. Throws Exception for a
// description it cannot read or apply.
template <typename Form, typename... Arguments>
std::unique_ptr<Form> LoadForm(TApplication& application, int pixels_per_inch, Arguments&&... arguments) {
  auto form = std::make_unique<Form>(application, std::forward<Arguments>(arguments)...);
  form->ReadDescription(TApplication::ReadResource(Form::kDescription), Form::kDescription, pixels_per_inch);
  return form;
}

// The title for the executable at `path`: its file name after the last '/', cut at
// its first '.', with every character after the first in lower case.
QString TitleFromExecutable(const QString& path);

}  // namespace platform
