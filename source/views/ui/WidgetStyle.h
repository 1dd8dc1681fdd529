#pragma once

#include <QProxyStyle>

class QStyleOptionSlider;

namespace Kestrune {

// The application style: frameless line edits, yellow selection frames and
// scroll-bar sliders inside the main screen, gold and green progress bars,
// black grid lines; everything else comes from the default style.
class WidgetStyle : public QProxyStyle
{
    Q_OBJECT
public:
    WidgetStyle();

    void drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                       QWidget const* widget = nullptr) const override;
    void drawControl(ControlElement element, QStyleOption const* option, QPainter* painter,
                     QWidget const* widget = nullptr) const override;
    QRect subElementRect(SubElement element, QStyleOption const* option, QWidget const* widget = nullptr) const override;
    void drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                            QWidget const* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, QStyleOptionComplex const* option, SubControl subControl,
                         QWidget const* widget = nullptr) const override;
    QSize sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                           QWidget const* widget = nullptr) const override;
    int styleHint(StyleHint hint, QStyleOption const* option = nullptr, QWidget const* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

    static QColor progressColor(int progress, int maximum);

private:
    void drawSimulatorBevel(QStyleOption const* option, QPainter* painter) const;
    QRect scrollBarRect(QStyleOptionSlider const* option, SubControl subControl, QWidget const* widget) const;
};

} // namespace Kestrune
