#pragma once

#include <QClipboard>
#include <QKeyEvent>
#include <QLineEdit>
#include <QString>
#include <QStringView>
#include <QValidator>

#include <string>
#include <string_view>

namespace platform {

class TextWiper;

// `text`, a text of 8-bit codes, as the characters that its codes stand for.
QString ToQString(std::string_view text);

// The codes of `characters`. Throws Exception for a character that has no code,
// which the edit boxes never let in.
std::string FromQString(const QString& characters);

// Wipes the whole buffer of `characters`, its spare room too, where `characters` is its
// only holder, and leaves `characters` empty. A buffer that another string shares is
// left as it is, to be wiped by its last holder.
void Wipe(QString& characters) noexcept;

// Whether the code page has a code for every one of `characters`.
bool HasCodes(QStringView characters);

// Whether an edit box would insert the text of `key`, were no command bound to the key,
// by QLineEdit's own rule: never a control character (the "\b" of Backspace, the "\r"
// of Enter), nothing with Ctrl or Ctrl+Shift held but a format character (a zero-width
// joiner, a direction mark). Only such a text is for the code page to judge; every other
// key is an editing command or nothing.
bool InsertsText(const QKeyEvent& key);

// Lets into an edit box only characters that the code page has a code for, so that
// an edit box always holds a text and nothing is silently replaced.
class CodePageValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

// A single-line edit box that lets in only characters the code page has a code for.
// What it refuses never reaches its text, so a screen reader, which hears every
// insertion, hears nothing of it: a key's text that it would insert, an input
// method's or a dead key's composed character and a paste (keys, middle button,
// context menu) are looked at before the box takes them, and a drop is not taken;
// every other key, such as Backspace or Ctrl+Z, is the line edit's as it is. A
// refusal emits inputRejected, as the validator's does, and rings the desktop's bell
// once. A text set whole, as the accessibility bus sets it, passes by all of these;
// the box puts back the last text that held to the code page once that change has
// been announced, so that a listener hears the text go and come back in that order.
//
// What the box holds goes nowhere the user did not send it: the keys that delete a
// line (Ctrl+U, Ctrl+K on X11) delete it without copying it to the clipboard, and a
// selection made in the box, which Qt offers to other programs as X11's PRIMARY
// selection, is there for their middle-click pastes only while the box's text stands:
// once it changes, the box gives the selection up and wipes what held it.
class CodePageLineEdit : public QLineEdit {
 public:
  explicit CodePageLineEdit(QWidget* parent);

  // The box's text, which holds to the code page: while a text set whole that does
  // not is still to be put back, the text it goes back to.
  const QString& HeldText() const { return held_; }

  // Replaces the box's text with `characters`, which hold to the code page, and clears
  // its undo history; nothing of what the box held is left in memory.
  void SetText(const QString& characters);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void inputMethodEvent(QInputMethodEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void contextMenuEvent(QContextMenuEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;

 private:
  // Refuses `characters` where one has no code; true when it did.
  bool Refuses(QStringView characters);
  bool RefusesPaste(QClipboard::Mode mode);
  bool RefusesKey(const QKeyEvent& key);
  // Deletes the line, or its end from the cursor, as Qt's key does but without its
  // copy; false for a key that deletes no line.
  bool DeletesLine(const QKeyEvent& key);
  void HoldToCodePage(const QString& characters);
  void NoteSelectionOwner();
  void GiveUpSelection();

  QString held_;  // the last text that had a code for every character
  TextWiper* wiper_;  // the box's own, which wipes the texts it replaces
  bool owns_selection_ = false;  // whether PRIMARY holds what was selected in this box
};

}  // namespace platform
