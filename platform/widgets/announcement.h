#pragma once

#include <QLabel>
#include <QString>
#include <QStringView>

#include "platform/widgets/controls.h"

namespace platform {

// What a screen reader says of a change that does not move the focus, such as a
// result that appears in a box other than the focused one. Nothing of it is drawn:
// its words come from the form's description, around the text it is given. How it is
// heard is chosen when the program is built: Qt 6.8 and later send the words as an
// announcement; earlier Qt has none, and the words are the name of an object of the
// notification role, of no size and outside the layout, which is hidden, given the
// words and shown again, as screen readers speak a notification that appears. The
// words are its own copy, wiped when they are taken back or replaced and when it goes.
class TAnnouncement : public TControl {
 public:
  TAnnouncement(const TFormContext& form, const QString& name);
  ~TAnnouncement() override;

  // Only its own: Caption, the words, where %1 stands for the text; EmptyCaption, the
  // words for an empty text; LongCaption, the words for a text of more than MaxLength
  // characters, which is told by its length (%1). No bounds, font or colour: it is never
  // drawn.
  static const PropertyTable<TAnnouncement>& Properties();

  // Says `text` in the description's words, once, wherever the focus is; what was
  // said before is taken back first.
  void Announce(QStringView text);

  // Takes back what was said, so that nothing of it is left to be read.
  void Clear();

  // The words said last and not yet taken back.
  const QString& Words() const { return words_; }

  void ApplyLayout(const TFont& form_font, int numerator, int denominator) override;
  void ApplyColours(const TFont&) override {}
  bool IsInTabOrder() const override { return false; }
  // Before Qt 6.8, a screen reader finds the notification among the form's controls.
  bool IsReadable() const override;

 private:
  QLabel* label_;
  QString words_;
  QString caption_ = QStringLiteral("%1");
  QString empty_caption_;
  QString long_caption_ = QStringLiteral("%1");
  int max_length_ = 300;
};

}  // namespace platform
