#include "platform/widgets/graphics.h"

#include <QGuiApplication>
#include <QPalette>

#include <cmath>
#include <cstdlib>

namespace platform {

QColor TColor::ToQColor() const {
  return window_text ? QGuiApplication::palette().color(QPalette::WindowText) : QColor(rgb);
}

QFont TFont::ToQFont(int numerator, int denominator) const {
  QFont font;
  // Asked for a face that is not installed, Qt first looks for it in vain and has the
  // system list fallbacks for it, several million instructions a face, before trying
  // its substitutes; asking for the substitutes themselves draws the same face.
  const QStringList substitutes = QFont::substitutes(name);
  font.setFamilies(substitutes.isEmpty() ? QStringList{name} : substitutes);
  font.setStyleHint(QFont::SansSerif);
  // Descriptions give character heights as negative numbers; the sign is not needed.
  font.setPixelSize(std::max(1, ScaleRounded(std::abs(height), numerator, denominator)));
  font.setBold(style.bold);
  font.setItalic(style.italic);
  font.setUnderline(style.underline);
  font.setStrikeOut(style.strike_out);
  return font;
}

int ScaleRounded(int value, int numerator, int denominator) {
  return static_cast<int>(std::lround(static_cast<double>(value) * numerator / denominator));
}

}  // namespace platform
