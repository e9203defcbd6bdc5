#include "platform/widgets/application.h"

#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QScreen>
#include <QStringList>
#include <QStringView>
#include <QtGlobal>
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
#include <QGuiApplication>
#else
#include <qpa/qplatformnativeinterface.h>
#endif

#include <dlfcn.h>
#include <malloc.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>

#include "platform/system/exception.h"
#include "platform/system/freed_memory.h"
#include "platform/widgets/error_box.h"

struct wl_display;  // Qt's Wayland connection, of which only its address is handled

namespace platform {
namespace {

// The one line that says which platform could not be started and why, from Qt's
// warnings of that moment and its fatal message, which ends with the plugins there are.
QString PlatformFailure(const QStringList& warnings, const QString& fatal) {
  // Qt names the platform in a warning: "Could not find the Qt platform plugin "x"" or
  // "Could not load the Qt platform plugin "x" ... even though it was found".
  static constexpr QStringView kPluginNamed = u"the Qt platform plugin \"";
  QString platform;
  bool plugin_found = true;
  QStringList reasons;  // what the plugin said when it could not start
  for (const QString& warning : warnings) {
    const qsizetype named = warning.indexOf(kPluginNamed);
    if (named < 0) {
      reasons << warning.simplified();
      continue;
    }
    const qsizetype start = named + kPluginNamed.size();
    platform = warning.mid(start, warning.indexOf('"', start) - start);
    plugin_found = !warning.contains(u"Could not find");
  }
  if (platform.isEmpty()) platform = qEnvironmentVariable("QT_QPA_PLATFORM");
  if (platform.isEmpty()) return "cannot start a platform: " + fatal.simplified();

  QString reason;
  if (!plugin_found) {
    reason = "there is no such platform plugin";
    static constexpr QStringView kAvailable = u"Available platform plugins are: ";
    if (const qsizetype listed = fatal.indexOf(kAvailable); listed >= 0) {
      QString available = fatal.mid(listed + kAvailable.size()).section('\n', 0, 0).trimmed();
      if (available.endsWith('.')) available.chop(1);
      reason += "; the ones there are: " + available;
    }
  } else {
    reason = reasons.isEmpty() ? "its plugin was found but did not start" : reasons.join("; ");
  }
  return "cannot start the platform \"" + platform + "\": " + reason;
}

// What Qt says while QApplication is made. A message handler is a plain function
// and can hold nothing of its own; Qt may log from a thread of its platform plugin.
class StartupMessages {
 public:
  static StartupMessages& Instance() {
    static StartupMessages messages;
    return messages;
  }

  // Hands Qt's messages to PassOn until Release.
  void Watch() { previous_ = qInstallMessageHandler(&PassOn); }

  // Hands Qt's messages back to the handler there was before, which is Qt's own unless
  // someone installed another.
  void Release() {
    qInstallMessageHandler(previous_);
    const std::lock_guard lock(mutex_);
    said_.clear();
  }

 private:
  // Every message goes on at once to the handler there was before, as Qt would hand
  // it, so that Qt prints it in its place, with its thread and time, and ends the
  // process on it where it is fatal. The warnings, and what Qt 6.4 tells as info that a
  // platform plugin could not be loaded, may be the reasons why a platform cannot
  // start: their words are kept too. Only the fatal message of a platform that cannot
  // start goes no further: the program says in one line which platform and why, and
  // ends with status 1, where Qt would abort.
  static void PassOn(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    StartupMessages& self = Instance();
    const bool names_platform_plugin = message.contains(u"Qt platform plugin");
    if (type == QtFatalMsg && names_platform_plugin) {
      const std::lock_guard lock(self.mutex_);
      std::fprintf(stderr, "zentravo: %s\n", qPrintable(PlatformFailure(self.said_, message)));
      std::_Exit(1);
    }
    if (type == QtWarningMsg || type == QtCriticalMsg || names_platform_plugin) {
      const std::lock_guard lock(self.mutex_);
      self.said_ << message;
    }
    self.previous_(type, context, message);
  }

  std::mutex mutex_;
  QtMessageHandler previous_ = nullptr;
  QStringList said_;
};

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

// Qt's Wayland connection, or null where Qt runs on another platform.
wl_display* WaylandDisplay() {
  if (!QGuiApplication::platformName().startsWith(u"wayland")) return nullptr;
#if QT_VERSION >= QT_VERSION_CHECK(6, 5, 0)
  const auto* wayland = qGuiApp->nativeInterface<QNativeInterface::QWaylandApplication>();
  return wayland ? wayland->display() : nullptr;
#else
  // Qt 6.4 hands its display out only through its platform's native interface.
  return static_cast<wl_display*>(
      QGuiApplication::platformNativeInterface()->nativeResourceForIntegration("wl_display"));
#endif
}

// Qt's Wayland plugin reads the compositor's events in a thread of its own, which can
// be left waiting for good in a read prepared for it that nothing finishes, and Qt
// then waits for good for that thread as it closes the connection. One round trip
// from the main thread reads whatever was prepared and lets that thread go, so Qt can
// end. The Wayland library is looked up, not linked: it is in the process only when
// Qt's Wayland plugin brought it.
void FinishWaylandReads() {
  wl_display* const display = WaylandDisplay();
  if (!display) return;
  struct Close {
    void operator()(void* handle) const { dlclose(handle); }
  };
  const std::unique_ptr<void, Close> library(dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD));
  if (!library) return;
  using Roundtrip = int (*)(wl_display*);
  if (const auto roundtrip = reinterpret_cast<Roundtrip>(dlsym(library.get(), "wl_display_roundtrip"))) {
    roundtrip(display);
  }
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
  StartupMessages::Instance().Watch();
  qt_ = std::make_unique<QApplication>(qt_argc_, qt_argv_.data());
  StartupMessages::Instance().Release();

  title_ = TitleFromExecutable(QFileInfo("/proc/self/exe").symLinkTarget());
  QApplication::setApplicationName(title_);
  QApplication::setQuitOnLastWindowClosed(false);  // closing a form runs its close command instead
  SubstituteFonts();
  display_ = [this](const QString& title, const QString& message) { ErrorBox::Show(main_window_, title, message); };
}

TApplication::~TApplication() {
  // Every window has gone by now (Run destroys the main form), so the round trip
  // leaves nothing of the program's for Qt to hear about afterwards.
  FinishWaylandReads();
}

int TApplication::Run(std::unique_ptr<TForm> main_form) {
  main_window_ = main_form.get();
  main_form->show();
  {
    // Nothing of a plaintext can reach the program before its window shows, and once
    // the window has gone the process ends: wiping from start to end would cost the
    // start-up more than twice the program's own.
    const FreedMemoryWiper wiper;
    QApplication::exec();
  }
  main_window_ = nullptr;
  main_form.reset();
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
