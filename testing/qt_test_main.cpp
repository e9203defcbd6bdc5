#include "testing/qt_test_main.h"

#include <QStringList>
#include <QTest>

#include <map>
#include <string>

namespace testing_support {
namespace {

// Filled while the program's objects are initialised, before main; read by main only.
std::map<std::string, QtTestFactory>& RegisteredTests() {
  static std::map<std::string, QtTestFactory> tests;
  return tests;
}

}  // namespace

bool RegisterQtTest(const char* name, QtTestFactory factory) {
  RegisteredTests().emplace(name, factory);
  return true;
}

}  // namespace testing_support

int main(int argc, char** argv) {
  platform::TApplication application(argc, argv);
  QStringList arguments;
  for (int i = 0; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);

  const auto& tests = testing_support::RegisteredTests();
  QString only;
  if (arguments.size() > 1 && tests.contains(arguments[1].toStdString())) only = arguments.takeAt(1);

  int failed_classes = 0;
  for (const auto& [name, make_test] : tests) {
    if (!only.isEmpty() && only != QString::fromStdString(name)) continue;
    // A test that dispatches a failing handler sets a display of its own; one that
    // shows an error box unasked fails instead of waiting for an OK nobody presses.
    application.SetExceptionDisplay([](const QString&, const QString& message) {
      QFAIL(qPrintable("an unexpected error box: " + message));
    });
    const std::unique_ptr<QObject> test = make_test(application);
    if (QTest::qExec(test.get(), arguments) != 0) ++failed_classes;
  }
  return failed_classes == 0 ? 0 : 1;
}
