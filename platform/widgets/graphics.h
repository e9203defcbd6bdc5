#pragma once

#include <QColor>
#include <QFont>
#include <QString>

namespace platform {

// A colour: a fixed RGB value, or the host's window-text colour.
struct TColor {
  QRgb rgb = 0;
  bool window_text = false;

  static constexpr TColor Rgb(int red, int green, int blue) { return {qRgb(red, green, blue), false}; }
  static constexpr TColor WindowText() { return {0, true}; }

  QColor ToQColor() const;
};

// The style of a font, as a set such as [bold, underline] names it.
struct TFontStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike_out = false;
};

// A font as a stored description gives it: a face, a height in the convention where
// a negative height is the character height in pixels, a colour and a style.
struct TFont {
  QString name;
  int height = 0;
  TColor color = TColor::WindowText();
  TFontStyle style{};

  // The Qt font, with the height multiplied by `numerator` / `denominator`.
  QFont ToQFont(int numerator = 1, int denominator = 1) const;
};

// `value` * `numerator` / `denominator`, rounded to the nearest integer.
int ScaleRounded(int value, int numerator, int denominator);

}  // namespace platform
