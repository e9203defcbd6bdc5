/*
 * Tests reading by editing the text of TTestForm::Description() and passing the result to
 * ReadDescription of a fresh TTestForm. One test changes only spacing and expects the same
 * geometry; the other breaks one thing per row and expects an Exception. Expected line numbers
 * count lines of that shared text, so adding or removing a line there shifts them.
 */
#include <QTest>

#include "platform/system/exception.h"
#include "platform/widgets/test_form.h"
#include "testing/qt_test_main.h"

namespace platform {

// The reading of a stored description: what it accepts, and the line that each
// refusal names, whether the text cannot be read or names what no class takes.
class DescriptionTest : public QObject {
  Q_OBJECT

 public:
  explicit DescriptionTest(TApplication& application) : application_(application) {}

 private slots:
  // Spaces around the separators of a statement are optional, and tabs count as spaces.
  void statementsReadWithAnySpacing() {
    QString text = TTestForm::Description();
    for (const auto& [from, to] : {std::pair{"Box: TEdit {", "Box:TEdit{"}, std::pair{"Left = 52", "Left=52"},
                                   std::pair{"Top = 65", "Top\t=\t 65"}}) {
      // Without this check, a fragment missing from the text would leave it unchanged and the test
      // would pass without trying the spacing.
      QVERIFY(text.contains(from));
      text.replace(from, to);
    }
    TTestForm form(application_);
    form.ReadDescription(text, "small", 96);
    // Left and Top come from rewritten lines. At 96 pixels per inch nothing is scaled, so the
    // description's numbers are the widget's.
    QCOMPARE(form.FindControl<TEdit>("Box").Widget().geometry(), QRect(52, 65, 130, 26));
  }

  void descriptionErrorsNameTheirLine_data() {
    QTest::addColumn<QString>("change_from");
    QTest::addColumn<QString>("change_to");
    QTest::addColumn<QString>("message");
    QTest::newRow("unknown class") << "Box: TEdit {" << "Box: TMemo {" << "line 22: unknown class TMemo";
    QTest::newRow("unknown property") << "Top = 39" << "Topp = 39" << "line 15: TLabel has no property Topp";
    QTest::newRow("unknown form property") << "Top = 20" << "Topp = 20" << "line 4: TTestForm has no property Topp";
    QTest::newRow("button colour") << "Caption = \"Premi\"" << "Caption = \"Premi\"\n    Color = clLime"
                                   << "line 35: TButton has no property Color";
    QTest::newRow("unknown handler") << "OnClick = Clicked" << "OnClick = Pressed" << "line 35: unknown handler Pressed";
    QTest::newRow("unknown colour") << "Color = clLime" << "Color = clPink" << "line 17: unknown colour clPink";
    QTest::newRow("unknown pointer") << "Cursor = crHelp" << "Cursor = crHand" << "line 36: unknown pointer crHand";
    // A well-formed set: the text parses, and the name is refused only when the font style is
    // read. The last row's 2x is not even a name.
    QTest::newRow("unknown font style") << "[bold]" << "[heavy]" << "line 20: unknown font style heavy";
    QTest::newRow("number wanted") << "Left = 52" << "Left = \"52\"" << "line 23: a number expected, a string found";
    QTest::newRow("unreadable value") << "Width = 130" << "Width = 13x" << "line 25: cannot read the value 13x";
    // Drops the brace that ends the component before Box, leaving one brace too few by the end of
    // the text.
    QTest::newRow("unclosed component") << "  }\n  Box" << "  Box" << "never closed";
    QTest::newRow("another form's description") << "Form: TTestForm {" << "Form: TOther {" << "describes a TOther";
    QTest::newRow("component without its brace") << "Box: TEdit {" << "Box: TEdit" << "line 22: cannot read: Box: TEdit";
    QTest::newRow("class that is no name") << "Box: TEdit {" << "Box: 2Edit {" << "line 22: cannot read: Box: 2Edit {";
    QTest::newRow("property without a value") << "Left = 52" << "Left =" << "line 23: cannot read: Left =";
    QTest::newRow("property that is no name") << "Left = 52" << "Le-ft = 52" << "line 23: cannot read: Le-ft = 52";
    QTest::newRow("set item that is no name") << "[bold]" << "[bold, 2x]" << "line 20: not a name in a set: 2x";
  }

  void descriptionErrorsNameTheirLine() {
    QFETCH(QString, change_from);
    QFETCH(QString, change_to);
    QFETCH(QString, message);
    QString text = TTestForm::Description();
    QVERIFY(text.contains(change_from));
    text.replace(change_from, change_to);
    // A new form for each row, since a refused description can leave properties set and earlier
    // controls created.
    TTestForm form(application_);
    try {
      form.ReadDescription(text, "small", 96);
      QFAIL("the description was accepted");
    } catch (const Exception& failure) {
      QVERIFY2(QString(failure.Message()).contains(message), failure.Message());
      QVERIFY2(QString(failure.Message()).startsWith("small"), failure.Message());
    }
  }

 private:
  TApplication& application_;
};

ZENTRAVO_QT_TEST(DescriptionTest);

}  // namespace platform

#include "description_test.moc"
