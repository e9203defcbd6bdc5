/*
 * Reads the text of a form's description into a tree of components. ParseDescription goes through
 * the lines once and tries each as a component start, a closing brace or a property; open
 * components wait on a stack, and a finished one moves into its parent. ParseValue settles the
 * kind of a value from its spelling alone, and the accessors of PropertyValue check that kind when
 * the value is asked for. Errors in the text leave as an Exception that begins with a line number.
 */
#include "platform/widgets/description.h"

#include <QStringView>

#include "platform/system/exception.h"

namespace platform {
namespace {

const char* KindName(PropertyValue::Kind kind) {
  switch (kind) {
    case PropertyValue::Kind::Integer: return "a number";
    case PropertyValue::Kind::String: return "a string";
    case PropertyValue::Kind::Identifier: return "a name";
    case PropertyValue::Kind::Set: return "a set";
  }
  return "?";
}

void Expect(const PropertyValue& value, PropertyValue::Kind kind) {
  if (value.kind != kind) {
    FailAtLine(value.line, QStringLiteral("%1 expected, %2 found").arg(KindName(kind), KindName(value.kind)));
  }
}

// Statements are read by hand rather than by regular expressions: compiling and
// running those took more than the rest of the reading of a description, at every
// start of the program.

// The length of the name at the start of `text`: a letter or underscore, then letters,
// digits and underscores, and dots too where `dotted`; 0 where no name starts.
qsizetype NameLength(QStringView text, bool dotted = false) {
  // Plain ASCII ranges: an accented letter starts no name and ends one that is under way.
  const auto starts_name = [](QChar c) { return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_'; };
  if (text.isEmpty() || !starts_name(text[0])) return 0;
  qsizetype length = 1;
  while (length < text.size()) {
    const QChar c = text[length];
    // "Font.Height" counts 11 characters where `dotted`, and 4 otherwise, as the dot then ends the
    // name.
    if (!starts_name(c) && !(c >= u'0' && c <= u'9') && !(dotted && c == u'.')) break;
    ++length;
  }
  return length;
}

bool IsIdentifier(QStringView text) { return !text.isEmpty() && NameLength(text) == text.size(); }

// Splits "NAME SEPARATOR REST", spaces allowed around the separator, into the name
// and what follows the separator, without the spaces; false where `statement` is
// not of that form.
bool SplitAt(QStringView statement, QChar separator, bool dotted, QStringView& name, QStringView& rest) {
  const qsizetype length = NameLength(statement, dotted);
  if (length == 0) return false;
  const QStringView after = statement.mid(length).trimmed();
  // Only the first character after the name is tested, so in `Caption = "a = b"` the second =
  // stays in the value.
  if (!after.startsWith(separator)) return false;
  name = statement.first(length);
  rest = after.mid(1).trimmed();
  return true;
}

// "NAME : CLASS {", the start of a component.
bool ReadComponentStart(QStringView statement, QString& name, QString& class_name) {
  QStringView name_part, rest;
  if (!SplitAt(statement, u':', false, name_part, rest)) return false;
  const qsizetype length = NameLength(rest);
  // The brace must end the line. "Ok : TButton {" gives Ok and TButton; with more text after the
  // brace the line is no component start, and ParseDescription reports it as unreadable.
  if (length == 0 || rest.mid(length).trimmed() != u"{") return false;
  name = name_part.toString();
  class_name = rest.first(length).toString();
  return true;
}

// "NAME = VALUE", where the name may have dots.
bool ReadProperty(QStringView statement, QString& name, QString& value) {
  QStringView name_part, rest;
  if (!SplitAt(statement, u'=', true, name_part, rest) || rest.isEmpty()) return false;
  name = name_part.toString();
  value = rest.toString();
  return true;
}

QString Unquote(const QString& quoted, int line) {
  QString text;
  for (qsizetype i = 1; i < quoted.size() - 1; ++i) {
    QChar c = quoted[i];
    if (c == '"') FailAtLine(line, "a quote inside a string must be written \\\"");
    if (c == '\\') {
      // In "ab\" the backslash at index 3 would take the closing quote at index 4, which is size -
      // 1, so nothing is left to escape.
      if (++i >= quoted.size() - 1) FailAtLine(line, "a string ends in a lone backslash");
      c = quoted[i];
      if (c != '"' && c != '\\') FailAtLine(line, QStringLiteral("unknown escape \\%1").arg(c));
    }
    text += c;
  }
  return text;
}

PropertyValue ParseValue(const QString& written, int line) {
  PropertyValue value;
  value.line = line;
  // A lone quote character both starts and ends with a quote; the size test keeps it out of
  // Unquote, which counts on two.
  if (written.size() >= 2 && written.startsWith('"') && written.endsWith('"')) {
    value.kind = PropertyValue::Kind::String;
    value.text = Unquote(written, line);
  } else if (written.startsWith('[') && written.endsWith(']')) {
    value.kind = PropertyValue::Kind::Set;
    const QString inner = written.mid(1, written.size() - 2).trimmed();
    // Splitting an empty text yields one empty item, which would be refused as a name, yet [] must
    // pass as the empty set.
    if (!inner.isEmpty()) {
      for (const QString& item : inner.split(',')) {
        const QString name = item.trimmed();
        if (!IsIdentifier(name)) FailAtLine(line, "not a name in a set: " + name);
        value.items << name;
      }
    }
  } else if (IsIdentifier(written)) {
    value.kind = PropertyValue::Kind::Identifier;
    value.text = written;
  } else {
    bool is_number = false;
    // Takes whole decimal numbers that fit an int; 1.5 and 3000000000 both fail.
    value.integer = written.toInt(&is_number);
    if (!is_number) FailAtLine(line, "cannot read the value " + written);
    value.kind = PropertyValue::Kind::Integer;
  }
  return value;
}

}  // namespace

void FailAtLine(int line, const QString& what) {
  throw Exception(QStringLiteral("line %1: %2").arg(line).arg(what).toStdString());
}

int PropertyValue::AsInteger() const {
  Expect(*this, Kind::Integer);
  return integer;
}

// Bare names are kept in `text` too, so the kind alone tells "Ok" from Ok.
const QString& PropertyValue::AsString() const {
  Expect(*this, Kind::String);
  return text;
}

const QString& PropertyValue::AsIdentifier() const {
  Expect(*this, Kind::Identifier);
  return text;
}

const QStringList& PropertyValue::AsSet() const {
  Expect(*this, Kind::Set);
  return items;
}

ComponentDescription ParseDescription(const QString& text) {
  std::vector<ComponentDescription> open;  // the components whose } is still to come
  std::optional<ComponentDescription> root;
  const QStringList lines = text.split('\n');
  for (int index = 0; index < lines.size(); ++index) {
    const int line = index + 1;
    const QString statement = lines[index].trimmed();
    if (statement.isEmpty() || statement.startsWith('#')) continue;

    QString name, class_name, value;
    if (ReadComponentStart(statement, name, class_name)) {
      // `root` is filled when the top component closes, so nested components pass and a second top
      // one is refused.
      if (root) FailAtLine(line, "a description holds one top component");
      open.push_back({name, class_name, {}, {}, line});
    } else if (statement == "}") {
      if (open.empty()) FailAtLine(line, "} without a component to close");
      ComponentDescription done = std::move(open.back());
      open.pop_back();
      if (open.empty()) {
        root = std::move(done);
      } else {
        open.back().children.push_back(std::move(done));
      }
    } else if (ReadProperty(statement, name, value)) {
      if (open.empty()) FailAtLine(line, "a property outside any component");
      open.back().properties.push_back({name, ParseValue(value, line)});
    } else {
      FailAtLine(line, "cannot read: " + statement);
    }
  }
  // Where a child lacks its }, the parent's } closes the child instead, and it is the parent that
  // is named here.
  if (!open.empty()) FailAtLine(open.back().line, open.back().name + " is never closed with }");
  if (!root) FailAtLine(1, "no component");
  return std::move(*root);
}

}  // namespace platform
