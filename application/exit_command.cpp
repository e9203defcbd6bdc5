/*
 * Passes the exit request on to the given application.
 */
#include "application/exit_command.h"

namespace application {

// The sender is never read, so it may be null.
void Button2Click(platform::TApplication& application, platform::TControl*) { application.Terminate(); }

}  // namespace application
