#include "platform/widgets/form.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFontMetrics>
#include <QPalette>

#include <algorithm>
#include <utility>

#include "platform/widgets/application.h"
#include "platform/widgets/property_readers.h"

namespace platform {
namespace {

// A form as a screen reader sees it: a frame named by its caption, holding the
// controls that can be read. Qt would show a bare widget as a filler.
class FormAccessible : public QAccessibleWidget {
 public:
  explicit FormAccessible(TForm* form) : QAccessibleWidget(form, QAccessible::Window), form_(form) {}

  int childCount() const override { return static_cast<int>(Children().size()); }

  QAccessibleInterface* child(int index) const override {
    const std::vector<QWidget*> children = Children();
    if (index < 0 || index >= static_cast<int>(children.size())) return nullptr;
    return QAccessible::queryAccessibleInterface(children[static_cast<std::size_t>(index)]);
  }

  int indexOfChild(const QAccessibleInterface* child) const override {
    const std::vector<QWidget*> children = Children();
    const auto found = std::find(children.begin(), children.end(), child ? child->object() : nullptr);
    return found == children.end() ? -1 : static_cast<int>(found - children.begin());
  }

 private:
  // None once the form's QWidget part is being destroyed: its TForm part, and the
  // controls with it, have gone by then, and QWidget's destructor still closes it.
  std::vector<QWidget*> Children() const { return isValid() ? form_->ReadableControls() : std::vector<QWidget*>{}; }

  TForm* form_;
};

QAccessibleInterface* CreateFormAccessible(const QString&, QObject* object) {
  auto* form = dynamic_cast<TForm*>(object);
  return form ? new FormAccessible(form) : nullptr;
}

// How Qt tells a widget that the desktop's palette or theme has changed. A global
// palette reaches the window first; the palettes of classes of widgets (buttons, edit
// boxes) that the platform theme gives reach those widgets afterwards, one class at a
// time. The PaletteChange that setting a palette sends is not among them.
bool IsSchemeChange(const QEvent& event) {
  return event.type() == QEvent::ApplicationPaletteChange || event.type() == QEvent::ThemeChange;
}

// The event that a form posts itself to follow a switch once the switch has arrived.
QEvent::Type FollowSchemeEvent() {
  static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
  return type;
}

}  // namespace

TForm::TForm(TApplication& application) : application_(application) {
  static const bool factory_installed = (QAccessible::installFactory(&CreateFormAccessible), true);
  (void)factory_installed;
}

std::vector<QWidget*> TForm::ReadableControls() const {
  std::vector<QWidget*> readable;
  for (const auto& control : controls_) {
    if (control->IsReadable()) readable.push_back(&control->Widget());
  }
  return readable;
}

TForm::~TForm() {
  // The child widgets go here, while this is still a TForm, rather than in QWidget's
  // destructor after every member has gone: what their going reaches, such as the
  // form's accessible interface, finds live members. The controls are taken out
  // first, so that nobody is handed a widget that is being deleted, and go last.
  const std::vector<std::unique_ptr<TControl>> controls = std::exchange(controls_, {});
  while (!children().isEmpty()) delete children().constFirst();
}

void TForm::RegisterHandler(const QString& name, THandler handler) { handlers_[name] = std::move(handler); }

void TForm::ReadDescription(const QString& text, const QString& source, int pixels_per_inch) {
  try {
    const ComponentDescription description = ParseDescription(text);
    if (description.class_name != ClassName()) {
      FailAtLine(description.line, "this describes a " + description.class_name + ", not a " + ClassName());
    }
    setObjectName(description.name);
    Properties().SetAll(*this, description);
    CreateControls(description);
  } catch (const Exception& failure) {
    throw Exception(source.toStdString() + ", " + failure.what());
  }
  ApplyLayout(pixels_per_inch);
  ControlsCreated();
}

const PropertyTable<TForm>& TForm::Properties() {
  static const PropertyTable<TForm> table = PropertyTable<TForm>{
      {"Caption", &PropertyValue::AsString, &TForm::caption_},
      {"Color", ReadColor, &TForm::color_},
      {"PixelsPerInch", &PropertyValue::AsInteger, &TForm::designed_pixels_per_inch_},
      {"TextHeight", &PropertyValue::AsInteger, &TForm::designed_text_height_},
  }.With(BoundsProperties(), &TForm::designed_bounds_).With(FontProperties(), &TForm::font_, "Font.");
  return table;
}

void TForm::CreateControls(const ComponentDescription& description) {
  // The form's own properties are all set by now, before any control is made.
  const TFormContext context{*this, application_, font_, color_, handlers_};
  for (const ComponentDescription& child : description.children) {
    if (!child.children.empty()) FailAtLine(child.line, child.name + " cannot hold controls");
    controls_.push_back(CreateControl(child, context));
    controls_.back()->Widget().installEventFilter(this);  // to hear of its class's palette
  }
}

// The description's pixels are Qt's device-independent pixels. Where a desktop asks for
// 1.5 x or 2 x (Xft.dpi 144 or 192, a scaled Wayland output), Qt enlarges the whole
// window, screen position included, and draws it at that density; its screen then has
// 96 logical pixels per inch, and this rule changes nothing. The rule acts where Qt
// reports another logical density without scaling (QT_FONT_DPI, or its scaling turned
// off): the window font grows with the density first; then, if a line of that font is
// not as high as the design's, every position and size, and every font that a control
// has of its own, is scaled by the ratio of the two line heights. The window font,
// and the controls that use it, keep the height it has grown to.
void TForm::ApplyLayout(int pixels_per_inch) {
  window_font_ = font_;
  if (pixels_per_inch != designed_pixels_per_inch_) {
    window_font_.height = ScaleRounded(window_font_.height, pixels_per_inch, designed_pixels_per_inch_);
  }
  const int line_height = QFontMetrics(window_font_.ToQFont()).height();
  const bool scale = designed_text_height_ > 0 && line_height != designed_text_height_;
  const int numerator = scale ? line_height : 1;
  const int denominator = scale ? designed_text_height_ : 1;

  setWindowTitle(caption_);
  setFont(window_font_.ToQFont());
  setAutoFillBackground(true);
  for (const auto& control : controls_) control->ApplyLayout(window_font_, numerator, denominator);
  ApplyColours();

  // Edit boxes and buttons lie above every label, in creation order among themselves.
  // Chained in their tab order, they also take the focus in it: Qt gives a window that
  // becomes active with nothing focused to the first of its chain that takes it.
  std::vector<TControl*> tab_order;
  for (const auto& control : controls_) {
    if (!control->IsInTabOrder()) continue;
    control->Widget().raise();
    tab_order.push_back(control.get());
  }
  std::stable_sort(tab_order.begin(), tab_order.end(),
                   [](const TControl* a, const TControl* b) { return a->TabOrder() < b->TabOrder(); });
  for (std::size_t i = 1; i < tab_order.size(); ++i) {
    QWidget::setTabOrder(&tab_order[i - 1]->Widget(), &tab_order[i]->Widget());
  }

  outer_size_ = QSize(ScaleRounded(designed_bounds_.width(), numerator, denominator),
                      ScaleRounded(designed_bounds_.height(), numerator, denominator));
  move(designed_bounds_.topLeft());
  resize(outer_size_);  // until the window manager tells how large its frame is
}

void TForm::ApplyColours() {
  QPalette palette;  // the desktop's, of which the form sets its two colours
  palette.setColor(QPalette::Window, color_.ToQColor());
  palette.setColor(QPalette::WindowText, window_font_.color.ToQColor());
  setPalette(palette);
  for (const auto& control : controls_) control->ApplyColours(window_font_);
}

// Every control is worked out again, whichever widget heard of the change: each event
// may bring a palette for another class. Where nothing changed nothing is set, and
// setting a palette sends no event that this answers, so nothing loops.
void TForm::FollowDesktopScheme() {
  const std::vector<QWidget*> read_before = ReadableControls();
  ApplyColours();
  const std::vector<QWidget*> read_now = ReadableControls();
  const auto tell = [](const std::vector<QWidget*>& from, const std::vector<QWidget*>& without, QAccessible::Event what) {
    for (QWidget* widget : from) {
      if (std::find(without.begin(), without.end(), widget) != without.end()) continue;
      QAccessibleEvent event(widget, what);
      QAccessible::updateAccessibility(&event);
    }
  };
  // A control that is no longer read is hidden from the screen reader, one that is
  // read again is shown to it: the control itself stays. A screen reader that holds
  // what it has read of the window marks the control as showing or not.
  tell(read_before, read_now, QAccessible::ObjectHide);
  tell(read_now, read_before, QAccessible::ObjectShow);
  SchemeFollowed();
}

// A switch reaches the form as a train of events: the application's palette, then the
// palette of each class of widgets that the platform theme gives, sent to each widget
// of that class while Qt walks them, and each posted to the window besides. The
// colours are worked out once, behind the whole train: posted below every event of
// normal priority, the pass comes after those that the train has posted.
void TForm::FollowDesktopSchemeLater() {
  if (scheme_pass_pending_) return;
  scheme_pass_pending_ = true;
  QCoreApplication::postEvent(this, new QEvent(FollowSchemeEvent()), Qt::LowEventPriority);
}

// The designed size includes the frame. Where a window manager reports its frame,
// the client area shrinks by it, once; without one, the client area is the size.
void TForm::FitOuterSizeToFrame() {
  if (frame_fitted_ || !isVisible()) return;
  const QSize frame = frameGeometry().size() - geometry().size();
  if (frame.width() <= 0 && frame.height() <= 0) return;
  frame_fitted_ = true;
  resize(outer_size_ - frame);
}

bool TForm::event(QEvent* event) {
  if (event->type() == FollowSchemeEvent()) {
    scheme_pass_pending_ = false;
    FollowDesktopScheme();
    return true;
  }
  switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
      FitOuterSizeToFrame();
      break;
    case QEvent::Show:
      FitOuterSizeToFrame();
      // Qt 6.4 tells only a shown window that the application's palette has changed:
      // one that changed while the form was hidden is caught up with here.
      FollowDesktopScheme();
      break;
    default:
      if (IsSchemeChange(*event)) FollowDesktopSchemeLater();
      break;
  }
  return QWidget::event(event);
}

bool TForm::eventFilter(QObject* watched, QEvent* event) {
  if (IsSchemeChange(*event)) FollowDesktopSchemeLater();
  return QWidget::eventFilter(watched, event);
}

void TForm::closeEvent(QCloseEvent* event) {
  QWidget::closeEvent(event);
  if (event->isAccepted() && close_command_) application_.Dispatch(close_command_, nullptr);
}

}  // namespace platform
