/*
 * Runs forms, edit boxes, error boxes and the application's event loop against real Qt widgets,
 * and checks what a user would see or type. One application object, made in main, serves the whole
 * run, while forms are built anew inside the test that needs them. Some tests load a small form's
 * description unchanged; others take its text, alter it and hand it to a bare form. Qt Test calls
 * the private slots in order, and a slot ending in _data supplies the rows for the slot of the
 * same name. The tests that paste or copy set or clear the clipboard first, since it outlives a
 * single test.
 */
#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <limits>
#include <memory>

#include "platform/system/exception.h"
#include "platform/widgets/application.h"
#include "platform/widgets/error_box.h"
#include "platform/widgets/form.h"
#include "platform/widgets/text.h"
#include "testing/type_text.h"

namespace platform {
namespace {

// A form of the test's own, with one handler and what closing it runs.
class TTestForm : public TForm {
 public:
  // The handler is registered during construction because a description refers to it by name
  // (OnClick = Clicked), and a name that is not registered by the time the description is read is
  // an error.
  explicit TTestForm(TApplication& application, THandler close_command = {}) : TForm(application) {
    RegisterHandler("Clicked", [this](TControl*) { ++clicks; });
    SetCloseCommand(std::move(close_command));
  }
  static constexpr const char* kDescription = ":/testdata/small_form.description";
  // Must match the class at the head of the description: a description that opens with another
  // class is refused.
  QString ClassName() const override { return QStringLiteral("TTestForm"); }
  int clicks = 0;
};

QString SmallForm() { return TApplication::ReadResource(TTestForm::kDescription); }

}  // namespace

class WidgetsTest : public QObject {
  Q_OBJECT

 public:
  explicit WidgetsTest(TApplication& application) : application_(application) {}

 private slots:
  void descriptionBuildsTheForm() {
    // The literal positions below hold where the window font's line is 13 pixels high at 96 pixels
    // per inch. With a line of 14, the box's left edge of 52 would become 52 * 14 / 13 = 56.
    const std::unique_ptr<TTestForm> loaded = LoadForm<TTestForm>(application_, 96);
    TTestForm& form = *loaded;
    QCOMPARE(form.windowTitle(), QStringLiteral("Prova \"uno\""));
    QCOMPARE(form.pos(), QPoint(10, 20));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(0, 0, 128));

    auto& label = static_cast<QLabel&>(form.FindControl<TLabel>("Caption1").Widget());
    QCOMPARE(label.text(), QStringLiteral("Città"));
    QCOMPARE(label.pos(), QPoint(26, 39));
    QCOMPARE(label.font().pixelSize(), 19);
    QVERIFY(label.font().bold());
    QCOMPARE(label.palette().color(QPalette::Window), QColor(0, 255, 0));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    // The caption's width depends on the font Qt finds, so the expected size is measured with the
    // label's own font instead of being written as a number.
    const QFontMetrics metrics(label.font());
    QCOMPARE(label.size(), QSize(metrics.horizontalAdvance("Città"), metrics.height()));  // sized to its caption

    QCOMPARE(form.FindControl<TEdit>("Box").Widget().geometry(), QRect(52, 65, 130, 26));
    QCOMPARE(form.FindControl<TButton>("Press").Widget().cursor().shape(), Qt::WhatsThisCursor);

    // The click goes the whole way: button, OnClick in the description, handler found by name,
    // counter in the form.
    QTest::mouseClick(&form.FindControl<TButton>("Press").Widget(), Qt::LeftButton);
    QCOMPARE(form.clicks, 1);
  }

  // A row makes one change to a good description and gives a part of the message expected. Line
  // numbers count in the altered text.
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
    QTest::newRow("unknown font style") << "[bold]" << "[heavy]" << "line 20: unknown font style heavy";
    QTest::newRow("number wanted") << "Left = 52" << "Left = \"52\"" << "line 23: a number expected, a string found";
    QTest::newRow("unreadable value") << "Width = 130" << "Width = 13x" << "line 25: cannot read the value 13x";
    // Dropping the brace before Box leaves one more opened than closed. This row looks for no line
    // number.
    QTest::newRow("unclosed component") << "  }\n  Box" << "  Box" << "never closed";
    QTest::newRow("another form's description") << "Form: TTestForm {" << "Form: TOther {" << "describes a TOther";
    // From here on the statement itself cannot be read, so the message quotes it; in the rows
    // above that name a class or property, the form is right and only the name is unknown.
    QTest::newRow("component without its brace") << "Box: TEdit {" << "Box: TEdit" << "line 22: cannot read: Box: TEdit";
    QTest::newRow("class that is no name") << "Box: TEdit {" << "Box: 2Edit {" << "line 22: cannot read: Box: 2Edit {";
    QTest::newRow("property without a value") << "Left = 52" << "Left =" << "line 23: cannot read: Left =";
    QTest::newRow("property that is no name") << "Left = 52" << "Le-ft = 52" << "line 23: cannot read: Le-ft = 52";
    // Unlike heavy, which reads as a name but is no style, 2x starts with a digit and fails as a
    // name.
    QTest::newRow("set item that is no name") << "[bold]" << "[bold, 2x]" << "line 20: not a name in a set: 2x";
  }

  // Spaces around the separators of a statement are optional, and tabs count as spaces.
  void statementsReadWithAnySpacing() {
    QString text = SmallForm();
    for (const auto& [from, to] : {std::pair{"Box: TEdit {", "Box:TEdit{"}, std::pair{"Left = 52", "Left=52"},
                                   std::pair{"Top = 65", "Top\t=\t 65"}}) {
      // Without this check, a change to the resource would turn the replacement into nothing and
      // the test would pass on unaltered text.
      QVERIFY(text.contains(from));
      text.replace(from, to);
    }
    TTestForm form(application_);
    form.ReadDescription(text, "small", 96);
    // The same rectangle as from the unaltered description, so the spacing changed none of the
    // values.
    QCOMPARE(form.FindControl<TEdit>("Box").Widget().geometry(), QRect(52, 65, 130, 26));
  }

  void descriptionErrorsNameTheirLine() {
    QFETCH(QString, change_from);
    QFETCH(QString, change_to);
    QFETCH(QString, message);
    QString text = SmallForm();
    QVERIFY(text.contains(change_from));
    text.replace(change_from, change_to);
    // A bare form is used, not LoadForm, so that the altered text can be passed in.
    TTestForm form(application_);
    try {
      form.ReadDescription(text, "small", 96);
      QFAIL("the description was accepted");
    } catch (const Exception& failure) {
      // The message is also given as the explanation, so a failing row prints what was really
      // said.
      QVERIFY2(QString(failure.Message()).contains(message), failure.Message());
      // The name passed to ReadDescription leads the message and tells which description is at
      // fault.
      QVERIFY2(QString(failure.Message()).startsWith("small"), failure.Message());
    }
  }

  // At other densities the window font grows first; then everything is scaled by the
  // line height of that font over the designed 13 pixels.
  void layoutScalesWithTheScreen_data() {
    QTest::addColumn<int>("pixels_per_inch");
    QTest::newRow("96") << 96;
    QTest::newRow("120") << 120;
    QTest::newRow("144") << 144;
  }

  void layoutScalesWithTheScreen() {
    QFETCH(int, pixels_per_inch);
    // The height grows with the density: at 120 it is -11 * 120 / 96 = -13.75, rounded to -14. Its
    // absolute value is the pixel size checked below.
    TFont window_font{"MS Sans Serif", ScaleRounded(-11, pixels_per_inch, 96)};
    const int line_height = QFontMetrics(window_font.ToQFont()).height();
    // With a line of 16 pixels, 52 becomes 52 * 16 / 13 = 64, and 19 becomes 23.4, rounded to 23.
    // A line of 13 leaves the design as it is.
    const auto scaled = [&](int value) { return line_height == 13 ? value : ScaleRounded(value, line_height, 13); };

    const std::unique_ptr<TTestForm> loaded = LoadForm<TTestForm>(application_, pixels_per_inch);
    TTestForm& form = *loaded;
    QCOMPARE(form.FindControl<TEdit>("Box").Widget().geometry(),
             QRect(scaled(52), scaled(65), scaled(130), scaled(26)));
    QCOMPARE(form.FindControl<TLabel>("Caption1").Widget().font().pixelSize(), scaled(19));
    QCOMPARE(form.font().pixelSize(), std::abs(window_font.height));
    QCOMPARE(form.OuterSize(), QSize(scaled(300), scaled(200)));
    // Guards the test itself: if the font did not grow, the comparisons above would hold without
    // anything being scaled.
    if (pixels_per_inch > 96) QVERIFY(line_height > 13);
  }

  void textsRoundTripThroughTheirCharacters() {
    std::string every_code;
    // An int counter is needed, as a char could not reach 256 and end the loop. Code 0 is appended
    // like the others.
    for (int code = 0; code < 256; ++code) every_code += static_cast<char>(code);
    const QString characters = ToQString(every_code);
    QCOMPARE(characters.size(), 256);
    QCOMPARE(FromQString(characters), every_code);
    // A raw newline has no code. As all 256 codes came back above, code 10 must be shown as some
    // other character.
    QVERIFY_THROWS_EXCEPTION(Exception, FromQString(QStringLiteral("a\nb")));
  }

  void editBoxesRefuseCharactersWithoutACode() {
    const std::unique_ptr<TTestForm> loaded = LoadForm<TTestForm>(application_, 96);
    TTestForm& form = *loaded;
    TEdit& box = form.FindControl<TEdit>("Box");
    QLineEdit& line = box.LineEdit();
    testing_support::TypeText(line, QStringLiteral("\u20ACa\u00E8"));  // €, a, è have codes
    // The literal is split because a hex escape takes in as many hex digits as follow, and the
    // letter a is one.
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8"));
    testing_support::TypeText(line, QStringLiteral("\u0100"));  // Ā has none
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8"));
    QGuiApplication::clipboard()->setText(QStringLiteral("ok\nnot"));
    line.paste();
    // The paste is refused whole because of its newline: not even the ok before it goes in.
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8"));
    QGuiApplication::clipboard()->setText(QStringLiteral("\u2400\u2421"));  // codes 0 and 127
    line.paste();
    // The length is given because the text holds a zero, at which a string built from a plain
    // literal would end.
    QCOMPARE(box.Text(), std::string("\x80" "a" "\xE8\x00\x7F", 5));
  }

  void editBoxesHaveNoLengthLimit() {
    const std::unique_ptr<TTestForm> loaded = LoadForm<TTestForm>(application_, 96);
    TTestForm& form = *loaded;
    TEdit& box = form.FindControl<TEdit>("Box");
    // Well above 32767, the length at which a QLineEdit cuts its text by default.
    const std::string long_text(100'000, 'x');
    QGuiApplication::clipboard()->setText(ToQString(long_text));
    box.LineEdit().paste();
    QCOMPARE(box.Text().size(), long_text.size());
  }

  void failuresInHandlersAreShownAndTheLoopGoesOn() {
    QStringList shown;
    // Failures are recorded here instead of being displayed, so no box waits for someone to close
    // it.
    application_.SetExceptionDisplay([&](const QString& title, const QString& message) { shown << title + "|" + message; });
    application_.Dispatch([](TControl*) { throw Exception("File not found"); }, nullptr);
    application_.Dispatch([](TControl*) { throw Exception("Done."); }, nullptr);
    application_.Dispatch([](TControl*) {}, nullptr);
    const QString title = application_.Title();
    // A full stop is added even to a message that has one, hence the two after Done. The handler
    // that throws nothing adds no entry.
    QCOMPARE(shown, QStringList({title + "|File not found.", title + "|Done.."}));
  }

  void titlesComeFromTheExecutableName_data() {
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("title");
    QTest::newRow("plain") << "/usr/bin/zentravo" << "zentravo";
    // Capitals after the first letter are lowered, but a lower-case first letter, as in the row
    // above, is not raised.
    QTest::newRow("upper case") << "/opt/tools/ROT.EXE" << "Rot";
    // The name is cut at its first dot, not its last, so a name that starts with a dot leaves an
    // empty title.
    QTest::newRow("several dots") << "/apps/run.me.exe" << "run";
    QTest::newRow("dot first") << "/apps/.hidden" << "";
  }

  void titlesComeFromTheExecutableName() {
    QFETCH(QString, path);
    QFETCH(QString, title);
    QCOMPARE(TitleFromExecutable(path), title);
  }

  void errorBoxCopiesItsCaptionAndText() {
    ErrorBox box("zentravo", "File not found.");
    QCOMPARE(box.icon(), QMessageBox::Critical);
    QCOMPARE(box.standardButtons(), QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(box.windowModality(), Qt::ApplicationModal);
    // Cleared first, so that text left by an earlier test cannot pass for the box's copy.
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
    // A centred caption has equal room on both sides, so keeping 77 pixels free on the right takes
    // 77 on the left too: a caption 200 pixels wide needs a box of 354.
    const int centred_caption = QFontMetrics(title_font).horizontalAdvance(caption) + 2 * 77;
    QVERIFY2(box.width() >= centred_caption, qPrintable(QStringLiteral("%1 < %2").arg(box.width()).arg(centred_caption)));
    QVERIFY(box.width() >= QFontMetrics(box.font()).horizontalAdvance(text));  // the text still fits
  }

  void errorBoxGivesTheFocusBack() {
    const std::unique_ptr<TTestForm> loaded = LoadForm<TTestForm>(application_, 96);
    TTestForm& form = *loaded;
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QWidget& box = form.FindControl<TEdit>("Box").Widget();
    box.setFocus();
    // Set before Show, which returns only once the box is closed: the timer fires inside the box's
    // own loop and accepts it.
    QTimer::singleShot(50, [] {
      if (auto* error_box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) error_box->accept();
    });
    ErrorBox::Show("zentravo", "File not found.");
    // The window system hands activation back in its own time, so this and the focus are polled
    // for instead of checked once.
    QTRY_COMPARE(QApplication::activeWindow(), &form);
    QTRY_COMPARE(QApplication::focusWidget(), &box);
  }

  void closingTheMainFormRunsItsCloseCommand() {
    std::unique_ptr<TTestForm> loaded =
        LoadForm<TTestForm>(application_, 96, [this](TControl*) { application_.Terminate(); });
    // Taken before the pointer is moved into Run. Moving a unique_ptr leaves the form where it is,
    // so the reference stays good for the timer.
    TTestForm& form = *loaded;
    bool stuck = false;
    const QObject watchdog;  // the timer goes with the test
    // A zero delay holds the close back until the loop runs, so that Terminate has a loop to end.
    QTimer::singleShot(0, &form, [&] { form.close(); });
    QTimer::singleShot(10'000, &watchdog, [&] {
      stuck = true;
      QCoreApplication::quit();
    });
    QCOMPARE(application_.Run(std::move(loaded)), 0);
    // A quit by the watchdog also ends the loop with 0, so the result of Run alone would not show
    // that closing failed.
    QVERIFY(!stuck);
  }

 private:
  TApplication& application_;
};

}  // namespace platform

int main(int argc, char** argv) {
  // Built before the test object and destroyed after it, since the test keeps a reference and
  // widgets need a living application.
  platform::TApplication application(argc, argv);
  platform::WidgetsTest test(application);
  return QTest::qExec(&test, argc, argv);
}

#include "widgets_test.moc"
