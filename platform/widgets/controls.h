#pragma once

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRect>
#include <QString>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/widgets/description.h"
#include "platform/widgets/graphics.h"
#include "platform/widgets/text.h"

namespace platform {

class TApplication;
class TControl;
template <typename Target>
class PropertyTable;

// An event handler, such as a button's OnClick; `sender` is the control it came from.
using THandler = std::function<void(TControl* sender)>;

// The handlers that a form's description may name, by name.
using THandlerTable = std::map<QString, THandler>;

// What a control takes from the form that makes it, once, as it is made: the widget
// it lies on, where its events are dispatched, the font and colour that its own
// start from or fall back on, and the handlers that its events may name.
struct TFormContext {
  QWidget& widget;
  TApplication& application;
  TFont font;
  TColor color;
  const THandlerTable& handlers;
};

// A control of a form, made from its stored description. It keeps the designed
// position, size and font and lays out its Qt widget from them, scaled for the
// screen. The widget belongs to the form's widget; this object only steers it. The
// form deletes the widget first; every connection to the widget's signals has the
// widget as its context, so none reaches this object once the widget has gone.
class TControl {
 public:
  TControl(const TControl&) = delete;
  TControl& operator=(const TControl&) = delete;
  virtual ~TControl() = default;

  // What every control takes: Left, Top, Width, Height, Cursor, AccessibleName (the
  // word a screen reader says for it), AccessibleDescription (the help it reads after
  // the name) and the Font's Name, Height, Color and Style.
  static const PropertyTable<TControl>& Properties();

  const QString& Name() const { return name_; }
  QWidget& Widget() const { return *widget_; }

  // Places the widget at its designed bounds, with every position, size and own
  // font scaled by `numerator` / `denominator`; `form_font` stands where the
  // control has no font of its own.
  virtual void ApplyLayout(const TFont& form_font, int numerator, int denominator);

  // Gives the widget the colours of its design over the desktop's palette as it is
  // now, by the same rule at start and after every change of the desktop's scheme;
  // `form_font` stands where the control has no font of its own. A colour that
  // stands for the desktop's, such as clWindowText, is the desktop's of now. Sets
  // nothing where the widget has those colours already.
  virtual void ApplyColours(const TFont& form_font) = 0;

  // Edit boxes and buttons take part in the tab order and lie above every label;
  // labels do neither.
  virtual bool IsInTabOrder() const { return true; }

  // Whether the accessibility bus shows the control: what no eye can read, no screen
  // reader reads aloud either.
  virtual bool IsReadable() const { return true; }
  int TabOrder() const { return tab_order_; }

 protected:
  TControl(const TFormContext& form, const QString& name, QWidget* widget);

  // The font of the control's own, which starts as a copy of the form's.
  TFont& OwnFont();

  // The colour of the control's text: its own font's, or else `form_font`'s.
  QColor TextColour(const TFont& form_font) const;

  const TFormContext form_;
  QRect designed_bounds_;
  std::optional<TColor> color_;  // none: the form's colour, or the widget's default
  std::optional<TFont> font_;    // none: the form's font
  int tab_order_ = -1;

 private:
  QString name_;
  QWidget* widget_;
};

// A one-line caption, drawn opaque in its colour, as large as its caption in its
// font: the Width and Height of its description are read and not applied.
class TLabel : public TControl {
 public:
  TLabel(const TFormContext& form, const QString& name);

  // A control's properties, and Caption and Color.
  static const PropertyTable<TLabel>& Properties();

  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  void ApplyColours(const TFont& form_font) override;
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
  TEdit(const TFormContext& form, const QString& name);

  // A control's properties, and Color (the box's background) and TabOrder.
  static const PropertyTable<TEdit>& Properties();

  // The codes of the box's characters.
  std::string Text() const;
  // Replaces the box's text and clears its undo history; nothing of what the box held
  // is left in memory.
  void SetText(std::string_view text);

  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  // On the desktop's background where its text reads there, unless it has a Color.
  void ApplyColours(const TFont& form_font) override;
  // The box as Qt shows it, to read from: its text changes only as the user edits it
  // or through SetText, which leaves nothing of the text it replaces.
  const QLineEdit& LineEdit() const { return *line_edit_; }

 private:
  CodePageLineEdit* line_edit_;
};

// A push button; never the default button, so Enter and Escape do not press it.
class TButton : public TControl {
 public:
  TButton(const TFormContext& form, const QString& name);

  // A control's properties, and Caption, OnClick and TabOrder; no Color, as a button
  // is drawn in the style's colours, never in one of its own.
  static const PropertyTable<TButton>& Properties();

  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  void ApplyColours(const TFont& form_font) override;
  QPushButton& PushButton() const { return *button_; }

 private:
  QPushButton* button_;
  THandler on_click_;
};

// Makes the control that `description` describes, of class TLabel, TEdit or TButton,
// on `form`, with its properties set. Throws Exception naming the line of an unknown
// class or of a property that its class does not take.
std::unique_ptr<TControl> CreateControl(const ComponentDescription& description, const TFormContext& form);

}  // namespace platform
