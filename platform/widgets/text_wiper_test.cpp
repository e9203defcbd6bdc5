#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <memory>

#include "platform/widgets/test_form.h"
#include "testing/qt_test_main.h"
#include "testing/type_text.h"

namespace platform {

// An edit box that replaces a typed text writes over its undo history with a filler
// that no one sees or is told of: its listeners learn only that the text went, as
// from a box that wipes nothing. (What a screen reader hears meanwhile, nothing, is
// for the accessibility tests: Qt's offscreen platform has no accessibility to tell.)
class TextWiperTest : public QObject {
  Q_OBJECT

 public:
  explicit TextWiperTest(TApplication& application) : application_(application) {}

 private slots:
  void init() { form_ = LoadForm<TTestForm>(application_, 96); }
  void cleanup() { form_.reset(); }

  void aReplacedTextGoesWithNothingElseToldOf() {
    TEdit& box = form_->FindControl<TEdit>("Box");
    QLineEdit& line = *form_->findChild<QLineEdit*>("Box");
    testing_support::TypeText(line, QStringLiteral("secret"));
    line.setSelection(0, 3);
    testing_support::TypeText(line, QStringLiteral("S"));  // typed over a selection
    QCOMPARE(line.text(), QStringLiteral("Sret"));
    QVERIFY(line.isUndoAvailable());

    const QSignalSpy changes(&line, &QLineEdit::textChanged);
    const QSignalSpy edits(&line, &QLineEdit::textEdited);
    box.SetText("");
    QCOMPARE(changes.count(), 1);
    QCOMPARE(edits.count(), 0);
    QVERIFY(!line.isUndoAvailable());
    QCOMPARE(line.echoMode(), QLineEdit::Normal);

    box.SetText("next");
    QCOMPARE(changes.count(), 2);
    QCOMPARE(changes.at(1).at(0).toString(), QStringLiteral("next"));
    QCOMPARE(line.displayText(), QStringLiteral("next"));
  }

 private:
  TApplication& application_;
  std::unique_ptr<TTestForm> form_;
};

ZENTRAVO_QT_TEST(TextWiperTest);

}  // namespace platform

#include "text_wiper_test.moc"
