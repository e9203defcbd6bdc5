/*
 * Turns a parsed component into a Qt widget and gives that widget the place, font and colours of
 * its design. CreateControl picks a factory by class name; the factory constructs the control,
 * which makes its widget on the form, and then feeds the description through the class's property
 * table. Captions and cursors reach the widget at once, while bounds, fonts and colours are only
 * stored. Those take effect when ApplyLayout and ApplyColours run, so both must follow creation.
 */
#include "platform/widgets/controls.h"

#include <QFontMetrics>
#include <QPalette>

#include <limits>
#include <map>

#include "platform/widgets/application.h"
#include "platform/widgets/property_readers.h"
#include "platform/widgets/readability.h"
#include "platform/widgets/text.h"

namespace platform {
namespace {

// Scales the four numbers one by one: at 120/96 a box at left 8 and 80 wide comes to left 10 and
// 100 wide.
QRect Scaled(const QRect& bounds, int numerator, int denominator) {
  return QRect(ScaleRounded(bounds.left(), numerator, denominator), ScaleRounded(bounds.top(), numerator, denominator),
               ScaleRounded(bounds.width(), numerator, denominator), ScaleRounded(bounds.height(), numerator, denominator));
}

// Applies the control's own font, scaled, or else the form's, which is scaled already.
void ApplyFont(QWidget& widget, const std::optional<TFont>& own_font, const TFont& form_font, int numerator,
               int denominator) {
  widget.setFont(own_font ? own_font->ToQFont(numerator, denominator) : form_font.ToQFont());
}

template <typename Control>
std::unique_ptr<TControl> Create(const ComponentDescription& description, const TFormContext& form) {
  auto control = std::make_unique<Control>(form, description.name);
  // The widget is already a child of the form's widget here. If a property throws, the control
  // object goes, but its widget stays until the form's widget deletes it.
  Control::Properties().SetAll(*control, description);
  return control;
}

// The handler that `value` names among `handlers`.
THandler ReadHandler(const PropertyValue& value, const THandlerTable& handlers) {
  const QString& name = value.AsIdentifier();
  if (const auto found = handlers.find(name); found != handlers.end()) return found->second;
  FailAtLine(value.line, "unknown handler " + name);
}

}  // namespace

TControl::TControl(const TFormContext& form, const QString& name, QWidget* widget)
    : form_(form), name_(name), widget_(widget) {
  widget_->setObjectName(name);
}

const PropertyTable<TControl>& TControl::Properties() {
  static const PropertyTable<TControl> table = PropertyTable<TControl>{
      {"Cursor", ReadCursor, [](TControl& control, Qt::CursorShape shape) { control.widget_->setCursor(shape); }},
      {"AccessibleName", &PropertyValue::AsString,
       [](TControl& control, const QString& name) { control.widget_->setAccessibleName(name); }},
      {"AccessibleDescription", &PropertyValue::AsString,
       [](TControl& control, const QString& help) { control.widget_->setAccessibleDescription(help); }},
  }.With(BoundsProperties(), &TControl::designed_bounds_).With(FontProperties(), &TControl::OwnFont, "Font.");
  return table;
}

// Makes the copy on first use, so a description that sets just Font.Height keeps the form's name,
// colour and style. From then on the control ignores `form_font`, so call this to change the font,
// not to look at it.
TFont& TControl::OwnFont() {
  if (!font_) font_ = form_.font;
  return *font_;
}

QColor TControl::TextColour(const TFont& form_font) const { return (font_ ? *font_ : form_font).color.ToQColor(); }

void TControl::ApplyLayout(const TFont&, int numerator, int denominator) {
  widget_->setGeometry(Scaled(designed_bounds_, numerator, denominator));
}

TLabel::TLabel(const TFormContext& form, const QString& name)
    : TControl(form, name, new QLabel(&form.widget)), label_(static_cast<QLabel*>(&Widget())) {
  // With Qt's automatic format a caption that looks like markup would be drawn as rich text and no
  // longer match the width measured in ApplyLayout.
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // A margin or indent would take room from a rectangle that ApplyLayout makes just as wide as the
  // text.
  label_->setMargin(0);
  label_->setIndent(0);
  label_->setAutoFillBackground(true);
}

const PropertyTable<TLabel>& TLabel::Properties() {
  static const PropertyTable<TLabel> table = PropertyTable<TLabel>{
      {"Caption", &PropertyValue::AsString, [](TLabel& label, const QString& caption) { label.label_->setText(caption); }},
      {"Color", ReadColor, &TLabel::color_},
  }.With(TControl::Properties());
  return table;
}

// The contrast is the one judged by the last ApplyColours; the covered share is worked out at each
// call, and only where the contrast is enough.
bool TLabel::IsReadable() const { return readable_ && UncoveredShareOfCaption(*label_) >= kLeastReadableShare; }

void TLabel::ApplyColours(const TFont& form_font) {
  // Both colours are the design's; the window-text colour is the desktop's as it is now.
  QPalette palette;
  palette.setColor(QPalette::WindowText, TextColour(form_font));
  palette.setColor(QPalette::Window, (color_ ? *color_ : form_.color).ToQColor());
  label_->setPalette(palette);
  readable_ = ContrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >= kLeastReadableContrast;
}

void TLabel::ApplyLayout(const TFont& form_font, int numerator, int denominator) {
  // The font goes first, as the metrics below are taken from the widget's font.
  ApplyFont(*label_, font_, form_font, numerator, denominator);
  // A label is as large as its caption in its font, wherever the design put it.
  const QFontMetrics metrics(label_->font());
  // Only the corner is kept: designed at 16, 24 and scaled by 120/96, the label starts at 20, 30
  // whatever its designed size.
  const QPoint position = Scaled(designed_bounds_, numerator, denominator).topLeft();
  label_->setGeometry(QRect(position, QSize(metrics.horizontalAdvance(label_->text()), metrics.height())));
}

TEdit::TEdit(const TFormContext& form, const QString& name)
    : TControl(form, name, new CodePageLineEdit(&form.widget)), line_edit_(static_cast<CodePageLineEdit*>(&Widget())) {
  // QLineEdit stops at 32767 characters by default and would cut a longer text.
  line_edit_->setMaxLength(std::numeric_limits<int>::max());
}

const PropertyTable<TEdit>& TEdit::Properties() {
  // The two members are protected in TControl, and C++ lets a pointer to them be formed here only
  // through the derived class, hence &TEdit::.
  static const PropertyTable<TEdit> table = PropertyTable<TEdit>{
      {"Color", ReadColor, &TEdit::color_},
      {"TabOrder", &PropertyValue::AsInteger, &TEdit::tab_order_},
  }.With(TControl::Properties());
  return table;
}

std::string TEdit::Text() const { return FromQString(line_edit_->HeldText()); }

void TEdit::SetText(std::string_view text) { line_edit_->SetText(ToQString(text)); }

void TEdit::ApplyLayout(const TFont& form_font, int numerator, int denominator) {
  TControl::ApplyLayout(form_font, numerator, denominator);
  ApplyFont(*line_edit_, font_, form_font, numerator, denominator);
}

void TEdit::ApplyColours(const TFont& form_font) {
  if (color_) {  // a designed pair stays as designed
    QPalette palette;
    palette.setColor(QPalette::Text, TextColour(form_font));
    palette.setColor(QPalette::Base, color_->ToQColor());
    line_edit_->setPalette(palette);
  } else {
    KeepTextReadable(*line_edit_, QPalette::Text, TextColour(form_font), QPalette::Base);  // on the scheme's background
  }
}

TButton::TButton(const TFormContext& form, const QString& name)
    : TControl(form, name, new QPushButton(&form.widget)), button_(static_cast<QPushButton*>(&Widget())) {
  button_->setAutoDefault(false);
  button_->setDefault(false);
  // The button owns its rectangle, its corners filled with the form's colour, so that
  // the repaint of a press or release paints nothing that lies beneath it, such as an
  // edit box that it overlaps, which would lay out its whole text again.
  button_->setBackgroundRole(QPalette::Window);
  button_->setAutoFillBackground(true);
  // on_click_ is looked at when the click comes, as the property table sets it after this
  // constructor; a button without OnClick does nothing. Dispatch keeps a handler's failure from
  // travelling through Qt's signal code.
  QObject::connect(button_, &QPushButton::clicked, button_, [this] {
    if (on_click_) form_.application.Dispatch(on_click_, this);
  });
}

const PropertyTable<TButton>& TButton::Properties() {
  // ReadHandler needs the form's handlers, so OnClick is read and stored by one function that has
  // the button at hand. A wrong name thus fails at loading, not at the click.
  static const PropertyTable<TButton> table = PropertyTable<TButton>{
      {"Caption", &PropertyValue::AsString,
       [](TButton& button, const QString& caption) { button.button_->setText(caption); }},
      {"OnClick",
       [](TButton& button, const PropertyValue& value) { button.on_click_ = ReadHandler(value, button.form_.handlers); }},
      {"TabOrder", &PropertyValue::AsInteger, &TButton::tab_order_},
  }.With(TControl::Properties());
  return table;
}

void TButton::ApplyLayout(const TFont& form_font, int numerator, int denominator) {
  TControl::ApplyLayout(form_font, numerator, denominator);
  ApplyFont(*button_, font_, form_font, numerator, denominator);
}

void TButton::ApplyColours(const TFont& form_font) {
  KeepTextReadable(*button_, QPalette::ButtonText, TextColour(form_font), QPalette::Button);
}

std::unique_ptr<TControl> CreateControl(const ComponentDescription& description, const TFormContext& form) {
  using Factory = std::unique_ptr<TControl> (*)(const ComponentDescription&, const TFormContext&);
  static const std::map<QString, Factory> classes = {
      {"TLabel", &Create<TLabel>},
      {"TEdit", &Create<TEdit>},
      {"TButton", &Create<TButton>},
  };
  const auto found = classes.find(description.class_name);
  // The lookup is exact, case included: "tlabel" is unknown.
  if (found == classes.end()) FailAtLine(description.line, "unknown class " + description.class_name);
  return found->second(description, form);
}

}  // namespace platform
