#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QTest>
#include <QTimer>
#include <QWindow>

#include <memory>

#include "platform/widgets/error_box.h"
#include "platform/widgets/test_form.h"
#include "testing/qt_test_main.h"

namespace platform {

// The box that shows a failure: its buttons, what it copies, its width and where it
// leaves the focus.
class ErrorBoxTest : public QObject {
  Q_OBJECT

 public:
  explicit ErrorBoxTest(TApplication& application) : application_(application) {}

 private slots:
  void errorBoxCopiesItsCaptionAndText() {
    ErrorBox box("zentravo", "File not found.");
    QCOMPARE(box.icon(), QMessageBox::Critical);
    QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    QGuiApplication::clipboard()->clear();
    QTest::keySequence(&box, QKeySequence::Copy);
    const QString copied = QGuiApplication::clipboard()->text();
    QVERIFY2(copied.contains("zentravo\n") && copied.contains("File not found.\n"), qPrintable(copied));
  }

  // Qt's own Wayland title bar centres the caption, drawn 14 pixels high, and cuts it
  // 77 pixels from the right edge, where its three buttons begin.
  void errorBoxShowsItsCaptionWhole_data() {
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::newRow("program's title, short text") << "zentravo" << "File not found.";
    QTest::newRow("long caption") << "a program whose title is long" << "I/O error 32.";
    QTest::newRow("text wider than the caption") << "zentravo" << QString(60, 'x');
  }

  void errorBoxShowsItsCaptionWhole() {
    QFETCH(QString, caption);
    QFETCH(QString, text);
    ErrorBox box(caption, text);
    box.show();
    QVERIFY(QTest::qWaitForWindowExposed(&box));
    QFont title_font = box.font();
    title_font.setPixelSize(14);
    title_font.setBold(true);
    const int centred_caption = QFontMetrics(title_font).horizontalAdvance(caption) + 2 * 77;
    QVERIFY2(box.width() >= centred_caption, qPrintable(QStringLiteral("%1 < %2").arg(box.width()).arg(centred_caption)));
    QVERIFY(box.width() >= QFontMetrics(box.font()).horizontalAdvance(text));  // the text still fits
  }

  // The box is a dialog of its owner, which the desktop hears of as the window it
  // belongs to (Qt's transient parent), and still holds every other window while up.
  void errorBoxBelongsToItsOwnerAndGivesTheFocusBack() {
    const std::unique_ptr<TTestForm> form = LoadForm<TTestForm>(application_, 96);
    form->show();
    form->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(form.get()));
    QWidget& box = form->FindControl<TEdit>("Box").Widget();
    box.setFocus();
    QWindow* owner = nullptr;
    QTimer::singleShot(50, [&owner] {
      if (auto* error_box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
        owner = error_box->windowHandle()->transientParent();
        error_box->accept();
      }
    });
    ErrorBox::Show(form.get(), "zentravo", "File not found.");
    QCOMPARE(owner, form->windowHandle());
    QTRY_COMPARE(QApplication::activeWindow(), form.get());
    QTRY_COMPARE(QApplication::focusWidget(), &box);
  }

 private:
  TApplication& application_;
};

ZENTRAVO_QT_TEST(ErrorBoxTest);

}  // namespace platform

#include "error_box_test.moc"
