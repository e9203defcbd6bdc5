#pragma once

#include <QMessageBox>
#include <QString>

namespace platform {

// The box that shows a failure: a stop icon, one OK button, application-modal.
// Ctrl+C copies its caption and text to the clipboard, as message-box users expect.
// It is always wide enough for its title bar to show the caption whole. Its owner,
// the application's main window, is told to the desktop as the window it belongs to
// (on X11 its WM_TRANSIENT_FOR, on Wayland its toplevel's parent), which places it
// over that window and keeps it with it; with no owner it stands alone.
class ErrorBox : public QMessageBox {
 public:
  ErrorBox(const QString& caption, const QString& text, QWidget* owner = nullptr);

  // What Ctrl+C puts on the clipboard.
  QString ClipboardText() const;

  // The narrowest box whose title bar shows the whole caption between its buttons.
  int CaptionWidth() const;

  // Shows the box over `owner` and waits for OK; afterwards the window that was
  // active is active again, with the focus where it was.
  static void Show(QWidget* owner, const QString& caption, const QString& text);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void showEvent(QShowEvent* event) override;
};

}  // namespace platform
