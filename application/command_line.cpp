#include "application/command_line.h"

#include <cerrno>
#include <cstdio>
#include <string>
#include <string_view>
#include <system_error>

namespace application {
namespace {

constexpr std::string_view kHelp =
    "Usage: zentravo\n"
    "  or:  zentravo --help | --version\n"
    "Opens a window that enciphers and deciphers a line of text with a key file.\n"
    "\n"
    "  --help     print this help and exit\n"
    "  --version  print the version and exit\n"
    "\n"
    "The manual: man zentravo\n";

// ZENTRAVO_VERSION is the project's version, given by the build.
constexpr std::string_view kVersion = "zentravo " ZENTRAVO_VERSION "\n";

// The argument in quotes, its control characters as octal escapes, so that the
// refusal that names it stays on one line.
std::string Quoted(std::string_view argument) {
  std::string quoted = "'";
  for (const char c : argument) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7f) {
      char escape[5];
      std::snprintf(escape, sizeof escape, "\\%03o", byte);
      quoted += escape;
    } else {
      quoted += c;
    }
  }
  return quoted + "'";
}

}  // namespace

std::optional<int> AnswerCommandLine(int argc, const char* const* argv) {
  std::string_view answer;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--help" || argument == "--version") {
      if (answer.empty()) answer = argument;
      continue;
    }
    // "-" alone is a word, as it names standard input by custom.
    const bool option = argument.size() > 1 && argument.front() == '-';
    std::fprintf(stderr, "zentravo: %s %s; see 'zentravo --help'\n", option ? "unknown option" : "unexpected argument",
                 Quoted(argument).c_str());
    return kRefusedCommandLine;
  }
  if (answer.empty()) return std::nullopt;

  const std::string_view text = answer == "--help" ? kHelp : kVersion;
  // A full disk or a closed standard output is said, not passed over.
  if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0) {
    std::fprintf(stderr, "zentravo: cannot write to standard output: %s\n",
                 std::generic_category().message(errno).c_str());
    return 1;
  }
  return 0;
}

}  // namespace application
