#pragma once

#include <QMessageBox>
#include <QString>

namespace platform {

// The box that shows a failure: a stop icon, one OK button, application-modal.
// Ctrl+C copies its caption and text to the clipboard, as message-box users expect.
class ErrorBox : public QMessageBox {
 public:
  ErrorBox(const QString& caption, const QString& text);

  // What Ctrl+C puts on the clipboard.
  QString ClipboardText() const;

  // Shows the box and waits for OK; afterwards the window that was active is active
  // again, with the focus where it was.
  static void Show(const QString& caption, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
};

}  // namespace platform
