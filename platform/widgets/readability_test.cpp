#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QTest>

#include <memory>
#include <optional>

#include "platform/widgets/application.h"
#include "platform/widgets/form.h"
#include "platform/widgets/readability.h"
#include "testing/qt_test_main.h"

namespace platform {
namespace {

// A desktop's scheme as Qt's KDE platform theme turns a kdeglobals into a palette:
// the surfaces and texts that matter here, the same in every colour group.
QPalette Scheme(QRgb window, QRgb window_text, QRgb base, QRgb button, QRgb highlight, QRgb highlighted_text) {
  QPalette palette;
  palette.setColor(QPalette::Window, QColor(window));
  palette.setColor(QPalette::WindowText, QColor(window_text));
  palette.setColor(QPalette::Base, QColor(base));
  palette.setColor(QPalette::Text, QColor(window_text));
  palette.setColor(QPalette::Button, QColor(button));
  palette.setColor(QPalette::ButtonText, QColor(window_text));
  palette.setColor(QPalette::Highlight, QColor(highlight));
  palette.setColor(QPalette::HighlightedText, QColor(highlighted_text));
  return palette;
}

// The colours of KDE's Breeze, Breeze Dark and a black high-contrast scheme.
QPalette Breeze() {
  return Scheme(qRgb(239, 240, 241), qRgb(35, 38, 39), qRgb(252, 252, 252), qRgb(239, 240, 241), qRgb(61, 174, 233),
                qRgb(252, 252, 252));
}
QPalette BreezeDark() {
  return Scheme(qRgb(42, 46, 50), qRgb(252, 252, 252), qRgb(27, 30, 32), qRgb(49, 54, 59), qRgb(61, 174, 233),
                qRgb(252, 252, 252));
}
QPalette HighContrastBlack() {
  return Scheme(qRgb(0, 0, 0), qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(0, 0, 0), qRgb(26, 235, 255), qRgb(0, 0, 0));
}

// What Qt draws with where the desktop gives no scheme.
QPalette QtDefault() { return std::unique_ptr<QStyle>(QStyleFactory::create("Fusion"))->standardPalette(); }

const QColor kRed(255, 0, 0), kNavy(0, 0, 128), kBlack(0, 0, 0);

// Counts the PaletteChange events of the widgets it watches.
struct PaletteChangeCounter : QObject {
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::PaletteChange) ++palette_changes;
    return false;
  }
  int palette_changes = 0;
};

// A form that the test describes, with no handlers, that counts the passes in which
// it works its colours out again for the desktop's scheme.
class TSchemeForm : public TForm {
 public:
  using TForm::TForm;
  QString ClassName() const override { return QStringLiteral("TSchemeForm"); }
  int scheme_passes = 0;

 protected:
  void SchemeFollowed() override { ++scheme_passes; }
};

// Delivers what is posted, and what that posts in turn: Qt 6.4 posts the application's
// palette to a shown window, and the form posts its pass behind what it hears.
void DeliverPostedEvents() {
  for (int round = 0; round < 10; ++round) QCoreApplication::processEvents();
}

// Two edit boxes and a button in the window's designed text colours, one edit box
// with a background of its own, and the window's overlapping labels: "Faint" in the
// window-text colour on navy, mostly painted over by "Cover", and "Clear", which
// nothing covers.
constexpr const char* kSchemeForm = R"(Form: TSchemeForm {
  Color = clNavy
  Font.Color = clWindowText
  Font.Height = -11
  Font.Name = "MS Sans Serif"
  Faint: TLabel {
    Left = 16
    Top = 264
    Caption = "OUT"
  }
  Clear: TLabel {
    Left = 200
    Top = 20
    Caption = "OUT"
  }
  Cover: TLabel {
    Left = 8
    Top = 248
    Caption = "OUTPUT"
    Color = clLime
    Font.Color = clRed
    Font.Height = -19
    Font.Style = [bold]
  }
  Input: TEdit {
    Left = 72
    Top = 136
    Width = 497
    Height = 32
    Font.Color = clRed
    Font.Height = -19
  }
  Output: TEdit {
    Left = 96
    Top = 176
    Width = 489
    Height = 32
    Font.Color = clNavy
    Font.Height = -19
  }
  Coloured: TEdit {
    Left = 96
    Top = 56
    Width = 89
    Height = 32
    Color = clBlack
    Font.Color = clNavy
  }
  Press: TButton {
    Left = 8
    Top = 208
    Width = 97
    Height = 33
    Caption = "ELABORA"
    Font.Color = clBlack
  }
})";

}  // namespace

class ReadabilityTest : public QObject {
  Q_OBJECT

 public:
  explicit ReadabilityTest(TApplication& application) : application_(application) {}

 private slots:
  void cleanup() { QApplication::setPalette(QtDefault()); }

  void contrastRatiosAreTheGuidelinesOnes_data() {
    QTest::addColumn<QColor>("a");
    QTest::addColumn<QColor>("b");
    QTest::addColumn<double>("ratio");
    QTest::newRow("black on white, the most") << kBlack << QColor(Qt::white) << 21.0;
    QTest::newRow("a colour on itself, the least") << kNavy << kNavy << 1.0;
    QTest::newRow("red on white") << kRed << QColor(Qt::white) << 4.0;
    QTest::newRow("navy on black") << kNavy << kBlack << 1.3;
  }
  void contrastRatiosAreTheGuidelinesOnes() {
    QFETCH(QColor, a);
    QFETCH(QColor, b);
    QFETCH(double, ratio);
    QCOMPARE(qRound(ContrastRatio(a, b) * 10) / 10.0, ratio);
    QCOMPARE(ContrastRatio(b, a), ContrastRatio(a, b));
  }

  // Where the text keeps 3:1 on the scheme, nothing is changed, so that the control
  // is drawn exactly as before; elsewhere the text reads on the light surfaces, and
  // the selection on them.
  void textsTakeLightSurfacesWhereTheSchemeWouldHideThem_data() {
    QTest::addColumn<QPalette>("scheme");
    QTest::addColumn<int>("text_role");
    QTest::addColumn<int>("background_role");
    QTest::addColumn<QColor>("text");
    QTest::addColumn<bool>("changed");
    const int text = QPalette::Text, base = QPalette::Base, button_text = QPalette::ButtonText,
              button = QPalette::Button;
    QTest::newRow("Qt's default, red edit box") << QtDefault() << text << base << kRed << false;
    QTest::newRow("Qt's default, navy edit box") << QtDefault() << text << base << kNavy << false;
    QTest::newRow("Qt's default, button") << QtDefault() << button_text << button << kBlack << false;
    QTest::newRow("Breeze, red edit box: 3.9") << Breeze() << text << base << kRed << false;
    QTest::newRow("Breeze, button") << Breeze() << button_text << button << kBlack << false;
    QTest::newRow("Breeze Dark, red edit box: 4.2") << BreezeDark() << text << base << kRed << false;
    QTest::newRow("Breeze Dark, navy edit box: 1.1") << BreezeDark() << text << base << kNavy << true;
    QTest::newRow("Breeze Dark, button: 2.0") << BreezeDark() << button_text << button << kBlack << true;
    QTest::newRow("black, red edit box: 5.3") << HighContrastBlack() << text << base << kRed << false;
    QTest::newRow("black, navy edit box: 1.3") << HighContrastBlack() << text << base << kNavy << true;
    QTest::newRow("black, button: 1.0") << HighContrastBlack() << button_text << button << kBlack << true;
    QPalette dark_when_inactive = QtDefault();
    dark_when_inactive.setColor(QPalette::Inactive, QPalette::Base, QColor(27, 30, 32));
    QTest::newRow("dark only while the window is inactive") << dark_when_inactive << text << base << kNavy << true;
  }
  void textsTakeLightSurfacesWhereTheSchemeWouldHideThem() {
    QFETCH(QPalette, scheme);
    QFETCH(int, text_role);
    QFETCH(int, background_role);
    QFETCH(QColor, text);
    QFETCH(bool, changed);
    const auto text_colour_role = static_cast<QPalette::ColorRole>(text_role);
    const auto background_colour_role = static_cast<QPalette::ColorRole>(background_role);
    QPalette designed = scheme;
    designed.setColor(text_colour_role, text);
    designed.setColor(QPalette::Window, kNavy);  // the form's, which the corners of a button show

    const std::optional<QPalette> readable = ReadablePalette(designed, text_colour_role, background_colour_role);
    QCOMPARE(readable.has_value(), changed);
    if (!readable) return;
    const QPalette light = QtDefault();
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
      QCOMPARE(readable->color(group, text_colour_role), text);
      QCOMPARE(readable->color(group, QPalette::Window), kNavy);
      QCOMPARE(readable->color(group, background_colour_role).rgba(), light.color(background_colour_role).rgba());
      QVERIFY(ContrastRatio(text, readable->color(group, background_colour_role)) >= kLeastTextContrast);
      QVERIFY(ContrastRatio(readable->color(group, QPalette::HighlightedText),
                            readable->color(group, QPalette::Highlight)) >= kLeastTextContrast);
    }
  }

  // The light surfaces are every colour that Qt's own light palette draws a box or a
  // button face with, so that such a control looks as it does with no scheme at all.
  void lightSurfacesAreQtsOwnLightPalette() {
    QPalette designed = HighContrastBlack();
    designed.setColor(QPalette::Text, kNavy);
    const QPalette readable = ReadablePalette(designed, QPalette::Text, QPalette::Base).value();
    const QPalette light = QtDefault();
    for (const QPalette::ColorRole role :
         {QPalette::Base, QPalette::AlternateBase, QPalette::Button, QPalette::Light, QPalette::Midlight, QPalette::Mid,
          QPalette::Dark, QPalette::Shadow, QPalette::Highlight, QPalette::HighlightedText}) {
      QCOMPARE(readable.color(QPalette::Active, role).rgba(), light.color(QPalette::Active, role).rgba());
    }
  }

  void captionsCountOnlyWhatIsLeftUncovered() {
    QWidget parent;
    QFont font;
    font.setPixelSize(11);
    auto* below = new QWidget(&parent);  // stacked under the caption: covers nothing
    below->setGeometry(0, 0, 100, 100);
    auto* caption = new QLabel("OUT", &parent);
    caption->setFont(font);
    caption->move(16, 16);
    caption->adjustSize();
    QCOMPARE(UncoveredShareOfCaption(*caption), 1.0);

    auto* hidden = new QWidget(&parent);
    hidden->setGeometry(0, 0, 100, 100);
    hidden->hide();
    QCOMPARE(UncoveredShareOfCaption(*caption), 1.0);

    auto* corner = new QWidget(&parent);
    corner->setGeometry(caption->geometry().right() - 1, 0, 100, 100);
    const double after_corner = UncoveredShareOfCaption(*caption);
    QVERIFY2(after_corner >= kLeastReadableShare && after_corner < 1.0, qPrintable(QString::number(after_corner)));

    auto* upper_part = new QWidget(&parent);
    upper_part->setGeometry(0, 0, 100, 16 + caption->height() / 2 + 1);
    QVERIFY(UncoveredShareOfCaption(*caption) < kLeastReadableShare);
  }

  // Through the form: the hooks that its controls call, and the labels that a screen
  // reader is shown.
  void formsKeepTheirTextsReadable_data() {
    QTest::addColumn<QPalette>("scheme");
    QTest::addColumn<bool>("output_light");
    QTest::addColumn<bool>("clear_read");
    QTest::newRow("Qt's default") << QtDefault() << false << false;  // black on navy: 1.3
    QTest::newRow("Breeze") << Breeze() << false << false;
    QTest::newRow("Breeze Dark") << BreezeDark() << true << true;
    QTest::newRow("black high contrast") << HighContrastBlack() << true << true;
  }
  void formsKeepTheirTextsReadable() {
    QFETCH(QPalette, scheme);
    QFETCH(bool, output_light);
    QFETCH(bool, clear_read);
    QApplication::setPalette(scheme);
    TSchemeForm form(application_);
    form.ReadDescription(kSchemeForm, "scheme form", 96);

    const QPalette& input = form.FindControl<TEdit>("Input").Widget().palette();
    QCOMPARE(input.color(QPalette::Base), scheme.color(QPalette::Base));  // red reads on every one of them
    const QPalette& output = form.FindControl<TEdit>("Output").Widget().palette();
    QCOMPARE(output.color(QPalette::Base), output_light ? QColor(Qt::white) : scheme.color(QPalette::Base));
    const QPalette& button = form.FindControl<TButton>("Press").Widget().palette();
    QCOMPARE(button.color(QPalette::Button),
             output_light ? QtDefault().color(QPalette::Button) : scheme.color(QPalette::Button));
    QCOMPARE(button.color(QPalette::Window), kNavy);
    // A pair the description gives both colours of stays as designed, however faint.
    const QPalette& coloured = form.FindControl<TEdit>("Coloured").Widget().palette();
    QCOMPARE(coloured.color(QPalette::Base), kBlack);

    std::vector<QString> read;
    for (const QWidget* widget : form.ReadableControls()) read.push_back(widget->objectName());
    const std::vector<QString> labels = {"Cover", "Input", "Output", "Coloured", "Press"};
    std::vector<QString> expected = labels;
    if (clear_read) expected.insert(expected.begin(), "Clear");
    QCOMPARE(read, expected);  // never "Faint", which "Cover" hides whatever its colour
  }

  // A scheme switched while the form is open: to the whole application, or, as a
  // platform theme gives it, to one class of widgets, or to the application and then
  // to buttons and edit boxes, in one train of events. The form works its colours out
  // once, after the train: every control then has the very palette that a form made
  // under the new scheme has, and a screen reader reads the same controls ("Clear", in
  // the window-text colour, is read on dark schemes only); what the user typed and
  // selected stays.
  void formsFollowASchemeSwitchedWhileOpen_data() {
    QTest::addColumn<QPalette>("from");
    QTest::addColumn<QPalette>("to");
    QTest::addColumn<QByteArrayList>("to_classes");  // an empty name: the application's palette
    const QByteArrayList application{QByteArray()};
    QTest::newRow("Qt's default to Breeze Dark") << QtDefault() << BreezeDark() << application;
    QTest::newRow("Breeze to black high contrast") << Breeze() << HighContrastBlack() << application;
    QTest::newRow("Breeze Dark to Breeze") << BreezeDark() << Breeze() << application;
    QTest::newRow("black high contrast to Qt's default") << HighContrastBlack() << QtDefault() << application;
    QTest::newRow("buttons' own palette turns dark") << QtDefault() << BreezeDark() << QByteArrayList{"QAbstractButton"};
    QTest::newRow("edit boxes' own palette turns dark") << QtDefault() << BreezeDark() << QByteArrayList{"QLineEdit"};
    QTest::newRow("a theme's switch: the application, buttons and edit boxes")
        << Breeze() << BreezeDark() << QByteArrayList{QByteArray(), "QAbstractButton", "QLineEdit"};
  }
  void formsFollowASchemeSwitchedWhileOpen() {
    QFETCH(QPalette, from);
    QFETCH(QPalette, to);
    QFETCH(QByteArrayList, to_classes);
    QApplication::setPalette(from);
    TSchemeForm form(application_);
    form.ReadDescription(kSchemeForm, "scheme form", 96);
    auto& output = static_cast<QLineEdit&>(form.FindControl<TEdit>("Output").Widget());
    output.setText("Hnft%Rtsit");
    output.setSelection(2, 5);
    form.show();  // Qt 6.4 tells only a shown window of the application's palette, later
    DeliverPostedEvents();
    const int passes_before = form.scheme_passes;
    for (const QByteArray& to_class : to_classes) {
      QApplication::setPalette(to, to_class.isEmpty() ? nullptr : to_class.constData());
    }
    QCOMPARE(form.scheme_passes, passes_before);  // nothing while Qt is still sending the switch
    DeliverPostedEvents();
    QCOMPARE(form.scheme_passes, passes_before + 1);

    TSchemeForm fresh(application_);
    fresh.ReadDescription(kSchemeForm, "scheme form", 96);
    QCOMPARE(form.palette(), fresh.palette());
    for (const char* name : {"Faint", "Clear", "Cover", "Input", "Output", "Coloured", "Press"}) {
      const QPalette& switched = form.FindControl<TControl>(name).Widget().palette();
      const QPalette& made_now = fresh.FindControl<TControl>(name).Widget().palette();
      QVERIFY2(switched == made_now, name);
      QVERIFY2(switched.resolveMask() == made_now.resolveMask(), name);  // and the same colours follow the desktop
    }
    // The screen reader's view: the children of the form's accessible frame.
    const auto read = [](TForm& of) {
      QStringList names;
      QAccessibleInterface* frame = QAccessible::queryAccessibleInterface(&of);
      for (int i = 0; i < frame->childCount(); ++i) names << frame->child(i)->object()->objectName();
      return names;
    };
    QCOMPARE(read(form), read(fresh));

    QCOMPARE(output.text(), QStringLiteral("Hnft%Rtsit"));
    QCOMPARE(output.selectionStart(), 2);
    QCOMPARE(output.selectedText(), QStringLiteral("ft%Rt"));
  }

  // Told of a change that changes nothing, the form sets no palette: nothing repaints,
  // and no palette that it sets is heard as another change.
  void aSchemeChangeThatChangesNothingSetsNothing() {
    QApplication::setPalette(BreezeDark());
    TSchemeForm form(application_);
    form.ReadDescription(kSchemeForm, "scheme form", 96);
    PaletteChangeCounter counter;
    form.installEventFilter(&counter);
    for (QObject* child : form.children()) child->installEventFilter(&counter);
    QEvent theme(QEvent::ThemeChange);
    QCoreApplication::sendEvent(&form, &theme);
    QEvent palette(QEvent::ApplicationPaletteChange);
    QCoreApplication::sendEvent(&form.FindControl<TButton>("Press").Widget(), &palette);
    DeliverPostedEvents();
    QCOMPARE(form.scheme_passes, 1);
    QCOMPARE(counter.palette_changes, 0);
  }

 private:
  TApplication& application_;
};

ZENTRAVO_QT_TEST(ReadabilityTest);

}  // namespace platform

#include "readability_test.moc"
