#include "platform/widgets/property_readers.h"

#include <map>

namespace platform {
TColor ReadColor(const PropertyValue& value) {
  static const std::map<QString, TColor> colors = {
      {"clNavy", clNavy},   {"clLime", clLime},   {"clRed", clRed},
      {"clYellow", clYellow}, {"clBlack", clBlack}, {"clWindowText", clWindowText},
  };
  const auto found = colors.find(value.AsIdentifier());
  if (found == colors.end()) FailAtLine(value.line, "unknown colour " + value.text);
  return found->second;
}

TCursor ReadCursor(const PropertyValue& value) {
  const QString& name = value.AsIdentifier();
  if (name == "crDefault") return crDefault;
  if (name == "crHelp") return crHelp;
  if (name == "crHSplit") return crHSplit;
  FailAtLine(value.line, "unknown pointer " + name);
}

bool SetBoundsProperty(QRect& bounds, const QString& name, const PropertyValue& value) {
  if (name == "Left") {
    bounds.moveLeft(value.AsInteger());
  } else if (name == "Top") {
    bounds.moveTop(value.AsInteger());
  } else if (name == "Width") {
    bounds.setWidth(value.AsInteger());
  } else if (name == "Height") {
    bounds.setHeight(value.AsInteger());
  } else {
    return false;
  }
  return true;
}

bool SetFontProperty(TFont& font, const QString& name, const PropertyValue& value) {
  if (name == "Name") {
    font.name = value.AsString();
  } else if (name == "Height") {
    font.height = value.AsInteger();
  } else if (name == "Color") {
    font.color = ReadColor(value);
  } else if (name == "Style") {
    font.bold = font.italic = font.underline = font.strike_out = false;
    for (const QString& style : value.AsSet()) {
      if (style == "bold") {
        font.bold = true;
      } else if (style == "italic") {
        font.italic = true;
      } else if (style == "underline") {
        font.underline = true;
      } else if (style == "strikeOut") {
        font.strike_out = true;
      } else {
        FailAtLine(value.line, "unknown font style " + style);
      }
    }
  } else {
    return false;
  }
  return true;
}

}  // namespace platform
