#include "platform/widgets/error_box.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QPointer>

namespace platform {

ErrorBox::ErrorBox(const QString& caption, const QString& text)
    : QMessageBox(QMessageBox::Critical, caption, text, QMessageBox::Ok) {
  setWindowModality(Qt::ApplicationModal);
  setTextFormat(Qt::PlainText);
}

QString ErrorBox::ClipboardText() const {
  const QString rule = QStringLiteral("---------------------------\n");
  return rule + windowTitle() + "\n" + rule + text() + "\n" + rule + "OK\n" + rule;
}

void ErrorBox::Show(const QString& caption, const QString& text) {
  const QPointer<QWidget> active = QApplication::activeWindow();
  const QPointer<QWidget> focused = QApplication::focusWidget();
  ErrorBox box(caption, text);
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
