#pragma once

#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"

namespace application {

// The exit command, which the "<-- Esci" button and closing the main window both
// run: asks the application to end its event loop, and returns at once.
void Button2Click(platform::TApplication& application, platform::TControl* sender);

}  // namespace application
