#include "platform/widgets/announcement.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QtGlobal>

#include "platform/widgets/property_readers.h"
#include "platform/widgets/text.h"

namespace platform {
namespace {

// The notification's label, told apart from every other label by its class.
class NotificationLabel : public QLabel {
 public:
  using QLabel::QLabel;
};

// The label as a screen reader sees it: a notification named by its words. Qt would
// show it as a static text, which no screen reader speaks as it appears.
class NotificationAccessible : public QAccessibleWidget {
 public:
  explicit NotificationAccessible(NotificationLabel* label)
      : QAccessibleWidget(label, QAccessible::Notification), label_(label) {}

  QString text(QAccessible::Text kind) const override {
    return kind == QAccessible::Name ? label_->text() : QAccessibleWidget::text(kind);
  }

 private:
  NotificationLabel* label_;
};

QAccessibleInterface* CreateNotificationAccessible(const QString&, QObject* object) {
  auto* label = dynamic_cast<NotificationLabel*>(object);
  return label ? new NotificationAccessible(label) : nullptr;
}

// `pattern` with `inserted` in place of its first %1, made in a buffer of its own
// that is never grown, so that no copy of `inserted` is left behind unwiped.
QString Compose(QStringView pattern, QStringView inserted) {
  const qsizetype at = pattern.indexOf(u"%1");
  if (at < 0) return pattern.toString();
  QString words;
  words.reserve(pattern.size() - 2 + inserted.size());
  words.append(pattern.first(at)).append(inserted).append(pattern.sliced(at + 2));
  return words;
}

#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
// Qt 6.8 and later send the words as an announcement, from the window; the
// notification is never shown.
constexpr bool kNotifies = false;
void Say(QWidget& window, QLabel&, const QString& words) {
  QAccessibleAnnouncementEvent event(&window, words);
  QAccessible::updateAccessibility(&event);
}
#else
// Earlier Qt has no announcement: the notification is given the words and shown.
constexpr bool kNotifies = true;
void Say(QWidget&, QLabel& notification, const QString& words) {
  notification.setText(words);
  notification.show();
}
#endif

}  // namespace

TAnnouncement::TAnnouncement(const TFormContext& form, const QString& name)
    : TControl(form, name, new NotificationLabel(&form.widget)), label_(static_cast<QLabel*>(&Widget())) {
  static const bool factory_installed = (QAccessible::installFactory(&CreateNotificationAccessible), true);
  (void)factory_installed;
  label_->setTextFormat(Qt::PlainText);
  label_->hide();  // also when the form shows: it appears only with words
}

// The label has gone by now, with the form's other widgets, and its share of the words
// with it: the words are held here alone, and wiped whole.
TAnnouncement::~TAnnouncement() { Wipe(words_); }

const PropertyTable<TAnnouncement>& TAnnouncement::Properties() {
  static const PropertyTable<TAnnouncement> table = PropertyTable<TAnnouncement>{
      {"Caption", &PropertyValue::AsString, &TAnnouncement::caption_},
      {"EmptyCaption", &PropertyValue::AsString, &TAnnouncement::empty_caption_},
      {"LongCaption", &PropertyValue::AsString, &TAnnouncement::long_caption_},
      {"MaxLength", &PropertyValue::AsInteger, &TAnnouncement::max_length_},
  };
  return table;
}

bool TAnnouncement::IsReadable() const { return kNotifies; }

void TAnnouncement::ApplyLayout(const TFont&, int, int) { label_->setGeometry(0, 0, 0, 0); }

void TAnnouncement::Announce(QStringView text) {
  Clear();
  if (text.isEmpty()) {
    words_ = empty_caption_;
  } else if (text.size() > max_length_) {
    words_ = Compose(long_caption_, QString::number(text.size()));
  } else {
    words_ = Compose(caption_, text);
  }
  if (!words_.isEmpty()) Say(form_.widget, *label_, words_);
}

void TAnnouncement::Clear() {
  label_->hide();
  label_->clear();
  Wipe(words_);
}

}  // namespace platform
