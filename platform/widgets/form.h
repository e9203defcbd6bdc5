#pragma once

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

#include "platform/system/exception.h"
#include "platform/widgets/controls.h"
#include "platform/widgets/description.h"
#include "platform/widgets/graphics.h"

namespace platform {

class TApplication;

// A top-level window built from a stored description: its own properties, then
// its controls in the order they are created. A subclass registers its event
// handlers by name and finds its controls by name once they exist; its own code is
// then only its handlers. An unknown class, property or handler is refused when the
// description is read, at start, with the line it stands on. Its colours and its
// controls' are worked out from their design and the desktop's palette, at start and
// again whenever the desktop changes scheme while the window is open.
class TForm : public QWidget {
 public:
  explicit TForm(TApplication& application);
  ~TForm() override;

  // The class name that the stored description gives the form, such as "TForm1".
  virtual QString ClassName() const = 0;

  // Creates the controls from the stored description `text` and lays the window
  // out for a screen of `pixels_per_inch`. Throws Exception naming `source`.
  void ReadDescription(const QString& text, const QString& source, int pixels_per_inch);

  // The control `name`, which must be of class `Control`. Throws Exception.
  template <typename Control>
  Control& FindControl(const QString& name) const {
    for (const auto& control : controls_) {
      if (control->Name() != name) continue;
      if (auto* found = dynamic_cast<Control*>(control.get())) return *found;
      throw Exception(("The control " + name + " is of another class").toStdString());
    }
    throw Exception(("The window has no control " + name).toStdString());
  }

  // The window's size, frame included, as laid out for the screen.
  QSize OuterSize() const { return outer_size_; }

  // The widgets of the controls that the accessibility bus shows, in creation order.
  std::vector<QWidget*> ReadableControls() const;

 protected:
  // Fills the table that the description's handler names are found in; called
  // from the subclass's constructor, before the description is read.
  void RegisterHandler(const QString& name, THandler handler);

  // What closing the window runs; by default, nothing more than the closing.
  void SetCloseCommand(THandler command) { close_command_ = std::move(command); }

  // Called once the controls exist.
  virtual void ControlsCreated() {}

  // Called after each pass that works the colours out again for the desktop's scheme:
  // one for each switch, once all of its events have arrived, and one as the form shows.
  virtual void SchemeFollowed() {}

  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // What a form takes: Left, Top, Width, Height, Caption, Color, PixelsPerInch,
  // TextHeight and the Font's Name, Height, Color and Style.
  static const PropertyTable<TForm>& Properties();

  void CreateControls(const ComponentDescription& description);
  void ApplyLayout(int pixels_per_inch);
  void ApplyColours();
  // Works the colours out again for the desktop's palette as it is now, and tells a
  // screen reader of each control that it now reads or no longer reads.
  void FollowDesktopScheme();
  // The same, once the events that Qt is sending now have all arrived.
  void FollowDesktopSchemeLater();
  void FitOuterSizeToFrame();

  TApplication& application_;
  QRect designed_bounds_;  // outer bounds on the screen
  QString caption_;
  TColor color_ = TColor::WindowText();
  TFont font_;
  TFont window_font_;  // font_, grown for the screen's density
  int designed_pixels_per_inch_ = 96;
  int designed_text_height_ = 0;
  QSize outer_size_;
  bool frame_fitted_ = false;
  bool scheme_pass_pending_ = false;
  THandlerTable handlers_;
  THandler close_command_;
  std::vector<std::unique_ptr<TControl>> controls_;
};

}  // namespace platform
