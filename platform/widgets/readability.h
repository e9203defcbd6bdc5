#pragma once

#include <QColor>
#include <QLabel>
#include <QPalette>
#include <QWidget>

#include <optional>

namespace platform {

// What the eye can read of a control: the contrast of two colours, the palette that
// keeps a designed text colour readable on whatever scheme the desktop gives, and how
// much of a caption the controls above it leave uncovered. Decides nothing about
// colours that a description gives both of: a designed pair stays as designed.

// The contrast ratio of two colours by their relative luminance, from 1 (the same) to
// 21 (black on white), as the accessibility guidelines of the web measure it.
double ContrastRatio(const QColor& a, const QColor& b);

// Below this contrast a caption cannot be made out; the window's faintest readable
// caption, red on lime, has 2.9.
inline constexpr double kLeastReadableContrast = 1.5;

// The least contrast of large text (bold 19 pixels, as every text the user types or
// presses here) that the accessibility guidelines allow.
inline constexpr double kLeastTextContrast = 3.0;

// The palette of a control whose text, in `text_role`, is drawn over `background_role`
// from the desktop's scheme: none when the text keeps kLeastTextContrast against it in
// the active and inactive window alike; otherwise `palette` with the light surfaces
// that the design's text colours were drawn for (a white edit box, a light grey button
// face) and the selection, bevels and focus colours that go with them. Its text and
// window colours stay.
std::optional<QPalette> ReadablePalette(const QPalette& palette, QPalette::ColorRole text_role,
                                        QPalette::ColorRole background_role);

// The palette that `widget` is drawn in where it sets no colour of its own: the
// desktop's palette for its class as it is now, under the colours its parent sets.
QPalette DesktopPalette(const QWidget& widget);

// Gives `widget` its designed `text` colour in `text_role` over the desktop's palette
// as it is now, with the light surfaces of ReadablePalette where the text would not
// read on the desktop's `background_role`. Every other colour follows the desktop, so
// that a scheme on which the design reads draws the control exactly as with no rule.
// Sets nothing where the widget has those colours already.
void KeepTextReadable(QWidget& widget, QPalette::ColorRole text_role, const QColor& text,
                      QPalette::ColorRole background_role);

// The share, from 0 to 1, of the ink of `label`'s caption that no shown sibling
// stacked above it paints over.
double UncoveredShareOfCaption(const QLabel& label);

// A caption that loses more than this to the controls above it cannot be read, even
// where its strokes show: the bottom half of a line of capitals spells nothing.
inline constexpr double kLeastReadableShare = 0.75;

}  // namespace platform
