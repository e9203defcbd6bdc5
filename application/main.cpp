#include <QIcon>
#include <QPixmap>

#include <cstdio>

#include "application/command_line.h"
#include "application/exit_command.h"
// The main icon, an XPM picture, which is C source: the array `zentravo`.
#include "application/resources/zentravo.xpm"
#include "platform/system/file.h"
#include "platform/system/secret.h"
#include "platform/widgets/application.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
  try {
    // First of all: what the user types is for this process alone, never for a core
    // file or another process's eyes.
    platform::MakeProcessPrivate();
    // Before Qt or any setting is touched: an answer needs no display.
    if (const auto status = application::AnswerCommandLine(argc, argv)) return *status;
    // Before anything opens a file, so that no file takes the number of a standard
    // descriptor that the process was started without.
    platform::ReserveStandardDescriptors();

    platform::TApplication application(argc, argv);
    // Built from the compiled-in picture: read from a file, even a resource, the
    // picture's format is first looked up among every image plugin installed.
    QApplication::setWindowIcon(QIcon(QPixmap(zentravo)));
    const platform::THandler exit_command = [&application](platform::TControl* sender) {
      application::Button2Click(application, sender);
    };
    return application.Run(
        platform::LoadForm<window::TForm1>(application, platform::TApplication::ScreenPixelsPerInch(), exit_command));
  } catch (const std::exception& failure) {  // only start-up fails: handlers' failures are shown
    std::fprintf(stderr, "zentravo: %s\n", failure.what());
    return 1;
  }
}
