#include <QTest>

#include <functional>

#include "platform/system/exception.h"
#include "platform/widgets/property_readers.h"
#include "testing/qt_test_main.h"

namespace platform {
namespace {

// A target with its own bounds and font, as a control has.
struct Boxed {
  QRect bounds;
  TFont font;
  int tag = 0;
};

QRect& BoundsOf(Boxed& boxed) { return boxed.bounds; }
TFont& FontOf(Boxed& boxed) { return boxed.font; }

// The message of the Exception that building a table throws; empty if it throws none.
QString RefusalOf(const std::function<void()>& build) {
  try {
    build();
  } catch (const Exception& refusal) {
    return QString::fromStdString(refusal.Message());
  }
  return {};
}

}  // namespace

// A property table takes each name once: a second row of the same name, whether in
// its own rows or in rows it shares, is refused as the table is built.
class PropertyTableTest : public QObject {
  Q_OBJECT

 public:
  explicit PropertyTableTest(TApplication&) {}

 private slots:
  void tableThatNamesAPropertyTwiceIsRefused() {
    const std::pair<const char*, std::function<void()>> cases[] = {
        {"Tag",
         [] {
           PropertyTable<Boxed> table = {{"Tag", &PropertyValue::AsInteger, &Boxed::tag},
                                         {"Tag", &PropertyValue::AsInteger, &Boxed::tag}};
         }},
        {"Left",  // its own row and a shared one
         [] {
           PropertyTable<Boxed> table = PropertyTable<Boxed>{{"Left", &PropertyValue::AsInteger, &Boxed::tag}}
                                            .With(BoundsProperties(), BoundsOf);
         }},
        {"Font.Height",  // a shared row under its prefix
         [] {
           PropertyTable<Boxed> table = PropertyTable<Boxed>{{"Font.Height", &PropertyValue::AsInteger, &Boxed::tag}}
                                            .With(FontProperties(), FontOf, "Font.");
         }},
        {"Height",  // the same rows shared twice: the first name they share
         [] {
           PropertyTable<Boxed> table = PropertyTable<Boxed>{{"Tag", &PropertyValue::AsInteger, &Boxed::tag}}
                                            .With(BoundsProperties(), BoundsOf)
                                            .With(BoundsProperties(), BoundsOf);
         }},
    };
    for (const auto& [property, build] : cases) {
      QCOMPARE(RefusalOf(build), QStringLiteral("a property table names the property %1 twice").arg(property));
    }
  }

  // The same names under another prefix are other properties.
  void sharedRowsUnderTheirPrefixSetTheirPart() {
    const PropertyTable<Boxed> table = PropertyTable<Boxed>{{"Height", &PropertyValue::AsInteger, &Boxed::tag}}
                                           .With(BoundsProperties(), BoundsOf, "Bounds.")
                                           .With(FontProperties(), FontOf, "Font.");
    ComponentDescription component{.name = "Box", .class_name = "TBox", .properties = {}, .children = {}, .line = 1};
    for (const auto& [name, number] :
         {std::pair{"Height", 7}, std::pair{"Bounds.Height", 30}, std::pair{"Font.Height", -11}}) {
      component.properties.push_back({name, PropertyValue{.kind = PropertyValue::Kind::Integer, .integer = number,
                                                          .text = {}, .items = {}, .line = 2}});
    }
    Boxed boxed;
    table.SetAll(boxed, component);
    QCOMPARE(boxed.tag, 7);
    QCOMPARE(boxed.bounds.height(), 30);
    QCOMPARE(boxed.font.height, -11);
  }
};

ZENTRAVO_QT_TEST(PropertyTableTest);

}  // namespace platform

#include "property_readers_test.moc"
