/*
 * Drives the main window by mouse, keyboard and clipboard, and checks its layout, results, error
 * messages and screen reader names. Before each test, and each data row, init loads a new form,
 * records error messages in a list in place of showing them, and counts runs of the exit command.
 * Tests then fill the edit boxes, press a button and read the boxes back, with key files made in
 * temporary folders; cleanup destroys the form.
 */
#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextLayout>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>

#include "platform/widgets/application.h"
#include "platform/widgets/text.h"
#include "testing/deadline.h"
#include "testing/fifo.h"
#include "testing/open_descriptor_count.h"
#include "testing/paint_counter.h"
#include "testing/qt_test_main.h"
#include "testing/run_endings.h"
#include "testing/standard_input.h"
#include "testing/temp_folder.h"
#include "testing/type_text.h"
#include "window/form1.h"

namespace window {

using platform::TButton;
using platform::TEdit;
using platform::TLabel;
using platform::ToQString;

// QTest finds the private slots through Q_OBJECT and runs them as tests, apart from init, cleanup
// and the _data slot. As the class stands in a .cpp file, the moc output must be included at its
// end.
class Form1Test : public QObject {
  Q_OBJECT

 public:
  explicit Form1Test(platform::TApplication& application) : application_(application) {}

 private slots:
  void init() {
    shown_.clear();
    exits_ = 0;
    application_.SetExceptionDisplay([this](const QString&, const QString& message) { shown_ << message; });
    form_ = platform::LoadForm<TForm1>(application_, 96, [this](platform::TControl*) { ++exits_; });
    Form1().show();
    QVERIFY(QTest::qWaitForWindowExposed(&Form1()));
  }
  // QTest runs this after a failed test too, so no window outlives its test.
  void cleanup() { form_.reset(); }

  void layoutComesFromTheStoredDescription_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QPoint>("position");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QColor>("background");
    QTest::addColumn<QColor>("text");
    const QColor navy(0, 0, 128), lime(0, 255, 0), red(255, 0, 0), yellow(255, 255, 0), black(0, 0, 0);
    // Label6 is expected to have the palette's own text colour, so that value is read at run time
    // instead of written as a number.
    const QColor window_text = QGuiApplication::palette().color(QPalette::WindowText);
    QTest::newRow("Label1") << "Label1" << QPoint(24, 96) << "Scegli C/D" << lime << red;
    QTest::newRow("Label2") << "Label2" << QPoint(8, 136) << "INPUT" << lime << red;
    QTest::newRow("Label4") << "Label4" << QPoint(16, 240) << "OUT" << navy << navy;
    QTest::newRow("Label7") << "Label7" << QPoint(152, 0) << "KALDORE" << yellow << black;
    QTest::newRow("Label8") << "Label8" << QPoint(96, 32) << "ZENTRAVO" << yellow << navy;
    QTest::newRow("Label3") << "Label3" << QPoint(88, 56) << "Per cifrare C, per decifrare D" << lime << red;
    QTest::newRow("Label5") << "Label5" << QPoint(8, 176) << "NOME CHIAVE?" << lime << red;
    QTest::newRow("Label6") << "Label6" << QPoint(16, 264) << "OUT" << navy << window_text;
    QTest::newRow("Label9") << "Label9" << QPoint(8, 248) << "OUTPUT" << lime << red;
  }

  void layoutComesFromTheStoredDescription() {
    QFETCH(QString, name);
    QFETCH(QPoint, position);
    QFETCH(QString, caption);
    QFETCH(QColor, background);
    QFETCH(QColor, text);
    auto& label = static_cast<QLabel&>(Form1().FindControl<TLabel>(name).Widget());
    QCOMPARE(label.pos(), position);
    QCOMPARE(label.text(), caption);
    QCOMPARE(label.palette().color(QPalette::Window), background);
    QCOMPARE(label.palette().color(QPalette::WindowText), text);
    // Without this flag Qt would not fill the label with the palette's Window colour, however
    // right that colour is.
    QVERIFY(label.autoFillBackground());
    QCOMPARE(label.font().pixelSize(), name == "Label6" ? 11 : 19);
  }

  void editBoxesAndButtonsFollowTheDesign() {
    QCOMPARE(Form1().windowTitle(), QStringLiteral("ZENTRAVO"));
    QCOMPARE(Form1().palette().color(QPalette::Window), QColor(0, 0, 128));
    const struct {
      const char* name;
      QRect bounds;
    } boxes[] = {{"Edit1", {128, 88, 41, 32}}, {"Edit2", {72, 136, 497, 32}},
                 {"Edit3", {96, 240, 489, 32}}, {"Edit4", {168, 168, 153, 32}}};
    for (const auto& box : boxes) QCOMPARE(Form1().FindControl<TEdit>(box.name).Widget().geometry(), box.bounds);

    auto& elabora = Button("Button1");
    QCOMPARE(elabora.text(), QStringLiteral("ELABORA"));
    QCOMPARE(elabora.geometry(), QRect(8, 208, 97, 33));
    QVERIFY(elabora.font().bold() && elabora.font().underline());
    QCOMPARE(elabora.cursor().shape(), Qt::WhatsThisCursor);
    auto& esci = Button("Button2");
    QCOMPARE(esci.text(), QStringLiteral("<-- Esci"));
    QCOMPARE(esci.geometry(), QRect(24, 296, 89, 25));
    QCOMPARE(esci.cursor().shape(), Qt::SplitHCursor);
    // A default or auto-default button can take the Enter key in a dialog;
    // enterAndEscapePressNoButton checks the effect from the keyboard.
    QVERIFY(!elabora.isDefault() && !elabora.autoDefault() && !esci.isDefault() && !esci.autoDefault());

    // Edit boxes and buttons lie above every label: Label9 is made after Label4 and
    // Label6 and covers them, but not the output box.
    auto& edit3 = Form1().FindControl<TEdit>("Edit3").Widget();
    // childAt gives the topmost visible child, here at (340, 255), the middle of x 96 to 584 and y
    // 240 to 271.
    QCOMPARE(Form1().childAt(edit3.geometry().center()), &edit3);
  }

  void elaboraEnciphersAndEmptiesTheOtherFields() {
    testing_support::TempFolder folder;
    // Each key value is added to a character's code, and the two larger sums come back by 220: 'A'
    // is 65 + 5 = 70, 'F'; 'z' is 122 + 200 = 322, less 220 is 102, 'f'; 0xFB is 251 + 1 = 252,
    // less 220 is 32, a space.
    const std::string key = folder.WriteKeyFile("key", {5, 200, 1});
    Type("Edit1", "c");
    Type("Edit2", "Az\u00FB");
    Type("Edit4", ToQString(key));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    QCOMPARE(shown_, QStringList());
    QCOMPARE(Text("Edit3"), std::string("Ff "));
    QCOMPARE(Text("Edit1"), "");
    QCOMPARE(Text("Edit2"), "");
    QCOMPARE(Text("Edit4"), "");

    // What the output box shows, copied and pasted into the input box, deciphers.
    Edit("Edit3").selectAll();
    Edit("Edit3").copy();
    Edit("Edit2").paste();
    Type("Edit1", "D");
    Type("Edit4", ToQString(key));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    // Typed above as U+00FB, read back as the one byte 0xFB: Text gives character codes, not
    // UTF-8.
    QCOMPARE(Text("Edit3"), std::string("Az\xFB"));
  }

  void aMissingKeyFileIsShownAndTheWindowStaysUsable() {
    testing_support::TempFolder folder;
    Type("Edit1", "C");
    Type("Edit2", "segreto");
    const std::string missing = folder.path().string() + "/missing";
    Type("Edit4", ToQString(missing));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    Type("Edit4", ToQString(missing));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);  // a second failure, a second box
    QCOMPARE(shown_, QStringList({"File not found.", "File not found."}));
    QCOMPARE(Text("Edit1"), "");
    QCOMPARE(Text("Edit4"), "");
    QCOMPARE(Text("Edit2"), "segreto");

    Type("Edit1", "C");
    // One key value for each of the seven letters of the input that the failures left in Edit2; a
    // 1 moves each to the next letter, so segreto becomes tfhsfup.
    Type("Edit4", ToQString(folder.WriteKeyFile("key", std::vector<std::int32_t>(7, 1))));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), "tfhsfup");
  }

  // A FIFO as key file: its writer sends one key value and closes while the run
  // waits for it; the second character meets the end, the window lives on.
  void aFifoWhoseWriterLeavesEndsTheRun() {
    testing_support::TempFolder folder;
    const testing_support::Fifo fifo((folder.path() / "pipe.key").string());
    // The writer's end is open before the click, so the run meets a FIFO that has a writer but no
    // data yet, and finds its end only when the thread closes.
    const int writer_end = fifo.OpenWriter();
    std::thread writer([writer_end] {
      // Gives the click time to start the run, so that the bytes arrive while it waits. They are
      // the value 5 in little-endian order.
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      (void)!::write(writer_end, "\x05\x00\x00\x00", 4);
      ::close(writer_end);
    });
    const testing_support::Deadline deadline(30);
    // Put there so that the empty Edit3 below shows that the failed run cleared it.
    Form1().FindControl<TEdit>("Edit3").SetText("earlier output");
    Type("Edit1", "C");
    Type("Edit2", "Az");
    Type("Edit4", ToQString(fifo.path()));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    // Joined before the first QCOMPARE, which leaves the function when it fails: a std::thread
    // destroyed while still joinable ends the whole program.
    writer.join();
    QCOMPARE(shown_, QStringList({"Read beyond end of file."}));
    for (const char* edit : {"Edit1", "Edit2", "Edit3", "Edit4"}) QCOMPARE(Text(edit), "");

    Type("Edit1", "C");
    Type("Edit2", "Az");
    Type("Edit4", ToQString(folder.WriteKeyFile("key", {5, 200})));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), "Ff");
    // Still the one message of the FIFO run.
    QCOMPARE(shown_.size(), 1);
  }

  void enterAndEscapePressNoButton() {
    testing_support::TempFolder folder;
    Type("Edit1", "C");
    Type("Edit2", "x");
    Type("Edit4", ToQString(folder.WriteKeyFile("key", {1})));
    Edit("Edit2").setFocus();
    QTest::keyClick(&Edit("Edit2"), Qt::Key_Return);
    QTest::keyClick(&Edit("Edit2"), Qt::Key_Enter);
    QTest::keyClick(&Edit("Edit2"), Qt::Key_Escape);
    QCOMPARE(Text("Edit2"), "x");  // the processing command did not run
    QVERIFY(Form1().isVisible());
    // The click shows that the fields were ready for a run, so the keys above did nothing because
    // they press no button: 'x' with key value 1 gives 'y'.
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), "y");
  }

  // "<-- Esci" and the close box take one road out: the exit command the window was given.
  void esciAndTheCloseBoxRunTheExitCommand() {
    QTest::mouseClick(&Button("Button2"), Qt::LeftButton);
    QCOMPARE(exits_, 1);
    QVERIFY(Form1().close());
    QCOMPARE(exits_, 2);
  }

  void tabFollowsTheDesignedOrderAndEdit1StartsFocused() {
    Form1().activateWindow();
    // Until the window is active, focusWidget() may be null.
    QVERIFY(QTest::qWaitForWindowActive(&Form1()));
    QCOMPARE(QApplication::focusWidget(), &Edit("Edit1"));
    // Starts after Edit1 and ends on it, so the order is checked as a closed ring.
    const QStringList order = {"Edit2", "Edit3", "Button1", "Button2", "Edit4", "Edit1"};
    for (const QString& next : order) {
      QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
      QCOMPARE(QApplication::focusWidget()->objectName(), next);
    }
  }

  void everyCodeSurvivesTheClipboard() {
    std::string every_code;
    // The codes include zero and the line ends, so whole std::string values are compared below; a
    // C string would end at the first code.
    for (int code = 0; code < 256; ++code) every_code += static_cast<char>(code);
    Form1().FindControl<TEdit>("Edit3").SetText(every_code);
    Edit("Edit3").selectAll();
    QTest::keySequence(&Edit("Edit3"), QKeySequence::Copy);
    Edit("Edit2").setFocus();
    QTest::keySequence(&Edit("Edit2"), QKeySequence::Paste);
    QCOMPARE(Text("Edit2"), every_code);
  }

  // No character that the output box can hold is drawn as a missing glyph.
  void everyCodeHasAGlyphInTheOutputFont() {
    const QFont font = Edit("Edit3").font();
    QStringList missing;
    for (int code = 0; code < 256; ++code) {
      const QString character = platform::ToQString(std::string(1, static_cast<char>(code)));
      QTextLayout layout(character, font);
      layout.beginLayout();
      layout.createLine();
      layout.endLayout();
      // Glyph runs exist only once a line has been laid out. Glyph index 0 is a font's missing
      // glyph, and a character without any run counts as missing too. A glyph from a font that Qt
      // falls back to counts as drawn.
      const QList<QGlyphRun> runs = layout.glyphRuns();
      const bool drawn = !runs.isEmpty() && std::ranges::all_of(runs, [](const QGlyphRun& run) {
        return !run.glyphIndexes().isEmpty() && !run.glyphIndexes().contains(0);
      });
      if (!drawn) missing << QString::number(code);
    }
    QCOMPARE(missing.join(' '), QString());
  }

  void aLongTextIsTakenWhole() {
    testing_support::TempFolder folder;
    // Well above 32,767, the length at which a QLineEdit cuts its text by default. The key file
    // needs one value for each character; a 2 turns 'a' into 'c'.
    const std::string text(100'000, 'a');
    QGuiApplication::clipboard()->setText(QString(100'000, 'a'));
    Edit("Edit2").paste();
    Type("Edit1", "C");
    Type("Edit4", ToQString(folder.WriteKeyFile("key", std::vector<std::int32_t>(text.size(), 2))));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    QCOMPARE(Text("Edit3"), std::string(text.size(), 'c'));
  }

  // Every way a run can end, 10,000 times in a row through the window, leaves the
  // descriptors as they were and the window answering.
  void soakOfEveryEnding() {
    const testing_support::EveryRunEnding every;
    auto input = testing_support::StandardInput::Piped();
    input.CloseWriteEnd();
    // Counted after the pipe is set up, so that the descriptors the test itself holds are in the
    // baseline. The write end is closed by then, so a read of standard input meets the end at once
    // instead of waiting.
    const int descriptors = testing_support::OpenDescriptorCount();
    for (const testing_support::RunEnding& ending : every.endings()) {
      shown_.clear();
      for (int run = 0; run < 10'000; ++run) {
        Form1().FindControl<TEdit>("Edit1").SetText("C");
        Form1().FindControl<TEdit>("Edit2").SetText(ending.input);
        Form1().FindControl<TEdit>("Edit4").SetText(ending.key_name);
        Button("Button1").click();
      }
      // A failing run must give exactly one message, so a lost or doubled one changes the count.
      QCOMPARE(shown_.size(), ending.message ? 10'000 : 0);
      if (ending.message) QCOMPARE(shown_.front(), QString(ending.message) + ".");
      QCOMPARE(testing_support::OpenDescriptorCount(), descriptors);
    }
    Type("Edit1", "C");
    Type("Edit2", "abc");
    Type("Edit4", ToQString(every.key()));
    QTest::mouseClick(&Button("Button1"), Qt::LeftButton);
    // The key values are 1, 2 and 3: 'a' + 1 is 'b', 'b' + 2 is 'd', 'c' + 3 is 'f'.
    QCOMPARE(Text("Edit3"), "bdf");
  }

  // ELABORA overlaps the output box; pressing it must not repaint the box, which
  // would lay out its whole text again.
  void pressingElaboraLeavesTheOutputBoxUnpainted() {
    Form1().FindControl<TEdit>("Edit3").SetText(std::string(10'000, 'x'));
    // Delivers the paint that SetText asked for before the counter is installed, which would count
    // it otherwise.
    QCoreApplication::processEvents();
    const testing_support::PaintCounter paints(Edit("Edit3"));
    QTest::mousePress(&Button("Button1"), Qt::LeftButton);
    QCoreApplication::processEvents();
    // The button spans x 8 to 104 and y 208 to 240, and the box starts at (96, 240), so they share
    // nine pixels of one row. The count is read before the release, which completes the click and
    // runs the command on the box.
    QCOMPARE(paints.count(), 0);
    QTest::mouseRelease(&Button("Button1"), Qt::LeftButton);
  }

  // The names a screen reader says: the labels' captions, and the exit button's word
  // without its arrow; the choice box's description is the instruction that says
  // what C and D do.
  void controlsCarryTheNamesOfTheirLabels() {
    const struct {
      const char* control;
      const char* name;
      const char* description;
    } rows[] = {{"Edit1", "Scegli C/D", "Per cifrare C, per decifrare D"},
                {"Edit2", "INPUT", ""},
                {"Edit3", "OUTPUT", ""},
                {"Edit4", "NOME CHIAVE?", ""},
                {"Button1", "ELABORA", ""},
                {"Button2", "Esci", ""}};
    for (const auto& row : rows) {
      QWidget* widget = Form1().findChild<QWidget*>(row.control);
      QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(widget);
      QVERIFY(accessible != nullptr);
      QCOMPARE(accessible->text(QAccessible::Name), QString(row.name));
      QCOMPARE(accessible->text(QAccessible::Description), QString(row.description));
    }
  }

 private:
  // Valid from init to cleanup; outside them form_ is null.
  TForm1& Form1() { return *form_; }
  // The box as the user reaches it, whose own commands (select all, copy, paste) stand
  // for the keys that run them.
  QLineEdit& Edit(const char* name) { return *Form1().findChild<QLineEdit*>(name); }
  QPushButton& Button(const char* name) { return Form1().FindControl<TButton>(name).PushButton(); }
  std::string Text(const char* name) { return Form1().FindControl<TEdit>(name).Text(); }
  // Types `characters` into the edit box `name`, a key press each. A text of codes,
  // such as a key file's name, is typed as ToQString(text).
  void Type(const char* name, const QString& characters) {
    // Nothing here clears the box: typed characters join what it already holds, so callers count
    // on an empty one.
    Edit(name).setFocus();
    testing_support::TypeText(Edit(name), characters);
  }

  platform::TApplication& application_;
  std::unique_ptr<TForm1> form_;
  QStringList shown_;
  int exits_ = 0;  // runs of the exit command
};

// Runs before main, as the initialisation of a static constant; the shared main then finds the
// class under the name Form1Test.
ZENTRAVO_QT_TEST(Form1Test);

}  // namespace window

#include "form1_test.moc"
