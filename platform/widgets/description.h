#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace platform {

// One property value of a stored description: a number, a "string", an identifier
// (a colour, a pointer, a handler) or a [set, of, identifiers].
struct PropertyValue {
  enum class Kind { Integer, String, Identifier, Set };

  Kind kind = Kind::Integer;
  int integer = 0;
  QString text;       // the string or the identifier
  QStringList items;  // the set's identifiers
  int line = 0;       // where it stands, for messages

  // These throw Exception, naming the line, when the value is of another kind.
  int AsInteger() const;
  const QString& AsString() const;
  const QString& AsIdentifier() const;
  const QStringList& AsSet() const;
};

struct Property {
  QString name;  // "Left", "Font.Height"
  PropertyValue value;
};

// A component of a stored description: its name, its class, its properties in the
// order they stand, and the components it holds, in the order they are created.
struct ComponentDescription {
  QString name;
  QString class_name;
  std::vector<Property> properties;
  std::vector<ComponentDescription> children;
  int line = 0;
};

// Throws the Exception for what is wrong on line `line` of a description:
// "line 17: unknown colour clPink".
[[noreturn]] void FailAtLine(int line, const QString& what);

// Reads a stored description:
//
//   # comment
//   Form1: TForm1 {
//     Caption = "ZENTRAVO"
//     Font.Style = [bold, underline]
//     Label1: TLabel {
//       Left = 24
//     }
//   }
//
// Throws Exception, naming the line, for anything it cannot read.
ComponentDescription ParseDescription(const QString& text);

}  // namespace platform
