#pragma once

#include <QColor>
#include <QImage>
#include <QRect>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>

namespace Testing {

// A widget's look as the display shows it.
inline QImage grabImage(QWidget* widget)
{
    return widget->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

// How many pixels of `area` match.
inline int countPixels(QImage const& image, QRect const& area, std::function<bool(QColor const&)> const& match)
{
    int count = 0;
    const QRect inside = area.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            if (match(image.pixelColor(x, y)))
                ++count;
        }
    }
    return count;
}

inline bool isWhitish(QColor const& c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; }
inline bool isBlackish(QColor const& c) { return c.red() < 40 && c.green() < 40 && c.blue() < 40; }
inline bool isYellowish(QColor const& c) { return c.red() > 200 && c.green() > 140 && c.blue() < 90; }

// The relative luminance and contrast ratio of sRGB colours (WCAG).
inline double luminance(QColor const& colour)
{
    auto channel = [](int value) {
        const double c = value / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * channel(colour.red()) + 0.7152 * channel(colour.green()) + 0.0722 * channel(colour.blue());
}

inline double contrast(QColor const& a, QColor const& b)
{
    const double la = luminance(a);
    const double lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

} // namespace Testing
