#pragma once

#include <QFont>

namespace Kestrune {

// The fixed fonts of the display: each is the application font with its own
// weight and pixel size.
class FontRepository
{
public:
    static QFont functionTitleFont();
    static QFont softkeyFont();
    static QFont messageBoxFont();
    static QFont smallFont();
    static QFont picklistFont();
    static QFont picklistTitleFont();
    static QFont boldLabelFont();
    static QFont labelFont();
    static QFont chartFont();
    static QFont unitFont();
    static QFont secondaryUnitFont();
    static QFont mathUnitFont();
};

} // namespace Kestrune
