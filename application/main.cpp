#include <QIcon>

#include <cstdio>

#include "application/exit_command.h"
#include "platform/system/file.h"
#include "platform/widgets/application.h"
#include "window/form1.h"

int main(int argc, char* argv[]) {
  try {
    // Before anything opens a file, so that no file takes the number of a standard
    // descriptor that the process was started without.
    platform::ReserveStandardDescriptors();

    platform::TApplication application(argc, argv);
    QApplication::setWindowIcon(QIcon(QStringLiteral(":/icons/zentravo.xpm")));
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
