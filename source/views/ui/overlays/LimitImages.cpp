/*
 * Hands out one shared set of pictures for upper and lower limits, on or exceeded, in normal and
 * small size.
 */
#include "overlays/LimitImages.h"

namespace Kestrune::LimitImages {

CustomWidget::SharedImages& images()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid between calls.
    static CustomWidget::SharedImages limitImages({
        QStringLiteral(":/assets_480x272/Upper_Limit_ON.png"),
        QStringLiteral(":/assets_480x272/Lower_Limit_ON.png"),
        QStringLiteral(":/assets_480x272/Upper_Limit_EXCEEDED.png"),
        QStringLiteral(":/assets_480x272/Lower_Limit_EXCEEDED.png"),
        QStringLiteral(":/assets_480x272/SMALL_Upper_Limit_ON.png"),
        QStringLiteral(":/assets_480x272/SMALL_Lower_Limit_ON.png"),
        QStringLiteral(":/assets_480x272/SMALL_Upper_Limit_EXCEEDED.png"),
        QStringLiteral(":/assets_480x272/SMALL_lower limit_EXCEEDED.png"),
    });
    return limitImages;
}

} // namespace Kestrune::LimitImages
