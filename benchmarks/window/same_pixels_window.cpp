// The floor of the start-up benchmark: the main window as a plain Qt program draws it,
// with no class library, no stored description and no handlers but the one that ends
// it. The same fifteen controls in the same order, at the same places and sizes, in
// the same faces and colours, the same window caption, place, size and icon: on the
// screen, the same pixels as the program's window, reached with the fewest Qt calls.
// "<-- Esci" ends it, as it ends the program.

#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPixmap>
#include <QPushButton>
#include <QWidget>

// The main icon, an XPM picture, which is C source: the array `zentravo`.
#include "application/resources/zentravo.xpm"

namespace {

constexpr QRgb kNavy = qRgb(0, 0, 128);
constexpr QRgb kRed = qRgb(255, 0, 0);
constexpr QRgb kLime = qRgb(0, 255, 0);
constexpr QRgb kYellow = qRgb(255, 255, 0);
constexpr QRgb kBlack = qRgb(0, 0, 0);

// The installed faces that stand for the design's face: DejaVu Sans Condensed, and
// Symbola for the control pictures.
QFont Face(int pixels, bool bold, bool underline = false) {
  QFont font;
  font.setFamilies({QStringLiteral("DejaVu Sans Condensed"), QStringLiteral("Symbola")});
  font.setStyleHint(QFont::SansSerif);
  font.setPixelSize(pixels);
  font.setBold(bold);
  font.setUnderline(underline);
  return font;
}

void SetColour(QWidget& widget, QPalette::ColorRole role, const QColor& colour) {
  QPalette palette = widget.palette();
  palette.setColor(role, colour);
  widget.setPalette(palette);
}

// A caption on its own background, as large as the caption in its face.
void AddLabel(QWidget& window, const QString& caption, int left, int top, const QFont& font, const QColor& text,
              const QColor& background) {
  auto* label = new QLabel(caption, &window);
  label->setTextFormat(Qt::PlainText);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label->setMargin(0);
  label->setIndent(0);
  label->setAutoFillBackground(true);
  label->setFont(font);
  SetColour(*label, QPalette::WindowText, text);
  SetColour(*label, QPalette::Window, background);
  const QFontMetrics metrics(font);
  label->setGeometry(left, top, metrics.horizontalAdvance(caption), metrics.height());
}

QLineEdit* AddEdit(QWidget& window, const QRect& bounds, const QColor& text) {
  auto* edit = new QLineEdit(&window);
  edit->setGeometry(bounds);
  edit->setFont(Face(19, true));
  SetColour(*edit, QPalette::Text, text);
  return edit;
}

// A button whose corners show the window's colour.
QPushButton* AddButton(QWidget& window, const QString& caption, const QRect& bounds, bool underline,
                       Qt::CursorShape cursor) {
  auto* button = new QPushButton(caption, &window);
  button->setAutoDefault(false);
  button->setBackgroundRole(QPalette::Window);
  button->setAutoFillBackground(true);
  button->setGeometry(bounds);
  button->setFont(Face(19, true, underline));
  SetColour(*button, QPalette::ButtonText, kBlack);
  button->setCursor(cursor);
  return button;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  QApplication::setWindowIcon(QIcon(QPixmap(zentravo)));

  QWidget window;
  window.setWindowTitle(QStringLiteral("ZENTRAVO"));
  window.setFont(Face(11, false));
  SetColour(window, QPalette::Window, kNavy);
  window.setAutoFillBackground(true);

  // Later labels paint over earlier ones; the edit boxes and buttons lie above them all.
  const QFont caption = Face(19, true);
  const QColor window_text = window.palette().color(QPalette::WindowText);
  AddLabel(window, QStringLiteral("Scegli C/D"), 24, 96, caption, kRed, kLime);
  AddLabel(window, QStringLiteral("INPUT"), 8, 136, caption, kRed, kLime);
  AddLabel(window, QStringLiteral("OUT"), 16, 240, caption, kNavy, kNavy);
  AddLabel(window, QStringLiteral("KALDORE"), 152, 0, caption, kBlack, kYellow);
  AddLabel(window, QStringLiteral("ZENTRAVO"), 96, 32, caption, kNavy, kYellow);
  AddLabel(window, QStringLiteral("Per cifrare C, per decifrare D"), 88, 56, caption, kRed, kLime);
  AddLabel(window, QStringLiteral("NOME CHIAVE?"), 8, 176, caption, kRed, kLime);
  AddLabel(window, QStringLiteral("OUT"), 16, 264, window.font(), window_text, kNavy);
  AddLabel(window, QStringLiteral("OUTPUT"), 8, 248, caption, kRed, kLime);
  QLineEdit* choice = AddEdit(window, {128, 88, 41, 32}, kRed);
  QLineEdit* input = AddEdit(window, {72, 136, 497, 32}, kRed);
  QLineEdit* output = AddEdit(window, {96, 240, 489, 32}, kNavy);
  QPushButton* esci = AddButton(window, QStringLiteral("<-- Esci"), {24, 296, 89, 25}, false, Qt::SplitHCursor);
  QPushButton* elabora = AddButton(window, QStringLiteral("ELABORA"), {8, 208, 97, 33}, true, Qt::WhatsThisCursor);
  QLineEdit* key_name = AddEdit(window, {168, 168, 153, 32}, kRed);
  // The focus goes round in the design's tab order, and starts in the choice box.
  QWidget::setTabOrder(choice, input);
  QWidget::setTabOrder(input, output);
  QWidget::setTabOrder(output, elabora);
  QWidget::setTabOrder(elabora, esci);
  QWidget::setTabOrder(esci, key_name);
  QObject::connect(esci, &QPushButton::clicked, &application, &QCoreApplication::quit);

  window.move(235, 178);
  window.resize(649, 356);
  window.show();
  return QApplication::exec();
}
