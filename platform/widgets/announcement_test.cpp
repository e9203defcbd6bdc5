#include <QAccessible>
#include <QImage>
#include <QTest>
#include <QtGlobal>

#include <memory>

#include "platform/system/exception.h"
#include "platform/widgets/announcement.h"
#include "platform/widgets/test_form.h"
#include "testing/qt_test_main.h"

namespace platform {
namespace {

// The test form's description with an announcement of the properties given.
QString DescriptionWithAnnouncement(const QString& properties) {
  QString text = TTestForm::Description();
  text.insert(text.lastIndexOf('}'), "  Said: TAnnouncement {\n" + properties + "  }\n");
  return text;
}

// Short words and a limit of five characters.
const QString kProperties = QStringLiteral(
    "    Caption = \"Risultato: %1.\"\n"
    "    EmptyCaption = \"Niente\"\n"
    "    LongCaption = \"Lungo %1\"\n"
    "    MaxLength = 5\n");

}  // namespace

// The words of an announcement, from the form's description, and that a sighted user
// sees nothing of it. (What a screen reader hears is for the accessibility test: Qt's
// offscreen platform has no accessibility to send an event to.)
class AnnouncementTest : public QObject {
  Q_OBJECT

 public:
  explicit AnnouncementTest(TApplication& application) : application_(application) {}

 private slots:
  void init() {
    form_ = std::make_unique<TTestForm>(application_);
    form_->ReadDescription(DescriptionWithAnnouncement(kProperties), "announcing", 96);
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
  }
  void cleanup() { form_.reset(); }

  void textIsSaidInTheDescriptionsWords_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("words");
    QTest::newRow("a short text") << "abc" << "Risultato: abc.";
    QTest::newRow("as long as the limit, with a %1") << "ab%1e" << "Risultato: ab%1e.";
    QTest::newRow("beyond the limit, by its length") << "abcdef" << "Lungo 6";
    QTest::newRow("an empty text") << "" << "Niente";
  }

  void textIsSaidInTheDescriptionsWords() {
    QFETCH(QString, text);
    QFETCH(QString, words);
    Said().Announce(text);
    QCOMPARE(Said().Words(), words);
#if QT_VERSION < QT_VERSION_CHECK(6, 8, 0)
    // A notification that appears, named by the words.
    QAccessibleInterface* notification = Notification();
    QCOMPARE(notification->text(QAccessible::Name), words);
    QVERIFY(!notification->state().invisible);
#endif
  }

  // What was said is taken back whole: there is nothing left to read.
  void clearTakesTheWordsBack() {
    Said().Announce(u"uno");
    Said().Announce(u"due");
    QCOMPARE(Said().Words(), QStringLiteral("Risultato: due."));
    Said().Clear();
    QCOMPARE(Said().Words(), QString());
    QCOMPARE(Notification()->text(QAccessible::Name), QString());
    QVERIFY(Notification()->state().invisible);
  }

  // Nothing is drawn and nothing takes the focus: the window's pixels are the same
  // before and after, and the notification has no size and is outside the tab order.
  void aSightedUserSeesNothing() {
    const QImage before = form_->grab().toImage();
    Said().Announce(u"abc");
    QCOMPARE(form_->grab().toImage(), before);
    QCOMPARE(Said().Widget().size(), QSize(0, 0));
    QCOMPARE(Said().Widget().focusPolicy(), Qt::NoFocus);
    QCOMPARE(Notification()->role(), QAccessible::Notification);
  }

  // An announcement takes no bounds, font or colour: it is never drawn.
  void drawnPropertiesAreRefused() {
    TTestForm form(application_);
    try {
      form.ReadDescription(DescriptionWithAnnouncement(kProperties + "    Left = 3\n"), "announcing", 96);
      QFAIL("the description was accepted");
    } catch (const Exception& failure) {
      QVERIFY2(QString(failure.Message()).contains("TAnnouncement has no property Left"), failure.Message());
    }
  }

 private:
  TAnnouncement& Said() { return form_->FindControl<TAnnouncement>("Said"); }
  QAccessibleInterface* Notification() { return QAccessible::queryAccessibleInterface(&Said().Widget()); }

  TApplication& application_;
  std::unique_ptr<TTestForm> form_;
};

ZENTRAVO_QT_TEST(AnnouncementTest);

}  // namespace platform

#include "announcement_test.moc"
