#pragma once

#include <optional>

namespace application {

// The exit status of a refused command line, as for a misused command.
inline constexpr int kRefusedCommandLine = 2;

// Answers the command line before anything of Qt starts. With no argument, returns
// nothing: the program opens its window. --help and --version are printed on standard
// output, status 0 (1 where that output cannot be written). Any other argument, Qt's
// own options such as -platform included, is refused in one line on standard error
// that names it, status kRefusedCommandLine. Every argument is checked before one is
// answered; of --help and --version, the first given is answered.
std::optional<int> AnswerCommandLine(int argc, const char* const* argv);

}  // namespace application
