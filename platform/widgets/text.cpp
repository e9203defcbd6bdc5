#include "platform/widgets/text.h"

#include <algorithm>

#include "platform/system/code_page.h"
#include "platform/system/exception.h"

namespace platform {

QString ToQString(std::string_view text) {
  QString characters(static_cast<qsizetype>(text.size()), Qt::Uninitialized);
  QChar* out = characters.data();
  // Every character of the code page lies in the Basic Multilingual Plane.
  for (const char code : text) *out++ = QChar(static_cast<char16_t>(code_page::ToUnicode(static_cast<unsigned char>(code))));
  return characters;
}

std::string FromQString(const QString& characters) {
  std::string text;
  text.reserve(static_cast<std::size_t>(characters.size()));
  for (const QChar character : characters) {
    const auto code = code_page::FromUnicode(character.unicode());
    if (!code) {
      throw Exception("The character U+" + QString::number(character.unicode(), 16).toUpper().toStdString() +
                      " has no code");
    }
    text += static_cast<char>(*code);
  }
  return text;
}

// Read through a view: iterating a QString that is not const would detach it, a copy of
// the whole text at every change of the box.
bool HasCodes(QStringView characters) {
  return std::all_of(characters.begin(), characters.end(),
                     [](QChar character) { return code_page::FromUnicode(character.unicode()).has_value(); });
}

QValidator::State CodePageValidator::validate(QString& input, int&) const {
  return HasCodes(input) ? Acceptable : Invalid;
}

}  // namespace platform
