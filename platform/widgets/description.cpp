#include "platform/widgets/description.h"

#include <QRegularExpression>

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

const QRegularExpression kIdentifier(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
const QRegularExpression kComponentStart(QStringLiteral("^([A-Za-z_][A-Za-z0-9_]*)\\s*:\\s*([A-Za-z_][A-Za-z0-9_]*)\\s*\\{$"));
const QRegularExpression kProperty(QStringLiteral("^([A-Za-z_][A-Za-z0-9_.]*)\\s*=\\s*(.+)$"));

QString Unquote(const QString& quoted, int line) {
  QString text;
  for (qsizetype i = 1; i < quoted.size() - 1; ++i) {
    QChar c = quoted[i];
    if (c == '"') FailAtLine(line, "a quote inside a string must be written \\\"");
    if (c == '\\') {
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
  if (written.size() >= 2 && written.startsWith('"') && written.endsWith('"')) {
    value.kind = PropertyValue::Kind::String;
    value.text = Unquote(written, line);
  } else if (written.startsWith('[') && written.endsWith(']')) {
    value.kind = PropertyValue::Kind::Set;
    const QString inner = written.mid(1, written.size() - 2).trimmed();
    if (!inner.isEmpty()) {
      for (const QString& item : inner.split(',')) {
        const QString name = item.trimmed();
        if (!kIdentifier.match(name).hasMatch()) FailAtLine(line, "not a name in a set: " + name);
        value.items << name;
      }
    }
  } else if (kIdentifier.match(written).hasMatch()) {
    value.kind = PropertyValue::Kind::Identifier;
    value.text = written;
  } else {
    bool is_number = false;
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

    if (const auto start = kComponentStart.match(statement); start.hasMatch()) {
      if (root) FailAtLine(line, "a description holds one top component");
      open.push_back({start.captured(1), start.captured(2), {}, {}, line});
    } else if (statement == "}") {
      if (open.empty()) FailAtLine(line, "} without a component to close");
      ComponentDescription done = std::move(open.back());
      open.pop_back();
      if (open.empty()) {
        root = std::move(done);
      } else {
        open.back().children.push_back(std::move(done));
      }
    } else if (const auto property = kProperty.match(statement); property.hasMatch()) {
      if (open.empty()) FailAtLine(line, "a property outside any component");
      open.back().properties.push_back({property.captured(1), ParseValue(property.captured(2).trimmed(), line)});
    } else {
      FailAtLine(line, "cannot read: " + statement);
    }
  }
  if (!open.empty()) FailAtLine(open.back().line, open.back().name + " is never closed with }");
  if (!root) FailAtLine(1, "no component");
  return std::move(*root);
}

}  // namespace platform
