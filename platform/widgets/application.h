#pragma once

#include <QApplication>
#include <QString>

#include <array>
#include <exception>
#include <string>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "platform/widgets/controls.h"
#include "platform/widgets/form.h"

namespace platform {

// The application object, one per process: starts Qt, owns the forms (the first one
// created is the main form), runs the event loop and is the one place where a
// failure that escapes an event handler is shown. It never lets a failure leave a
// Qt slot.
class TApplication {
 public:
  // Shows the failure's message to the user; replaceable for tests.
  using ExceptionDisplay = std::function<void(const QString& title, const QString& message)>;

  // Starts Qt. Reads no command-line arguments. Where no display can be reached, says
  // so in one line on standard error and ends the process with status 1.
  TApplication(int argc, char** argv);
  TApplication(const TApplication&) = delete;
  TApplication& operator=(const TApplication&) = delete;
  ~TApplication();

  // Made from the executable's file name: "Rot" for /opt/tools/ROT.BIN.
  const QString& Title() const { return title_; }

  // Creates a form of class `Form` from its stored description, the Qt resource
  // named by `Form::kDescription`. Throws Exception for a description it cannot read.
  template <typename Form>
  Form& CreateForm() {
    auto form = std::make_unique<Form>(*this);
    Form& created = *form;
    forms_.push_back(std::move(form));
    created.ReadDescription(ReadResource(Form::kDescription), Form::kDescription, ScreenPixelsPerInch());
    return created;
  }

  TForm* MainForm() const { return forms_.empty() ? nullptr : forms_.front().get(); }

  // Handlers that forms find by name when theirs have none of that name.
  void RegisterHandler(const QString& name, THandler handler);
  THandler FindHandler(const QString& name) const;

  // Shows the main form and runs the event loop until Terminate. Returns the exit status, 0.
  int Run();

  // Asks the event loop to end, and returns at once.
  void Terminate();

  // Runs `handler`; a failure it raises is shown, and the loop carries on.
  void Dispatch(const THandler& handler, TControl* sender) noexcept;

  // The text of the Qt resource `path`, such as a stored description. Throws Exception.
  static QString ReadResource(const QString& path);

  // Shows `failure`'s message followed by a period.
  void HandleException(const std::exception& failure) noexcept;
  void SetExceptionDisplay(ExceptionDisplay display) { display_ = std::move(display); }

 private:
  static int ScreenPixelsPerInch();

  std::string program_name_ = "zentravo";
  int qt_argc_ = 1;
  std::array<char*, 2> qt_argv_;
  std::unique_ptr<QApplication> qt_;
  QString title_;
  std::vector<std::unique_ptr<TForm>> forms_;
  std::map<QString, THandler> handlers_;
  ExceptionDisplay display_;
};

// The title for the executable at `path`: its file name after the last '/', cut at
// its first '.', with every character after the first in lower case.
QString TitleFromExecutable(const QString& path);

}  // namespace platform
