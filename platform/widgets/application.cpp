#include "platform/widgets/application.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QScreen>

#include <malloc.h>

#include <cstdio>
#include <cstdlib>

#include "platform/system/exception.h"
#include "platform/widgets/error_box.h"

namespace platform {
namespace {

// While Qt starts, a platform that cannot open its display is fatal to Qt, which
// would abort. Say it in one line instead and end with status 1; Qt's own warnings
// of that moment are the same news.
void ReportMissingDisplay(QtMsgType type, const QMessageLogContext&, const QString&) {
  if (type != QtFatalMsg) return;
  std::fputs("zentravo: cannot show the window: no display could be opened (is DISPLAY set?)\n", stderr);
  std::_Exit(1);
}

// The face the window's design asks for is not on Linux desktops. DejaVu Sans
// Condensed draws the same pixel heights in about the same widths; Symbola draws
// the control pictures that stand for codes 0-31 and 127, which it lacks, and, having
// no bold face of its own, draws them in bold text too.
void SubstituteFonts() {
  QFont::insertSubstitutions("MS Sans Serif", {"DejaVu Sans Condensed", "Symbola"});
}

// A click empties edit boxes that may hold long texts and then fills one again. Under
// the allocator's default policy the text layouts freed on the way go back to the
// system and the next layout has every page of its memory mapped in anew, which on
// a virtual machine costs more than Qt's whole layout of the text. Freed memory is
// kept for reuse instead: large blocks come from the heap, and the heap is not cut
// back until tens of megabytes lie free at its top.
void KeepFreedMemoryForReuse() {
  mallopt(M_MMAP_THRESHOLD, 32 << 20);  // the largest glibc allows
  mallopt(M_TRIM_THRESHOLD, 64 << 20);
}

}  // namespace

QString TitleFromExecutable(const QString& path) {
  const QString title = path.section('/', -1).section('.', 0, 0);
  return title.left(1) + title.mid(1).toLower();
}

TApplication::TApplication(int argc, char** argv)
    // Qt would take options from the command line; the program reads none.
    : qt_argv_{argc > 0 ? argv[0] : program_name_.data(), nullptr} {
  KeepFreedMemoryForReuse();
  const QtMessageHandler previous = qInstallMessageHandler(ReportMissingDisplay);
  qt_ = std::make_unique<QApplication>(qt_argc_, qt_argv_.data());
  qInstallMessageHandler(previous);

  title_ = TitleFromExecutable(QFileInfo("/proc/self/exe").symLinkTarget());
  QApplication::setApplicationName(title_);
  QApplication::setQuitOnLastWindowClosed(false);  // closing a form runs its close command instead
  SubstituteFonts();
  display_ = [](const QString& title, const QString& message) { ErrorBox::Show(title, message); };
}

int TApplication::Run(std::unique_ptr<TForm> main_form) {
  main_form->show();
  QApplication::exec();
  return 0;
}

void TApplication::Terminate() { QCoreApplication::quit(); }

void TApplication::Dispatch(const THandler& handler, TControl* sender) noexcept {
  try {
    handler(sender);
  } catch (const std::exception& failure) {
    HandleException(failure);
  } catch (...) {
    HandleException(Exception("Unknown failure"));
  }
}

void TApplication::HandleException(const std::exception& failure) noexcept {
  try {
    display_(title_, QString::fromUtf8(failure.what()) + ".");
  } catch (...) {
    std::fprintf(stderr, "%s: %s.\n", qPrintable(title_), failure.what());
  }
}

QString TApplication::ReadResource(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) throw Exception(("Cannot read " + path).toStdString());
  return QString::fromUtf8(file.readAll());
}

int TApplication::ScreenPixelsPerInch() {
  const QScreen* screen = QGuiApplication::primaryScreen();
  return screen ? qRound(screen->logicalDotsPerInchY()) : 96;
}

}  // namespace platform
