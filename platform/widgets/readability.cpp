#include "platform/widgets/readability.h"

#include <QApplication>
#include <QFontMetrics>
#include <QRegion>

#include <algorithm>
#include <array>
#include <cmath>
#include <utility>

namespace platform {
namespace {

// The surfaces of Qt's own light palette, which draws the window where the desktop
// gives no scheme: the light default that the design's colours were chosen on. The
// text and window colours are not among them: the design and the form set those.
constexpr std::array<std::pair<QPalette::ColorRole, QRgb>, 10> kLightSurfaces = {{
    {QPalette::Base, qRgb(255, 255, 255)},
    {QPalette::AlternateBase, qRgb(247, 247, 247)},
    {QPalette::Button, qRgb(239, 239, 239)},
    {QPalette::Light, qRgb(255, 255, 255)},
    {QPalette::Midlight, qRgb(202, 202, 202)},
    {QPalette::Mid, qRgb(184, 184, 184)},
    {QPalette::Dark, qRgb(159, 159, 159)},
    {QPalette::Shadow, qRgb(118, 118, 118)},
    {QPalette::Highlight, qRgb(48, 140, 198)},  // the selection, and the focus frame drawn from it
    {QPalette::HighlightedText, qRgb(255, 255, 255)},
}};

// The groups a shown, enabled control is drawn in: its window active or not.
constexpr std::array<QPalette::ColorGroup, 2> kShownGroups = {QPalette::Active, QPalette::Inactive};

double Luminance(const QColor& colour) {
  const auto linear = [](double channel) {
    return channel <= 0.04045 ? channel / 12.92 : std::pow((channel + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * linear(colour.redF()) + 0.7152 * linear(colour.greenF()) + 0.0722 * linear(colour.blueF());
}

long long Area(const QRegion& region) {
  long long area = 0;
  for (const QRect& rect : region) area += static_cast<long long>(rect.width()) * rect.height();
  return area;
}

}  // namespace

double ContrastRatio(const QColor& a, const QColor& b) {
  const double first = Luminance(a), second = Luminance(b);
  return (std::max(first, second) + 0.05) / (std::min(first, second) + 0.05);
}

std::optional<QPalette> ReadablePalette(const QPalette& palette, QPalette::ColorRole text_role,
                                        QPalette::ColorRole background_role) {
  const bool reads = std::all_of(kShownGroups.begin(), kShownGroups.end(), [&](QPalette::ColorGroup group) {
    return ContrastRatio(palette.color(group, text_role), palette.color(group, background_role)) >= kLeastTextContrast;
  });
  if (reads) return std::nullopt;
  QPalette light = palette;
  for (const auto& [role, rgb] : kLightSurfaces) light.setColor(role, QColor(rgb));
  return light;
}

QPalette DesktopPalette(const QWidget& widget) {
  const QPalette desktop = QApplication::palette(&widget);
  const QWidget* parent = widget.parentWidget();
  // A parent's palette marks as resolved the colours set on it, which its children take.
  return parent != nullptr && !widget.isWindow() ? parent->palette().resolve(desktop) : desktop;
}

void KeepTextReadable(QWidget& widget, QPalette::ColorRole text_role, const QColor& text,
                      QPalette::ColorRole background_role) {
  // Only what is set here is marked as the widget's own; the rest stays the desktop's.
  QPalette designed = DesktopPalette(widget);
  designed.setResolveMask(0);
  designed.setColor(text_role, text);
  // Equal to the widget's palette, colours and marks alike, it changes and sends nothing.
  widget.setPalette(ReadablePalette(designed, text_role, background_role).value_or(designed));
}

double UncoveredShareOfCaption(const QLabel& label) {
  // The label draws its caption on one line from its top left corner.
  const QFontMetrics metrics(label.font());
  const QRect ink = metrics.tightBoundingRect(label.text())
                        .translated(label.contentsRect().topLeft() + QPoint(0, metrics.ascent()))
                        .translated(label.pos());
  if (ink.isEmpty()) return 0.0;
  const QWidget* parent = label.parentWidget();
  if (parent == nullptr) return 1.0;
  QRegion uncovered(ink);
  // A parent's children are listed from the bottom of the stack to its top.
  const QObjectList& siblings = parent->children();
  for (auto it = std::find(siblings.begin(), siblings.end(), &label); it != siblings.end(); ++it) {
    const auto* sibling = qobject_cast<const QWidget*>(*it);
    if (sibling != nullptr && sibling != &label && !sibling->isHidden()) uncovered -= sibling->geometry();
  }
  return static_cast<double>(Area(uncovered)) / static_cast<double>(Area(QRegion(ink)));
}

}  // namespace platform
