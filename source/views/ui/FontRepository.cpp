/*
 * Hands out display fonts by copying the current application font and changing its weight and
 * pixel size, so family and style follow whatever the application has set at the moment of the
 * call.
 */
#include "FontRepository.h"

#include <QApplication>

namespace Kestrune {

namespace {

QFont applicationFont(int weight, int pixelSize)
{
    QFont font = QApplication::font();
    // On the integer weight scale 50 is normal and 75 is bold.
    font.setWeight(weight);
    // MainScreen's prompt fitting reads pixelSize(), which is -1 for a font sized in points.
    font.setPixelSize(pixelSize);
    return font;
}

} // namespace

QFont FontRepository::functionTitleFont() { return applicationFont(50, 16); }
QFont FontRepository::softkeyFont() { return applicationFont(75, 12); }
QFont FontRepository::messageBoxFont() { return applicationFont(50, 13); }
QFont FontRepository::smallFont() { return applicationFont(50, 12); }
QFont FontRepository::picklistFont() { return smallFont(); }
QFont FontRepository::picklistTitleFont() { return applicationFont(75, 13); }
QFont FontRepository::boldLabelFont() { return picklistTitleFont(); }
QFont FontRepository::labelFont() { return applicationFont(50, 14); }
QFont FontRepository::chartFont() { return applicationFont(50, 11); }
QFont FontRepository::unitFont() { return applicationFont(75, 30); }
QFont FontRepository::secondaryUnitFont() { return applicationFont(75, 28); }
QFont FontRepository::mathUnitFont() { return secondaryUnitFont(); }

} // namespace Kestrune
