#pragma once

#include <QRect>
#include <QString>

#include "platform/widgets/description.h"
#include "platform/widgets/graphics.h"

namespace platform {

// The readers of a stored description's property values into the types they set.
// Each throws Exception, naming the line, for a name it does not know.
TColor ReadColor(const PropertyValue& value);            // clNavy
Qt::CursorShape ReadCursor(const PropertyValue& value);  // crHelp
TFontStyle ReadFontStyle(const PropertyValue& value);    // [bold, underline]
// Sets the bounds property `name` (Left, Top, Width, Height); false for no such property.
bool SetBoundsProperty(QRect& bounds, const QString& name, const PropertyValue& value);
// Sets the font property `name` ("Height" of "Font.Height"); false for no such property.
bool SetFontProperty(TFont& font, const QString& name, const PropertyValue& value);

}  // namespace platform
