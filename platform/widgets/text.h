#pragma once

#include <QString>
#include <QStringView>
#include <QValidator>

#include <string>
#include <string_view>

namespace platform {

// `text`, a text of 8-bit codes, as the characters that its codes stand for.
QString ToQString(std::string_view text);

// The codes of `characters`. Throws Exception for a character that has no code,
// which the edit boxes never let in.
std::string FromQString(const QString& characters);

// Whether the code page has a code for every one of `characters`.
bool HasCodes(QStringView characters);

// Lets into an edit box only characters that the code page has a code for, so that
// an edit box always holds a text and nothing is silently replaced.
class CodePageValidator : public QValidator {
 public:
  using QValidator::QValidator;
  State validate(QString& input, int& position) const override;
};

}  // namespace platform
