#include "platform/widgets/property_readers.h"

#include <algorithm>
#include <iterator>

namespace platform {
namespace {

// The names that a description gives to colours, pointers and font styles, each
// beside what it stands for.
template <typename Meaning>
struct Named {
  const char* name;
  Meaning meaning;
};

constexpr Named<TColor> kColors[] = {
    {"clNavy", TColor::Rgb(0, 0, 128)},   {"clLime", TColor::Rgb(0, 255, 0)}, {"clRed", TColor::Rgb(255, 0, 0)},
    {"clYellow", TColor::Rgb(255, 255, 0)}, {"clBlack", TColor::Rgb(0, 0, 0)}, {"clWindowText", TColor::WindowText()},
};

// crHelp is the help pointer, an arrow with a question mark; crHSplit the horizontal
// split, two bars with arrows to the left and right.
constexpr Named<Qt::CursorShape> kCursors[] = {
    {"crDefault", Qt::ArrowCursor},
    {"crHelp", Qt::WhatsThisCursor},
    {"crHSplit", Qt::SplitHCursor},
};

constexpr Named<bool TFontStyle::*> kFontStyles[] = {
    {"bold", &TFontStyle::bold},
    {"italic", &TFontStyle::italic},
    {"underline", &TFontStyle::underline},
    {"strikeOut", &TFontStyle::strike_out},
};

// The meaning of `name` in `table`; a name it lacks fails on `line` as an unknown `kind`.
template <typename Meaning, std::size_t size>
Meaning Find(const Named<Meaning> (&table)[size], const QString& name, int line, const char* kind) {
  const auto found = std::find_if(std::begin(table), std::end(table),
                                  [&name](const Named<Meaning>& entry) { return name == QLatin1String(entry.name); });
  if (found == std::end(table)) FailAtLine(line, QStringLiteral("unknown %1 %2").arg(kind, name));
  return found->meaning;
}

}  // namespace

TColor ReadColor(const PropertyValue& value) { return Find(kColors, value.AsIdentifier(), value.line, "colour"); }

Qt::CursorShape ReadCursor(const PropertyValue& value) {
  return Find(kCursors, value.AsIdentifier(), value.line, "pointer");
}

TFontStyle ReadFontStyle(const PropertyValue& value) {
  TFontStyle style;  // what the set does not name is off
  for (const QString& name : value.AsSet()) style.*Find(kFontStyles, name, value.line, "font style") = true;
  return style;
}

const PropertyTable<QRect>& BoundsProperties() {
  static const PropertyTable<QRect> table = {
      {"Left", &PropertyValue::AsInteger, &QRect::moveLeft},
      {"Top", &PropertyValue::AsInteger, &QRect::moveTop},
      {"Width", &PropertyValue::AsInteger, &QRect::setWidth},
      {"Height", &PropertyValue::AsInteger, &QRect::setHeight},
  };
  return table;
}

const PropertyTable<TFont>& FontProperties() {
  static const PropertyTable<TFont> table = {
      {"Name", &PropertyValue::AsString, &TFont::name},
      {"Height", &PropertyValue::AsInteger, &TFont::height},
      {"Color", ReadColor, &TFont::color},
      {"Style", ReadFontStyle, &TFont::style},
  };
  return table;
}

}  // namespace platform
