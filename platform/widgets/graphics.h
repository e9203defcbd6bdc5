#pragma once

#include <QColor>
#include <QCursor>
#include <QFont>
#include <QString>

namespace platform {

// A colour: a fixed RGB value, or the host's window-text colour.
struct TColor {
  QRgb rgb = 0;
  bool window_text = false;

  QColor ToQColor() const;
};

inline constexpr TColor clNavy{qRgb(0, 0, 128)};
inline constexpr TColor clLime{qRgb(0, 255, 0)};
inline constexpr TColor clRed{qRgb(255, 0, 0)};
inline constexpr TColor clYellow{qRgb(255, 255, 0)};
inline constexpr TColor clBlack{qRgb(0, 0, 0)};
inline constexpr TColor clWindowText{0, true};

// Mouse pointers: the help pointer (an arrow with a question mark) and the
// horizontal-split pointer (two bars with arrows to the left and right).
enum class TCursor { crDefault, crHelp, crHSplit };
using enum TCursor;

QCursor ToQCursor(TCursor cursor);

// A font as a stored description gives it: a face, a height in the convention where
// a negative height is the character height in pixels, a colour and a style.
struct TFont {
  QString name;
  int height = 0;
  TColor color = clWindowText;
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;

  // The Qt font, with the height multiplied by `numerator` / `denominator`.
  QFont ToQFont(int numerator = 1, int denominator = 1) const;
};

// `value` * `numerator` / `denominator`, rounded to the nearest integer.
int ScaleRounded(int value, int numerator, int denominator);

}  // namespace platform
