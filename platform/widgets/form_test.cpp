#include <QAccessible>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>

#include <memory>

#include "platform/widgets/test_form.h"
#include "testing/qt_test_main.h"

namespace platform {

// A form and its controls as their stored description makes and lays them out.
class FormTest : public QObject {
  Q_OBJECT

 public:
  explicit FormTest(TApplication& application) : application_(application) {}

 private slots:
  void init() { form_ = LoadForm<TTestForm>(application_, 96); }
  void cleanup() { form_.reset(); }

  void descriptionBuildsTheForm() {
    TTestForm& form = *form_;
    QCOMPARE(form.windowTitle(), QStringLiteral("Prova \"uno\""));
    QCOMPARE(form.pos(), QPoint(10, 20));
    QCOMPARE(form.palette().color(QPalette::Window), QColor(0, 0, 128));

    auto& label = static_cast<QLabel&>(form.FindControl<TLabel>("Caption1").Widget());
    QCOMPARE(label.text(), QStringLiteral("Città"));
    QCOMPARE(label.pos(), QPoint(26, 39));
    QCOMPARE(label.font().pixelSize(), 19);
    QVERIFY(label.font().bold());
    QCOMPARE(label.palette().color(QPalette::Window), QColor(0, 255, 0));
    QCOMPARE(label.palette().color(QPalette::WindowText), QColor(255, 0, 0));
    const QFontMetrics metrics(label.font());
    QCOMPARE(label.size(), QSize(metrics.horizontalAdvance("Città"), metrics.height()));  // sized to its caption

    QCOMPARE(form.FindControl<TEdit>("Box").Widget().geometry(), QRect(52, 65, 130, 26));
    QCOMPARE(form.FindControl<TButton>("Press").Widget().cursor().shape(), Qt::WhatsThisCursor);

    QTest::mouseClick(&form.FindControl<TButton>("Press").Widget(), Qt::LeftButton);
    QCOMPARE(form.clicks, 1);
  }

  // At other densities the window font grows first; then everything is scaled by the
  // line height of that font over the designed 13 pixels.
  void layoutScalesWithTheScreen_data() {
    QTest::addColumn<int>("pixels_per_inch");
    QTest::newRow("96") << 96;
    QTest::newRow("120") << 120;
    QTest::newRow("144") << 144;
  }

  void layoutScalesWithTheScreen() {
    QFETCH(int, pixels_per_inch);
    TFont window_font{"MS Sans Serif", ScaleRounded(-11, pixels_per_inch, 96)};
    const int line_height = QFontMetrics(window_font.ToQFont()).height();
    const auto scaled = [&](int value) { return line_height == 13 ? value : ScaleRounded(value, line_height, 13); };

    form_ = LoadForm<TTestForm>(application_, pixels_per_inch);
    TTestForm& form = *form_;
    QCOMPARE(form.FindControl<TEdit>("Box").Widget().geometry(),
             QRect(scaled(52), scaled(65), scaled(130), scaled(26)));
    QCOMPARE(form.FindControl<TLabel>("Caption1").Widget().font().pixelSize(), scaled(19));
    QCOMPARE(form.font().pixelSize(), std::abs(window_font.height));
    QCOMPARE(form.OuterSize(), QSize(scaled(300), scaled(200)));
    if (pixels_per_inch > 96) QVERIFY(line_height > 13);
  }

  // While a form goes, a screen reader may still walk it, at whatever event reaches
  // the form or a control's widget on the way. Nothing that the walk reaches may be
  // freed yet; under the address sanitizer a read of a freed control fails the run.
  void aFormThatGoesCanStillBeWalked() {
    form_->show();
    QVERIFY(QTest::qWaitForWindowExposed(form_.get()));
    ScreenReader reader(QAccessible::uniqueId(QAccessible::queryAccessibleInterface(form_.get())));
    form_->installEventFilter(&reader);
    for (const char* name : {"Caption1", "Box", "Press"}) {
      form_->FindControl<TControl>(name).Widget().installEventFilter(&reader);
    }
    form_.reset();
    QVERIFY(reader.walks > 0);
  }

 private:
  // Walks the form's accessible children at every event that it watches.
  struct ScreenReader : QObject {
    explicit ScreenReader(QAccessible::Id form) : form_id(form) {}
    bool eventFilter(QObject*, QEvent*) override {
      if (QAccessibleInterface* form = QAccessible::accessibleInterface(form_id)) {
        ++walks;
        for (int i = 0; i < form->childCount(); ++i) {
          if (QAccessibleInterface* child = form->child(i)) {
            (void)child->text(QAccessible::Name);
          }
        }
      }
      return false;
    }
    QAccessible::Id form_id;
    int walks = 0;
  };

  TApplication& application_;
  std::unique_ptr<TTestForm> form_;
};

ZENTRAVO_QT_TEST(FormTest);

}  // namespace platform

#include "form_test.moc"
