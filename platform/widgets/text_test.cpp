#include <QClipboard>
#include <QGuiApplication>
#include <QTest>

#include <memory>
#include <string>

#include "platform/system/exception.h"
#include "platform/widgets/test_form.h"
#include "platform/widgets/text.h"
#include "testing/qt_test_main.h"
#include "testing/type_text.h"

namespace platform {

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
