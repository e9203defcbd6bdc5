#include "platform/widgets/text_wiper.h"

#include <QAccessible>
#include <QSignalBlocker>

#include <algorithm>
#include <cstdlib>

#include "platform/widgets/text.h"

namespace platform {
namespace {

// While it lives, Qt hands the accessibility events of the program to no one: a screen
// reader hears nothing of the filler.
class MutedAccessibility {
 public:
  MutedAccessibility() : previous_(QAccessible::installUpdateHandler([](QAccessibleEvent*) {})) {}
  MutedAccessibility(const MutedAccessibility&) = delete;
  MutedAccessibility& operator=(const MutedAccessibility&) = delete;
  ~MutedAccessibility() { QAccessible::installUpdateHandler(previous_); }

 private:
  QAccessible::UpdateHandler previous_;
};

}  // namespace

TextWiper::TextWiper(QLineEdit& box) : QObject(&box), box_(box) {
  connect(&box, &QLineEdit::textEdited, this, &TextWiper::CountEdit);
  connect(&box, &QLineEdit::textChanged, this, [this](const QString& characters) { length_ = characters.size(); });
  connect(&box, &QLineEdit::selectionChanged, this,
          [this] { selected_ = std::max<qsizetype>(selected_, box_.selectionLength()); });
}

// An edit removes the selection, or one character where there is none (a word that
// Ctrl+Backspace removes is selected first), and inserts what makes up the new
// length: one command for each character removed or inserted, and up to three that
// mark the edit's start and selection.
void TextWiper::CountEdit(const QString& characters) {
  const qsizetype removed = std::max<qsizetype>(selected_, 1);
  commands_ += 2 * removed + std::abs(characters.size() - length_) + 3;
  selected_ = box_.selectionLength();
}

void TextWiper::SetText(const QString& characters) {
  // Both share the box's buffers, and hold them alone once the box has let them go.
  QString replaced = box_.text();
  QString shown = box_.displayText();
  if (commands_ > 0) {
    box_.setText(QString());
    WriteOverHistory();
  }
  box_.setText(characters);
  Wipe(replaced);
  Wipe(shown);
}

void TextWiper::WriteOverHistory() {
  // The filler goes in and out unseen (not laid out, as no text is shown), unheard by a
  // screen reader, and unannounced to the box's own listeners.
  const QSignalBlocker unannounced(box_);
  const MutedAccessibility unheard;
  const QLineEdit::EchoMode echo_mode = box_.echoMode();
  box_.setEchoMode(QLineEdit::NoEcho);
  box_.insert(QString(commands_, u' '));  // from the history's start: it was just cleared
  box_.setText(QString());
  box_.setEchoMode(echo_mode);
  commands_ = 0;
  selected_ = 0;
}

}  // namespace platform
