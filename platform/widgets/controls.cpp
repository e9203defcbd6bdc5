#include "platform/widgets/controls.h"

#include <QFontMetrics>
#include <QPalette>

#include <limits>
#include <map>

#include "platform/widgets/application.h"
#include "platform/widgets/form.h"
#include "platform/widgets/property_readers.h"
#include "platform/widgets/readability.h"
#include "platform/widgets/text.h"

namespace platform {
namespace {

QRect Scaled(const QRect& bounds, int numerator, int denominator) {
  return QRect(ScaleRounded(bounds.left(), numerator, denominator), ScaleRounded(bounds.top(), numerator, denominator),
               ScaleRounded(bounds.width(), numerator, denominator), ScaleRounded(bounds.height(), numerator, denominator));
}

// Applies `font`, scaled, with its colour as the palette's `text_role`.
void ApplyFont(QWidget& widget, const std::optional<TFont>& own_font, const TFont& form_font, int numerator,
               int denominator, QPalette::ColorRole text_role) {
  const TFont& font = own_font ? *own_font : form_font;
  widget.setFont(own_font ? font.ToQFont(numerator, denominator) : font.ToQFont());
  QPalette palette = widget.palette();
  palette.setColor(text_role, font.color.ToQColor());
  widget.setPalette(palette);
}

template <typename Control>
std::unique_ptr<TControl> Create(TForm& form, const QString& name) {
  return std::make_unique<Control>(form, name);
}

}  // namespace

TControl::TControl(TForm& form, const QString& name, QWidget* widget) : form_(form), name_(name), widget_(widget) {
  widget_->setObjectName(name);
}

bool TControl::SetProperty(const Property& property) {
  const QString& name = property.name;
  const PropertyValue& value = property.value;
  if (SetBoundsProperty(designed_bounds_, name, value)) return true;
  if (name == "Color") {
    color_ = ReadColor(value);
  } else if (name == "Cursor") {
    widget_->setCursor(ToQCursor(ReadCursor(value)));
  } else if (name == "TabOrder" && IsInTabOrder()) {
    tab_order_ = value.AsInteger();
  } else if (name == "AccessibleName") {
    widget_->setAccessibleName(value.AsString());
  } else if (name.startsWith("Font.")) {
    if (!font_) font_ = form_.Font();  // a font of its own starts as a copy of the form's
    return SetFontProperty(*font_, name.mid(5), value);
  } else {
    return false;
  }
  return true;
}

void TControl::ApplyLayout(const TFont&, int numerator, int denominator) {
  widget_->setGeometry(Scaled(designed_bounds_, numerator, denominator));
}

TLabel::TLabel(TForm& form, const QString& name) : TControl(form, name, new QLabel(&form)), label_(static_cast<QLabel*>(&Widget())) {
  label_->setTextFormat(Qt::PlainText);
  label_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  label_->setMargin(0);
  label_->setIndent(0);
  label_->setAutoFillBackground(true);
}

bool TLabel::SetProperty(const Property& property) {
  if (property.name == "Caption") {
    label_->setText(property.value.AsString());
    return true;
  }
  return TControl::SetProperty(property);
}

bool TLabel::IsReadable() const { return readable_ && UncoveredShareOfCaption(*label_) >= kLeastReadableShare; }

void TLabel::ApplyLayout(const TFont& form_font, int numerator, int denominator) {
  ApplyFont(*label_, font_, form_font, numerator, denominator, QPalette::WindowText);
  QPalette palette = label_->palette();
  palette.setColor(QPalette::Window, (color_ ? *color_ : form_.Color()).ToQColor());
  label_->setPalette(palette);
  readable_ = ContrastRatio(palette.color(QPalette::WindowText), palette.color(QPalette::Window)) >= kLeastReadableContrast;
  // A label is as large as its caption in its font, wherever the design put it.
  const QFontMetrics metrics(label_->font());
  const QPoint position = Scaled(designed_bounds_, numerator, denominator).topLeft();
  label_->setGeometry(QRect(position, QSize(metrics.horizontalAdvance(label_->text()), metrics.height())));
}

TEdit::TEdit(TForm& form, const QString& name)
    : TControl(form, name, new QLineEdit(&form)), line_edit_(static_cast<QLineEdit*>(&Widget())) {
  line_edit_->setMaxLength(std::numeric_limits<int>::max());
  line_edit_->setValidator(new CodePageValidator(line_edit_));
  // The validator sees what is typed or pasted; a text set whole, as the accessibility
  // bus sets it, passes by it.
  QObject::connect(line_edit_, &QLineEdit::textChanged, [this](const QString& characters) { HoldToCodePage(characters); });
}

void TEdit::HoldToCodePage(const QString& characters) {
  if (HasCodes(characters)) {
    held_ = characters;
  } else {
    line_edit_->setText(held_);
  }
}

std::string TEdit::Text() const { return FromQString(line_edit_->text()); }

void TEdit::SetText(std::string_view text) { line_edit_->setText(ToQString(text)); }

void TEdit::ApplyLayout(const TFont& form_font, int numerator, int denominator) {
  TControl::ApplyLayout(form_font, numerator, denominator);
  ApplyFont(*line_edit_, font_, form_font, numerator, denominator, QPalette::Text);
  if (color_) {
    QPalette palette = line_edit_->palette();
    palette.setColor(QPalette::Base, color_->ToQColor());
    line_edit_->setPalette(palette);
  } else {
    KeepTextReadable(*line_edit_, QPalette::Text, QPalette::Base);  // on the scheme's background
  }
}

TButton::TButton(TForm& form, const QString& name)
    : TControl(form, name, new QPushButton(&form)), button_(static_cast<QPushButton*>(&Widget())) {
  button_->setAutoDefault(false);
  button_->setDefault(false);
  // The button owns its rectangle, its corners filled with the form's colour, so that
  // the repaint of a press or release paints nothing that lies beneath it, such as an
  // edit box that it overlaps, which would lay out its whole text again.
  button_->setBackgroundRole(QPalette::Window);
  button_->setAutoFillBackground(true);
  QObject::connect(button_, &QPushButton::clicked, [this] {
    if (on_click_) form_.Application().Dispatch(on_click_, this);
  });
}

bool TButton::SetProperty(const Property& property) {
  if (property.name == "Caption") {
    button_->setText(property.value.AsString());
  } else if (property.name == "OnClick") {
    on_click_ = form_.FindHandler(property.value);
  } else if (property.name == "Color") {
    return false;  // a button is drawn in the style's colours, never in one of its own
  } else {
    return TControl::SetProperty(property);
  }
  return true;
}

void TButton::ApplyLayout(const TFont& form_font, int numerator, int denominator) {
  TControl::ApplyLayout(form_font, numerator, denominator);
  ApplyFont(*button_, font_, form_font, numerator, denominator, QPalette::ButtonText);
  KeepTextReadable(*button_, QPalette::ButtonText, QPalette::Button);
}

std::unique_ptr<TControl> CreateControl(const QString& class_name, TForm& form, const QString& name) {
  using Factory = std::unique_ptr<TControl> (*)(TForm&, const QString&);
  static const std::map<QString, Factory> classes = {
      {"TLabel", &Create<TLabel>},
      {"TEdit", &Create<TEdit>},
      {"TButton", &Create<TButton>},
  };
  const auto found = classes.find(class_name);
  return found == classes.end() ? nullptr : found->second(form, name);
}

}  // namespace platform
