#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/widgets/description.h"
#include "platform/widgets/graphics.h"

namespace platform {

class TControl;
class TForm;

// An event handler, such as a button's OnClick; `sender` is the control it came from.
using THandler = std::function<void(TControl* sender)>;

// A control of a form, made from its stored description. It keeps the designed
// position, size and font and lays out its Qt widget from them, scaled for the
// screen. The widget belongs to the form's widget; this object only steers it.
class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  const QString& Name() const { return name_; }
  QWidget& Widget() const { return *widget_; }

  // Sets one property of a stored description; false when the class has none of
  // that name. Throws Exception for a value it cannot take.
  virtual bool SetProperty(const Property& property);

  // Places the widget at its designed bounds, with every position, size and own
  // font scaled by `numerator` / `denominator`; `form_font` stands where the
  // control has no font of its own.
  virtual void ApplyLayout(const TFont& form_font, int numerator, int denominator);

  // Edit boxes and buttons take part in the tab order and lie above every label;
  // labels do neither.
  virtual bool IsInTabOrder() const { return true; }

  // Whether the accessibility bus shows the control: what no eye can read, no screen
  // reader reads aloud either.
  virtual bool IsReadable() const { return true; }
  int TabOrder() const { return tab_order_; }

 protected:
  TControl(TForm& form, const QString& name, QWidget* widget);

  TForm& form_;
  QRect designed_bounds_;
  std::optional<TColor> color_;  // none: the form's colour, or the widget's default
  std::optional<TFont> font_;    // none: the form's font

 private:
  QString name_;
  QWidget* widget_;
  int tab_order_ = -1;
};

// A one-line caption, drawn opaque in its colour, as large as its caption in its
// font: the Width and Height of its description are read and not applied.
class TLabel : public TControl {
 public:
  TLabel(TForm& form, const QString& name);

  bool SetProperty(const Property& property) override;
  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  bool IsInTabOrder() const override { return false; }
  // False when its caption is drawn too faintly against its colour to be read, or
  // when the controls above it cover too much of it.
  bool IsReadable() const override;

 private:
  QLabel* label_;
  bool readable_ = true;
};

// A single-line edit box holding a text of 8-bit codes, with no length limit. Every
// way in (typing, pasting, a program on the accessibility bus) holds to the code page.
class TEdit : public TControl {
 public:
  TEdit(TForm& form, const QString& name);

  // The codes of the box's characters.
  std::string Text() const;
  void SetText(std::string_view text);

  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  QLineEdit& LineEdit() const { return *line_edit_; }

 private:
  void HoldToCodePage(const QString& characters);

  QLineEdit* line_edit_;
  QString held_;  // the last text that had a code for every character
};

// A push button; never the default button, so Enter and Escape do not press it.
class TButton : public TControl {
 public:
  TButton(TForm& form, const QString& name);

  bool SetProperty(const Property& property) override;
  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  QPushButton& PushButton() const { return *button_; }

 private:
  QPushButton* button_;
  THandler on_click_;
};

// Makes the control of class `class_name` ("TLabel", "TEdit", "TButton"), or
// nothing when no class of that name is registered.
std::unique_ptr<TControl> CreateControl(const QString& class_name, TForm& form, const QString& name);

}  // namespace platform
