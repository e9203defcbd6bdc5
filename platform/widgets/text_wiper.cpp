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

// While it lives, Qt's accessibility events go on as they are, but for the text that
// `box` loses, which a listener hears as the text deleted and which would go over the
// bus to its daemon and every listener: that text is told as a filler of its length,
// so a listener's model of the box stays right and the bus carries nothing of it.
class RemovedTextUntold {
 public:
  explicit RemovedTextUntold(const QObject& box) {
    box_ = &box;
    previous_ = QAccessible::installUpdateHandler(&Tell);
  }
  RemovedTextUntold(const RemovedTextUntold&) = delete;
  RemovedTextUntold& operator=(const RemovedTextUntold&) = delete;
  ~RemovedTextUntold() {
    QAccessible::installUpdateHandler(previous_);
    box_ = nullptr;
  }

 private:
  // Qt's handler is a plain function: what it needs is the class's, for the one box
  // whose text is being replaced (the main thread's alone).
  static void Tell(QAccessibleEvent* event) {
    QAccessible::installUpdateHandler(previous_);  // Qt's own delivery, or the one before
    if (event->object() == box_ && event->type() == QAccessible::TextRemoved) {
      const auto& removed = static_cast<const QAccessibleTextRemoveEvent&>(*event);
      QAccessibleTextRemoveEvent told(event->object(), removed.changePosition(), Filler(removed.textRemoved()));
      told.setCursorPosition(removed.cursorPosition());
      QAccessible::updateAccessibility(&told);
    } else if (event->object() == box_ && event->type() == QAccessible::TextUpdated) {
      const auto& updated = static_cast<const QAccessibleTextUpdateEvent&>(*event);
      QAccessibleTextUpdateEvent told(event->object(), updated.changePosition(), Filler(updated.textRemoved()),
                                      updated.textInserted());
      told.setCursorPosition(updated.cursorPosition());
      QAccessible::updateAccessibility(&told);
    } else {
      QAccessible::updateAccessibility(event);
    }
    QAccessible::installUpdateHandler(&Tell);
  }

  static QString Filler(const QString& removed) { return QString(removed.size(), u' '); }

  static inline const QObject* box_ = nullptr;
  static inline QAccessible::UpdateHandler previous_ = nullptr;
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
  const RemovedTextUntold untold(box_);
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
