#pragma once

#include "platform/widgets/application.h"
#include "platform/widgets/controls.h"

namespace application {

// The exit command of the "<-- Esci" button: asks the application to end its event
// loop, and returns at once.
void Button2Click(platform::TApplication& application, platform::TControl* sender);

}  // namespace application
