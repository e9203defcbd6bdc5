#pragma once

#include <QLineEdit>
#include <QObject>
#include <QString>

namespace platform {

// Replaces an edit box's text so that nothing of the text replaced is left in memory:
// Qt frees the text and the copy its layout shows without overwriting them, and clears
// the undo history (one command per character typed, pasted or deleted) without giving
// back its memory, which goes on holding the commands until as many new ones are
// written over them. The wiper wipes the two copies once the box has let them go, and
// writes over the history with commands of a filler that no one sees or hears. Qt
// tells no one how long the history is; the wiper counts an upper bound of it from the
// box's edits. A listener on the accessibility bus hears the text replaced go, by its
// place and length, but not what it was. Belongs to the box it wipes.
class TextWiper : public QObject {
 public:
  explicit TextWiper(QLineEdit& box);

  // Puts `characters` into the box in place of its text, as QLineEdit::setText does,
  // and clears its undo history.
  void SetText(const QString& characters);

 private:
  void CountEdit(const QString& characters);
  void WriteOverHistory();

  QLineEdit& box_;
  qsizetype commands_ = 0;  // at least as many as the history has held since it was written over
  qsizetype length_ = 0;    // the text's length before the latest edit
  qsizetype selected_ = 0;  // the longest selection since the latest edit
};

}  // namespace platform
