#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <private/qguiapplication_p.h>
#include <qpa/qplatformtheme.h>

#include <algorithm>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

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
Input Typed(const QString& characters, Qt::KeyboardModifiers modifiers = {}) {
  return [characters, modifiers](QLineEdit& box) {
    QTest::sendKeyEvent(QTest::Click, &box, Qt::Key_unknown, characters, modifiers);
  };
}

// A key as a keyboard gives it, with the text that X11's keyboard layouts give it:
// a control character for Backspace ("\b"), Delete ("\x7f") and a letter with Ctrl
// ("\x01" for Ctrl+A), none for the keys that move the cursor.
struct Key {
  Qt::Key key;
  Qt::KeyboardModifiers modifiers;
  QString text;
};

Input Keys(std::initializer_list<Key> keys) {
  return [keys = std::vector<Key>(keys)](QLineEdit& box) {
    for (const Key& key : keys) QTest::sendKeyEvent(QTest::Click, &box, key.key, key.text, key.modifiers);
  };
}

// Runs the entry of the box's context menu that `words` name (Qt 6.4 words them
// alone, later Qt with their keys after a tab).
void ChooseFromMenu(QLineEdit& box, const QString& words) {
  QContextMenuEvent opened(QContextMenuEvent::Keyboard, QPoint(2, 2), box.mapToGlobal(QPoint(2, 2)));
  QCoreApplication::sendEvent(&box, &opened);
  QWidget* menu = QApplication::activePopupWidget();
  QVERIFY(menu);
  const QList<QAction*> actions = menu->actions();
  const auto chosen = std::find_if(actions.begin(), actions.end(),
                                   [&words](QAction* action) { return action->text().section('\t', 0, 0) == words; });
  QVERIFY2(chosen != actions.end(), qPrintable("no menu entry " + words));
  (*chosen)->trigger();
  menu->close();
}

Input Menu(const char* words) {
  return [words](QLineEdit& box) { ChooseFromMenu(box, QLineEdit::tr(words)); };
}

Input Then(Input first, Input second) {
  return [first, second](QLineEdit& box) {
    first(box);
    second(box);
  };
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
    ChooseFromMenu(box, QLineEdit::tr("&Paste"));
  };
}

// A text dragged into the box from another program and let go at once, at its end:
// the window drops it where the box took the drag as it entered.
Input Dropped(const QString& characters) {
  return [characters](QLineEdit& box) {
    QMimeData text;
    text.setText(characters);
    const QPoint end(box.width() - 2, box.height() / 2);
    QDragEnterEvent entered(end, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&box, &entered);
    if (!entered.isAccepted()) return;
    QDropEvent dropped(end, Qt::CopyAction, &text, Qt::LeftButton, {});
    QCoreApplication::sendEvent(&box, &dropped);
  };
}

// While it lives, the keys are bound as on X11 (Qt's offscreen platform binds them as
// on Windows): a theme of X11's key bindings stands in for the platform's, which it
// asks everything else.
class X11KeyBindings : public QPlatformTheme {
 public:
  X11KeyBindings() : platform_(QGuiApplicationPrivate::platform_theme) {
    QGuiApplicationPrivate::platform_theme = this;
  }
  X11KeyBindings(const X11KeyBindings&) = delete;
  X11KeyBindings& operator=(const X11KeyBindings&) = delete;
  ~X11KeyBindings() override { QGuiApplicationPrivate::platform_theme = platform_; }

  QVariant themeHint(ThemeHint hint) const override {
    if (hint == KeyboardScheme) return int(X11KeyboardScheme);
    return platform_ ? platform_->themeHint(hint) : QPlatformTheme::themeHint(hint);
  }
  const QPalette* palette(Palette type) const override { return platform_ ? platform_->palette(type) : nullptr; }
  const QFont* font(Font type) const override { return platform_ ? platform_->font(type) : nullptr; }

 private:
  QPlatformTheme* platform_;
};

// What a user sees of a box, and what the box offers to undo.
struct Seen {
  QString text;
  int cursor;
  int selection_start;
  QString selected;
  bool undo;
  bool redo;
  QString clipboard;
  bool operator==(const Seen&) const = default;
};

Seen Look(const QLineEdit& box) {
  return {box.text(),          box.cursorPosition(),  box.selectionStart(),
          box.selectedText(),  box.isUndoAvailable(), box.isRedoAvailable(),
          QGuiApplication::clipboard()->text()};
}

char* toString(const Seen& seen) {
  return QTest::toString(QStringLiteral("\"%1\", cursor %2, selection from %3 \"%4\", undo %5, redo %6, clipboard \"%7\"")
                             .arg(seen.text)
                             .arg(seen.cursor)
                             .arg(seen.selection_start)
                             .arg(seen.selected)
                             .arg(seen.undo)
                             .arg(seen.redo)
                             .arg(seen.clipboard));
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
    QLineEdit& line = Line();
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
    // Qt types a format character even with Ctrl+Shift held, as some layouts give it.
    QTest::newRow("format character with a code, Ctrl+Shift")
        << Typed("\u00AD", Qt::ControlModifier | Qt::ShiftModifier) << "ab\u00AD" << false;  // soft hyphen
    QTest::newRow("format character without, Ctrl+Shift")
        << Typed("\u200C", Qt::ControlModifier | Qt::ShiftModifier) << "ab" << true;  // zero-width non-joiner
    QTest::newRow("format character without") << Typed("\u200F") << "ab" << true;  // right-to-left mark
    QTest::newRow("dropped with codes") << Dropped("xy") << "abxy" << false;
    // The pointer says that the box takes no such drop: nothing to ring for.
    QTest::newRow("dropped without") << Dropped("x\u0416") << "ab" << false;
  }

  void refusedCharactersNeverReachTheText() {
    QFETCH(Input, input);
    QFETCH(QString, text);
    QFETCH(bool, refused);
    TEdit& control = form_->FindControl<TEdit>("Box");
    QLineEdit& box = Line();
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
    Line().paste();
    QCOMPARE(box.Text().size(), long_text.size());
  }

  // Every editing command of a line edit, each after "abc def" typed and with "XY" on
  // the clipboard, does in a box what it does in a plain QLineEdit, and nothing of it
  // is refused: the box judges only the text a key would insert.
  void editingCommandsWorkAsInAPlainLineEdit_data() {
    QTest::addColumn<Input>("input");
    const Qt::KeyboardModifiers ctrl = Qt::ControlModifier;
    const Qt::KeyboardModifiers shift = Qt::ShiftModifier;
    const Key home{Qt::Key_Home, {}, {}};
    const Key shift_left{Qt::Key_Left, shift, {}};
    const Key shift_home{Qt::Key_Home, shift, {}};
    const Key undo{Qt::Key_Z, ctrl, "\x1A"};
    QTest::newRow("Backspace") << Keys({{Qt::Key_Backspace, {}, "\b"}});
    QTest::newRow("Backspace twice, typed again") << Then(Keys({{Qt::Key_Backspace, {}, "\b"},
                                                              {Qt::Key_Backspace, {}, "\b"}}), Typed("x"));
    QTest::newRow("Delete") << Keys({home, {Qt::Key_Delete, {}, "\x7F"}});
    QTest::newRow("Ctrl+Backspace") << Keys({{Qt::Key_Backspace, ctrl, "\b"}});
    QTest::newRow("Ctrl+Delete") << Keys({home, {Qt::Key_Delete, ctrl, "\x7F"}});
    QTest::newRow("Home") << Keys({home});
    QTest::newRow("End") << Keys({home, {Qt::Key_End, {}, {}}});
    QTest::newRow("Left") << Keys({{Qt::Key_Left, {}, {}}});
    QTest::newRow("Right") << Keys({home, {Qt::Key_Right, {}, {}}});
    QTest::newRow("Shift+Left") << Keys({shift_left, shift_left});
    QTest::newRow("Shift+Right") << Keys({home, {Qt::Key_Right, shift, {}}});
    QTest::newRow("Shift+Home") << Keys({shift_home});
    QTest::newRow("Shift+End") << Keys({home, {Qt::Key_End, shift, {}}});
    QTest::newRow("Ctrl+Left") << Keys({{Qt::Key_Left, ctrl, {}}});
    QTest::newRow("Ctrl+Right") << Keys({home, {Qt::Key_Right, ctrl, {}}});
    QTest::newRow("Ctrl+A") << Keys({{Qt::Key_A, ctrl, "\x01"}});
    QTest::newRow("Ctrl+A, typed over") << Then(Keys({{Qt::Key_A, ctrl, "\x01"}}), Typed("x"));
    QTest::newRow("selection typed over") << Then(Keys({shift_left, shift_left}), Typed("x"));
    QTest::newRow("selection deleted by Backspace") << Keys({shift_home, {Qt::Key_Backspace, {}, "\b"}});
    QTest::newRow("Ctrl+Z") << Keys({undo});
    QTest::newRow("Backspace, Ctrl+Z") << Keys({{Qt::Key_Backspace, {}, "\b"}, undo});
    QTest::newRow("Ctrl+Shift+Z") << Keys({undo, {Qt::Key_Z, ctrl | shift, "\x1A"}});
    QTest::newRow("Ctrl+Y") << Keys({undo, {Qt::Key_Y, ctrl, "\x19"}});
    QTest::newRow("Ctrl+X") << Keys({shift_home, {Qt::Key_X, ctrl, "\x18"}});
    QTest::newRow("Ctrl+C") << Keys({shift_home, {Qt::Key_C, ctrl, "\x03"}});
    QTest::newRow("Ctrl+V") << Keys({{Qt::Key_V, ctrl, "\x16"}});
    QTest::newRow("Shift+Delete") << Keys({shift_left, {Qt::Key_Delete, shift, "\x7F"}});
    QTest::newRow("Shift+Insert") << Keys({{Qt::Key_Insert, shift, {}}});
    QTest::newRow("Ctrl+Insert") << Keys({shift_left, {Qt::Key_Insert, ctrl, {}}});
    QTest::newRow("menu Undo") << Menu("&Undo");
    QTest::newRow("menu Redo") << Then(Keys({undo}), Menu("&Redo"));
    QTest::newRow("menu Cut") << Then(Keys({shift_home}), Menu("Cu&t"));
    QTest::newRow("menu Copy") << Then(Keys({shift_home}), Menu("&Copy"));
    QTest::newRow("menu Paste") << Menu("&Paste");
    QTest::newRow("menu Delete") << Then(Keys({shift_left}), Menu("Delete"));
    QTest::newRow("menu Select All") << Menu("Select All");
    // Keys that a line edit leaves to the window: they change nothing and ring nothing.
    QTest::newRow("Return") << Keys({{Qt::Key_Return, {}, "\r"}});
    QTest::newRow("keypad Enter") << Keys({{Qt::Key_Enter, Qt::KeypadModifier, "\r"}});
    QTest::newRow("Escape") << Keys({{Qt::Key_Escape, {}, "\x1B"}});
    QTest::newRow("Tab") << Keys({{Qt::Key_Tab, {}, "\t"}});
  }

  void editingCommandsWorkAsInAPlainLineEdit() {
    QFETCH(Input, input);
    const auto edited = [&input](QLineEdit& box) {
      QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
      box.setFocus();
      testing_support::TypeText(box, QStringLiteral("abc def"));
      input(box);
      return Look(box);
    };
    QLineEdit plain(form_.get());
    const Seen expected = edited(plain);
    const QSignalSpy rejections(&Line(), &QLineEdit::inputRejected);
    QCOMPARE(edited(Line()), expected);
    QCOMPARE(form_->FindControl<TEdit>("Box").Text(), FromQString(expected.text));
    QCOMPARE(rejections.count(), 0);
  }

  // The keys that delete a line, or its end from the cursor, as X11 binds them (Ctrl+U,
  // Ctrl+K), delete it as in a plain QLineEdit, undo giving it back, but leave the
  // clipboard as it was, where Qt's own copy the line unasked.
  void lineDeletingKeysCopyNothing_data() {
    QTest::addColumn<QKeySequence>("keys");
    QTest::addColumn<bool>("from_home");
    const X11KeyBindings x11;
    for (const auto& [deletion, name] : {std::pair{QKeySequence::DeleteCompleteLine, "the line"},
                                         std::pair{QKeySequence::DeleteEndOfLine, "its end"}}) {
      const QList<QKeySequence> bindings = QKeySequence::keyBindings(deletion);
      QVERIFY(!bindings.isEmpty());
      for (const QKeySequence& keys : bindings) {
        for (const bool from_home : {false, true}) {
          QTest::addRow("%s, %s, from %s", name, qPrintable(keys.toString()), from_home ? "its start" : "its end")
              << keys << from_home;
        }
      }
    }
  }

  void lineDeletingKeysCopyNothing() {
    QFETCH(QKeySequence, keys);
    QFETCH(bool, from_home);
    const X11KeyBindings x11;
    const auto deleted = [&](QLineEdit& box) {
      QGuiApplication::clipboard()->setText(QStringLiteral("XY"));
      box.setFocus();
      testing_support::TypeText(box, QStringLiteral("abc def"));
      QTest::keyClick(&box, Qt::Key_Left);
      if (from_home) QTest::keyClick(&box, Qt::Key_Home);
      QTest::keySequence(&box, keys);
      const Seen seen = Look(box);
      box.undo();
      return std::pair{seen, box.text()};
    };
    QLineEdit plain(form_.get());
    Seen expected = deleted(plain).first;
    QVERIFY(expected.clipboard != u"XY");  // Qt's own copies
    expected.clipboard = QStringLiteral("XY");
    const auto [seen, undone] = deleted(Line());
    QCOMPARE(seen, expected);
    QCOMPARE(undone, QStringLiteral("abc def"));
  }

  // A text set again as it stands leaves the box no older copy of it, which the box
  // would free unwiped: the text that the box holds is the one it shows.
  void aTextSetAgainIsHeldOnce() {
    TEdit& box = form_->FindControl<TEdit>("Box");
    box.SetText("same");
    box.SetText("same");
    const auto& line = static_cast<const CodePageLineEdit&>(box.LineEdit());
    QCOMPARE(line.HeldText().constData(), line.text().constData());
  }

 private:
  // The box as a user and Qt's own commands reach it.
  QLineEdit& Line() { return *form_->findChild<QLineEdit*>("Box"); }

  TApplication& application_;
  std::unique_ptr<TTestForm> form_;
};

ZENTRAVO_QT_TEST(TextTest);

}  // namespace platform

#include "text_test.moc"
