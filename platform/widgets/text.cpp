#include "platform/widgets/text.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>

#include <algorithm>
#include <span>

#include "platform/system/code_page.h"
#include "platform/system/exception.h"
#include "platform/system/secret.h"
#include "platform/widgets/text_wiper.h"

namespace platform {
namespace {

// The Paste of Qt's own menu of an edit box: later Qt names it "edit-paste", and Qt
// 6.4 only words it, with its keys after a tab.
QAction* PasteAction(const QMenu& menu) {
  const QString words = QLineEdit::tr("&Paste");
  for (QAction* action : menu.actions()) {
    if (action->objectName() == u"edit-paste" || action->text().section('\t', 0, 0) == words) return action;
  }
  return nullptr;
}

}  // namespace

QString ToQString(std::string_view text) {
  QString characters(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = characters.data();
  // Every character of the code page lies in the Basic Multilingual Plane.
  for (const char code : text) *out++ = QChar(static_cast<char16_t>(code_page::ToUnicode(static_cast<unsigned char>(code))));
  return characters;
}

std::string FromQString(const QString& characters) {
  std::string text;
  text.reserve(static_cast<std::size_t>(characters.size()));
  for (const QChar character : characters) {
    const auto code = code_page::FromUnicode(character.unicode());
    if (!code) {
      Wipe(text);
      throw Exception("The character U+" + QString::number(character.unicode(), 16).toUpper().toStdString() +
                      " has no code");
    }
    text += static_cast<char>(*code);
  }
  return text;
}

void Wipe(QString& characters) noexcept {
  // data() of a string that holds its buffer alone hands out that buffer, unmoved.
  if (characters.isDetached()) {
    const QString::DataPointer& buffer = characters.data_ptr();
    QChar* const start = characters.data() - buffer.freeSpaceAtBegin();
    const qsizetype room = buffer.freeSpaceAtBegin() + characters.size() + buffer.freeSpaceAtEnd();
    Wipe(std::as_writable_bytes(std::span(start, static_cast<std::size_t>(room))));
  }
  characters.clear();
}

// Read through a view: iterating a QString that is not const would detach it, a copy of
// the whole text at every change of the box.
bool HasCodes(QStringView characters) {
  return std::all_of(characters.begin(), characters.end(),
                     [](QChar character) { return code_page::FromUnicode(character.unicode()).has_value(); });
}

bool InsertsText(const QKeyEvent& key) {
  const QString text = key.text();
  if (text.isEmpty()) return false;
  const QChar first = text.front();
  // Qt inserts these whatever the modifiers, as some layouts type them with Ctrl+Shift.
  if (first.category() == QChar::Other_Format) return true;
  if (key.modifiers() == Qt::ControlModifier || key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier)) {
    return false;
  }
  return first.isPrint() || first.category() == QChar::Other_PrivateUse ||
         (first.isHighSurrogate() && text.size() > 1 && text[1].isLowSurrogate());
}

QValidator::State CodePageValidator::validate(QString& input, int&) const {
  return HasCodes(input) ? Acceptable : Invalid;
}

CodePageLineEdit::CodePageLineEdit(QWidget* parent) : QLineEdit(parent), wiper_(new TextWiper(*this)) {
  // The validator is the last guard, for a paste or insertion that a program asks
  // for (QLineEdit::paste, insert): it takes the change back after Qt has announced it.
  setValidator(new CodePageValidator(this));
  connect(this, &QLineEdit::inputRejected, this, [] { QApplication::beep(); });
  connect(this, &QLineEdit::textChanged, this, &CodePageLineEdit::HoldToCodePage);
  if (QClipboard* clipboard = QGuiApplication::clipboard(); clipboard->supportsSelection()) {
    connect(clipboard, &QClipboard::selectionChanged, this, &CodePageLineEdit::NoteSelectionOwner);
    connect(this, &QLineEdit::textChanged, this, &CodePageLineEdit::GiveUpSelection);
  }
}

bool CodePageLineEdit::Refuses(QStringView characters) {
  if (HasCodes(characters)) return false;
  emit inputRejected();
  return true;
}

bool CodePageLineEdit::RefusesPaste(QClipboard::Mode mode) {
  return !isReadOnly() && Refuses(QGuiApplication::clipboard()->text(mode));
}

void CodePageLineEdit::SetText(const QString& characters) {
  // Held first, whether or not the box announces the change (it does not when the text
  // stays the same), so that the text replaced has the box as its only other holder
  // and is wiped once the box lets it go.
  held_ = characters;
  wiper_->SetText(characters);
}

bool CodePageLineEdit::RefusesKey(const QKeyEvent& key) {
  if (key.matches(QKeySequence::Paste)) {
    // Ctrl+Shift+Insert pastes the selection, as in other X11 programs.
    const bool selection =
        key.key() == Qt::Key_Insert && key.modifiers() == (Qt::ControlModifier | Qt::ShiftModifier);
    return RefusesPaste(selection ? QClipboard::Selection : QClipboard::Clipboard);
  }
  return !isReadOnly() && InsertsText(key) && Refuses(key.text());
}

bool CodePageLineEdit::DeletesLine(const QKeyEvent& key) {
  const bool whole = key.matches(QKeySequence::DeleteCompleteLine);
  if (!whole && !key.matches(QKeySequence::DeleteEndOfLine)) return false;
  if (!isReadOnly()) {
    // The same edit as Qt's, a selection deleted, so that undo gives the line back.
    const int start = whole ? 0 : cursorPosition();
    setSelection(start, static_cast<int>(text().size()) - start);
    del();
  }
  return true;
}

void CodePageLineEdit::keyPressEvent(QKeyEvent* event) {
  if (RefusesKey(*event) || DeletesLine(*event)) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

void CodePageLineEdit::inputMethodEvent(QInputMethodEvent* event) {
  if (!Refuses(event->commitString())) {
    QLineEdit::inputMethodEvent(event);
    return;
  }
  // The composition ends with nothing typed; what the input method shows goes on.
  QInputMethodEvent nothing_committed(event->preeditString(), event->attributes());
  QLineEdit::inputMethodEvent(&nothing_committed);
  event->accept();
}

void CodePageLineEdit::mouseReleaseEvent(QMouseEvent* event) {
  // The middle button pastes the selection where the desktop has one (X11).
  if (event->button() == Qt::MiddleButton && QGuiApplication::clipboard()->supportsSelection() &&
      RefusesPaste(QClipboard::Selection)) {
    event->accept();
    return;
  }
  QLineEdit::mouseReleaseEvent(event);
}

void CodePageLineEdit::contextMenuEvent(QContextMenuEvent* event) {
  // Qt's own menu, whose Paste looks at the clipboard first, as Ctrl+V does.
  QMenu* menu = createStandardContextMenu();
  if (QAction* paste_action = PasteAction(*menu)) {
    paste_action->disconnect(this);
    connect(paste_action, &QAction::triggered, this, [this] {
      if (!RefusesPaste(QClipboard::Clipboard)) paste();
    });
  }
  menu->setAttribute(Qt::WA_DeleteOnClose);
  menu->popup(event->globalPos());
}

// QLineEdit's own takes an entering drag as a move, which is all it does; here the
// move is this class's, which looks at the text first.
void CodePageLineEdit::dragEnterEvent(QDragEnterEvent* event) { dragMoveEvent(event); }

// A text that cannot be dropped shows the pointer that says so, and is never dropped.
void CodePageLineEdit::dragMoveEvent(QDragMoveEvent* event) {
  if (!HasCodes(event->mimeData()->text())) {
    event->ignore();
    return;
  }
  QLineEdit::dragMoveEvent(event);
}

// Qt sets the selection, and so announces it, from within the box's own edits: the box
// owns it when the text just offered is the one selected in the box.
void CodePageLineEdit::NoteSelectionOwner() {
  const QClipboard& clipboard = *QGuiApplication::clipboard();
  // Read only where this program owns it: another program's is read by asking that
  // program, and waiting for its answer.
  if (!hasSelectedText() || !clipboard.ownsSelection()) {
    owns_selection_ = false;
    return;
  }
  const QMimeData* offered = clipboard.mimeData(QClipboard::Selection);
  // Read through views: text() and the offered text share the buffers they hold.
  owns_selection_ = offered != nullptr &&
                    QStringView(text()).sliced(selectionStart(), selectionLength()) == offered->text();
}

void CodePageLineEdit::GiveUpSelection() {
  if (!owns_selection_) return;
  owns_selection_ = false;
  QClipboard& clipboard = *QGuiApplication::clipboard();
  if (!clipboard.ownsSelection()) return;
  // Shares the offered text's buffer, which it then holds alone: Qt frees the offer
  // unwiped.
  QString offered = clipboard.mimeData(QClipboard::Selection)->text();
  clipboard.clear(QClipboard::Selection);
  Wipe(offered);
}

void CodePageLineEdit::HoldToCodePage(const QString& characters) {
  if (HasCodes(characters)) {
    held_ = characters;
    return;
  }
  // Only a text set whole gets here. Qt announces that change after this signal, so
  // the held text goes back after it, and a listener hears both in their order.
  QMetaObject::invokeMethod(
      this, [this] { if (!HasCodes(text())) setText(held_); }, Qt::QueuedConnection);
}

}  // namespace platform
