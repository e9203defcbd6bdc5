#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>

#include "platform/system/exception.h"
#include "platform/widgets/test_form.h"
#include "platform/widgets/text.h"
#include "testing/qt_test_main.h"
#include "testing/type_text.h"

namespace platform {
namespace {

// The box's own rule, which also counts the texts without a code that it is asked
// about: Qt asks it about every text that a change would give the box, once that text
// is in the box, and before it announces the change.
class WitnessValidator : public CodePageValidator {
 public:
  using CodePageValidator::CodePageValidator;
  State validate(QString& input, int& position) const override {
    const State state = CodePageValidator::validate(input, position);
    if (state == Invalid) ++refused_texts;
    return state;
  }
  mutable int refused_texts = 0;
};

// A way into a box, as a row of a table.
using Input = std::function<void(QLineEdit&)>;

void Commit(QWidget& box, const QString& preedit, const QString& commit) {
  QInputMethodEvent event(preedit, {});
  event.setCommitString(commit);
  QCoreApplication::sendEvent(&box, &event);
}

// One key whose text is `characters`, as a keyboard layout gives it.
Input Typed(const QString& characters) {
  return [characters](QLineEdit& box) { QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, characters, {}); };
}

Input Pasted(const QString& characters, const QKeySequence& keys) {
  return [characters, keys](QLineEdit& box) {
    QGuiApplication::clipboard()->setText(characters);
    QTest::keyClick(&box, keys[0].key(), keys[0].keyboardModifiers());
  };
}

Input PastedFromMenu(const QString& characters) {
  return [characters](QLineEdit& box) {
    QGuiApplication::clipboard()->setText(characters);
    QContextMenuEvent opened(QContextMenuEvent::Keyboard, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
    QCoreApplication::sendEvent(&box, &opened);
    QWidget* menu = QApplication::activePopupWidget();
    QVERIFY(menu);
    const QList<QAction*> actions = menu->actions();
    const auto paste = std::find_if(actions.begin(), actions.end(), [](QAction* action) {
      return action->text().startsWith(QLineEdit::tr("&Paste"));
    });
    QVERIFY(paste != actions.end());
    (*paste)->trigger();
    menu->close();
  };
}

// A dead caron shown while composing, then the character composed with it.
Input Composed(const QString& commit) {
  return [commit](QLineEdit& box) {
    Commit(box, QStringLiteral("\u02C7"), {});
    Commit(box, {}, commit);
  };
}

// As a program on the accessibility bus sets a box's text.
Input SetWhole(const QString& characters) {
  return [characters](QLineEdit& box) {
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&box);
    accessible->editableTextInterface()->replaceText(0, accessible->textInterface()->characterCount(), characters);
  };
}

}  // namespace

// Texts of 8-bit codes and their characters, and the edit box that holds one: every
// way in holds to the code page.
class TextTest : public QObject {
  Q_OBJECT

 public:
  explicit TextTest(TApplication& application) : application_(application) {}

 private slots:
  void init() { form_ = LoadForm<TTestForm>(application_, 96); }
  void cleanup() { form_.reset(); }

  void textsRoundTripThroughTheirCharacters() {
    std::string every_code;
    for (int code = 0; code < 256; ++code) every_code += static_cast<char>(code);
    const QString characters = ToQString(every_code);
    QCOMPARE(characters.size(), 256);
    QCOMPARE(FromQString(characters), every_code);
    QVERIFY_THROWS_EXCEPTION(Exception, FromQString(QStringLiteral("a\nb")));
  }

  // A text taken from a box shares the box's buffer: wiping it while the box still
  // holds it must leave the box's text whole.
  void wipingLeavesAnotherHoldersTextWhole() {
    const QString held = ToQString("secret");
    QString taken = held;
    Wipe(taken);
    QVERIFY(taken.isEmpty());
    QCOMPARE(held, QStringLiteral("secret"));
  }

  void editBoxesRefuseCharactersWithoutACode() {
    TEdit& box = form_->FindControl<TEdit>("Box");
    QLineEdit& line = box.LineEdit();
    testing_support::TypeText(line, QStringLiteral("\u20ACa\u00E8"));  // €, a, è have codes
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8"));
    testing_support::TypeText(line, QStringLiteral("\u0100"));  // Ā has none
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8"));
    QGuiApplication::clipboard()->setText(QStringLiteral("ok\nnot"));
    line.paste();
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8"));
    QGuiApplication::clipboard()->setText(QStringLiteral("\u2400\u2421"));  // codes 0 and 127
    line.paste();
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8\x00\x7F", 5));
  }

  // Every way into a box, each after "ab" typed. A refused character never reaches the
  // text, and so nothing announces it; each refusal is told once (and rings the bell).
  // A text set whole, as through the accessibility bus, is in the box until it is put
  // back, which the bus hears in that order.
  void refusedCharactersNeverReachTheText_data() {
    QTest::addColumn<Input>("input");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("refused");
    QTest::newRow("typed with a code") << Typed("\u00E8") << "ab\u00E8" << false;
    QTest::newRow("typed Cyrillic") << Typed("\u0416") << "ab" << true;
    QTest::newRow("typed emoji") << Typed("\U0001F600") << "ab" << true;
    QTest::newRow("pasted with codes") << Pasted("xy", QKeySequence::Paste) << "abxy" << false;
    QTest::newRow("pasted with one without") << Pasted("x\u0416y", QKeySequence::Paste) << "ab" << true;
    QTest::newRow("pasted by Shift+Insert") << Pasted("x\u0416", Qt::SHIFT | Qt::Key_Insert) << "ab" << true;
    QTest::newRow("pasted from the menu") << PastedFromMenu("xy") << "abxy" << false;
    QTest::newRow("pasted from the menu without") << PastedFromMenu("\u0416") << "ab" << true;
    QTest::newRow("composed with a code") << Composed("\u0161") << "ab\u0161" << false;  // caron, s: š
    QTest::newRow("composed without") << Composed("\u010D") << "ab" << true;            // caron, c: č
    QTest::newRow("set whole with a code") << SetWhole("cd") << "cd" << false;
    QTest::newRow("set whole without") << SetWhole("c\u0416") << "ab" << true;
  }

  void refusedCharactersNeverReachTheText() {
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    TEdit& control = form_->FindControl<TEdit>("Box");
    QLineEdit& box = control.LineEdit();
    auto* witness = new WitnessValidator(&box);
    box.setValidator(witness);
    box.setFocus();
    testing_support::TypeText(box, "ab");
    const QSignalSpy rejections(&box, &QLineEdit::inputRejected);
    input(box);
    QCOMPARE(ToQString(control.Text()), text);  // even before a text set whole is put back
    QCoreApplication::processEvents();          // which comes after its announcement
    QCOMPARE(box.text(), text);
    QCOMPARE(rejections.count(), refused ? 1 : 0);
    const bool set_whole = QByteArray(QTest::currentDataTag()).startsWith("set whole");
    QCOMPARE(witness->refused_texts, refused && set_whole ? 1 : 0);
  }

  void editBoxesHaveNoLengthLimit() {
    TEdit& box = form_->FindControl<TEdit>("Box");
    const std::string long_text(100'000, 'x');
    QGuiApplication::clipboard()->setText(ToQString(long_text));
    box.LineEdit().paste();
    QCOMPARE(box.Text().size(), long_text.size());
  }

 private:
  TApplication& application_;
  std::unique_ptr<TTestForm> form_;
};

ZENTRAVO_QT_TEST(TextTest);

}  // namespace platform

#include "text_test.moc"
