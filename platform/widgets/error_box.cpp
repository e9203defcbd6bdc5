#include "platform/widgets/error_box.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLayout>
#include <QPointer>

#include <algorithm>

namespace platform {
namespace {

// Title bars draw the caption between buttons at their ends, often centred, and in a
// bold face of some 14 pixels. Qt's own Wayland title bar, for one, centres it and
// keeps 77 pixels on the right for its three buttons: a centred caption needs that
// room on both sides.
constexpr int kTitleBarButtonsWidth = 80;
constexpr int kTitleFontPixels = 14;

}  // namespace

ErrorBox::ErrorBox(const QString& caption, const QString& text, QWidget* owner)
    : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok, owner) {
  setWindowModality(Qt::ApplicationModal);
  setTextFormat(Qt::PlainText);
}

QString ErrorBox::ClipboardText() const {
  const QString rule = QStringLiteral("---------------------------\n");
  return rule + windowTitle() + "\n" + rule + text() + "\n" + rule + "OK\n" + rule;
}

int ErrorBox::CaptionWidth() const {
  QFont title_font = font();
  title_font.setBold(true);
  title_font.setPixelSize(std::max(QFontInfo(title_font).pixelSize(), kTitleFontPixels));
  return QFontMetrics(title_font).horizontalAdvance(windowTitle()) + 2 * kTitleBarButtonsWidth;
}

void ErrorBox::showEvent(QShowEvent* event) {
  // The box fixes its own size whenever it lays itself out again, to the least that
  // its layout needs; the row of buttons, which spans the box, makes the layout need
  // the caption's width.
  if (auto* buttons = findChild<QDialogButtonBox*>()) {
    const QMargins margins = layout()->contentsMargins();
    buttons->setMinimumWidth(CaptionWidth() - margins.left() - margins.right());
  }
  QMessageBox::showEvent(event);
}

void ErrorBox::Show(QWidget* owner, const QString& caption, const QString& text) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focused = QApplication::focusWidget();
  ErrorBox box(caption, text, owner);
  box.exec();
  if (active) active->activateWindow();
  if (focused) focused->setFocus(Qt::ActiveWindowFocusReason);
}

void ErrorBox::keyPressEvent(QKeyEvent* event) {
  if (event == QKeySequence::Copy) {
    QGuiApplication::clipboard()->setText(ClipboardText());
    return;
  }
  QMessageBox::keyPressEvent(event);
}

}  // namespace platform
