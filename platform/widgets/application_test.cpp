/*
 * Checks TApplication and the title helper on a running Qt: failures thrown in handlers, titles
 * cut from paths, and the end of Run. Before each test, init empties shown_ and sets a display
 * callback that gathers the messages there instead of showing them to a user. The tests share one
 * application by reference, so that callback stays in it until another replaces it.
 */
#include <QCoreApplication>
#include <QTest>
#include <QTimer>

#include <memory>

#include "platform/system/exception.h"
#include "platform/widgets/test_form.h"
#include "testing/qt_test_main.h"

namespace platform {

// The application object: its title, the one place where failures are shown, and the
// event loop that a form's close command ends.
class ApplicationTest : public QObject {
  Q_OBJECT

 public:
  explicit ApplicationTest(TApplication& application) : application_(application) {}

 private slots:
  void init() {
    shown_.clear();
    application_.SetExceptionDisplay(
        [this](const QString& title, const QString& message) { shown_ << title + "|" + message; });
  }

  void failuresInHandlersAreShownAndTheLoopGoesOn() {
    application_.Dispatch([](TControl*) { throw Exception("File not found"); }, nullptr);
    application_.Dispatch([](TControl*) { throw Exception("Done."); }, nullptr);
    application_.Dispatch([](TControl*) {}, nullptr);
    const QString title = application_.Title();
    // The period is added whatever the message ends in, so "Done." comes out as "Done..", and the
    // handler that throws nothing leaves no entry.
    QCOMPARE(shown_, QStringList({title + "|File not found.", title + "|Done.."}));
  }

  void titlesComeFromTheExecutableName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/zentravo" << "zentravo";
    QTest::newRow("upper case") << "/opt/tools/ROT.EXE" << "Rot";
    QTest::newRow("several dots") << "/apps/run.me.exe" << "run";
    QTest::newRow("dot first") << "/apps/.hidden" << "";
  }

  void titlesComeFromTheExecutableName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromExecutable(path), title);
  }

  void closingTheMainFormRunsItsCloseCommand() {
    std::unique_ptr<TTestForm> loaded =
        LoadForm<TTestForm>(application_, 96, [this](TControl*) { application_.Terminate(); });
    // Taken before the move below empties `loaded`; the form itself lives on inside Run until the
    // loop has ended.
    TTestForm& form = *loaded;
    bool stuck = false;
    const QObject watchdog;  // the timer goes with the test
    // A zero timer waits for the loop, so the form closes inside Run and not before it.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    QTimer::singleShot(10'000, &watchdog, [&] {
      stuck = true;
      QCoreApplication::quit();
    });
    QCOMPARE(application_.Run(std::move(loaded)), 0);
    QVERIFY(!stuck);
  }

 private:
  TApplication& application_;
  QStringList shown_;  // "title|message" of each failure shown
};

ZENTRAVO_QT_TEST(ApplicationTest);

}  // namespace platform

#include "application_test.moc"
