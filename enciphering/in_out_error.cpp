#include "enciphering/in_out_error.h"

#include <cerrno>

namespace enciphering {
namespace {

constexpr std::int32_t kFileNotFound = 2;
constexpr std::int32_t kInvalidFilename = 3;
constexpr std::int32_t kTooManyOpenFiles = 4;
constexpr std::int32_t kFileAccessDenied = 5;

std::string OtherErrorMessage(std::int32_t code) { return "I/O error " + std::to_string(code); }

}  // namespace

std::string MessageForCode(std::int32_t code) {
  switch (code) {
    case kFileNotFound: return "File not found";
    case kInvalidFilename: return "Invalid filename";
    case kTooManyOpenFiles: return "Too many open files";
    case kFileAccessDenied: return "File access denied";
    case kReadBeyondEndOfFile: return "Read beyond end of file";
    case kDiskFull: return "Disk full";
    case kInvalidNumericInput: return "Invalid numeric input";
    default: return OtherErrorMessage(code);
  }
}

EInOutError::EInOutError(std::int32_t code) : EInOutError(code, MessageForCode(code)) {}

EInOutError::EInOutError(std::int32_t code, const std::string& message)
    : platform::Exception(message), error_code_(code) {}

// The one place where Linux error numbers become result codes:
//   ENOENT, the file missing in a folder that exists        2 "File not found"
//   ENOENT with a folder of the path missing, ENOTDIR        3 "Invalid filename"
//   EMFILE, ENFILE                                           4 "Too many open files"
//   EACCES, EPERM, EISDIR, EROFS, ETXTBSY                    5 "File access denied"
//   any other errno e                                        e "I/O error e"
// The last row keeps its message even where e equals a code of the rows above (EIO
// is 5), so that a disk fault never reads as "File access denied".
EInOutError EInOutError::FromFileError(const platform::FileError& error) {
  using Missing = platform::FileError::Missing;
  switch (error.errnum()) {
    case ENOENT:
      return EInOutError(error.missing() == Missing::Folder ? kInvalidFilename : kFileNotFound);
    case ENOTDIR:
      return EInOutError(kInvalidFilename);
    case EMFILE:
    case ENFILE:
      return EInOutError(kTooManyOpenFiles);
    case EACCES:
    case EPERM:
    case EISDIR:
    case EROFS:
    case ETXTBSY:
      return EInOutError(kFileAccessDenied);
    default:
      return EInOutError(error.errnum(), OtherErrorMessage(error.errnum()));
  }
}

}  // namespace enciphering
