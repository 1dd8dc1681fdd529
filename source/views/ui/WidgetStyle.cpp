/*
 * Paints the instrument's look on top of the platform's default style. Line edits and scroll bars
 * change only inside the main screen and push buttons only on the simulator, while progress bars,
 * item cells, header sections and styled frames change wherever they appear. Unhandled cases go to
 * QProxyStyle. Some calls go to QCommonStyle instead, which bypasses the default style's drawing
 * but calls back into this class for the parts. The rectangle methods and the drawing methods
 * therefore have to agree on the same conditions and margins.
 */
#include "WidgetStyle.h"

#include "UiHelpers.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyleOption>
#include <QStyleOptionViewItem>

#include <climits>

namespace Kestrune {

namespace {

const QColor GOLD(255, 215, 0);
const QColor GREEN(42, 223, 85);

// Restores the painter's state when a drawing leaves.
class PainterState
{
public:
    explicit PainterState(QPainter* painter)
        : m_pPainter(painter)
    {
        m_pPainter->save();
    }
    ~PainterState() { m_pPainter->restore(); }

private:
    // Not owned; it has to outlive this object, which restores it on leaving the scope.
    QPainter* m_pPainter;
};

} // namespace

// A null base style makes the proxy wrap the application's default style.
WidgetStyle::WidgetStyle()
    : QProxyStyle(nullptr)
{
}

// Gold while running and green once complete: 99 of 100 is gold, 100 of 100 is green.
QColor WidgetStyle::progressColor(int progress, int maximum)
{
    return progress < maximum ? GOLD : GREEN;
}

void WidgetStyle::drawPrimitive(PrimitiveElement element, QStyleOption const* option, QPainter* painter,
                                QWidget const* widget) const
{
    if (element == PE_FrameLineEdit && isInsideMainScreen(widget))
        return;
    // The default style draws the line edit's outline with its panel: inside
    // the main screen only the base is filled.
    if (element == PE_PanelLineEdit && isInsideMainScreen(widget)) {
        painter->fillRect(option->rect, option->palette.base());
        return;
    }
    if (element == PE_PanelItemViewItem) {
        if (auto const* item = qstyleoption_cast<QStyleOptionViewItem const*>(option)) {
            if (item->backgroundBrush.style() != Qt::NoBrush)
                painter->fillRect(item->rect, item->backgroundBrush);
            // Selection is shown as a yellow outline around the text, not as a filled background.
            // A text area from (10, 5) to (49, 20) gives an outline from (11, 4) to (48, 21).
            if (item->state & State_Selected) {
                const QRect text = subElementRect(SE_ItemViewItemText, item, widget);
                PainterState state(painter);
                QPen pen(UiHelpers::getQuarlYellowColor(), 2);
                pen.setCapStyle(Qt::SquareCap);
                painter->setPen(pen);
                painter->setBrush(Qt::NoBrush);
                painter->drawRect(QRect(QPoint(text.left() + 1, text.top() - 1),
                                        QPoint(text.right() - 1, text.bottom() + 1)));
            }
            // Returns for unselected items too, so the default style never adds its own panel.
            return;
        }
    }
    QProxyStyle::drawPrimitive(element, option, painter, widget);
}

void WidgetStyle::drawSimulatorBevel(QStyleOption const* option, QPainter* painter) const
{
    const bool isSunken = option->state & State_Sunken;
    painter->setPen(QPen(Qt::black, 1));
    painter->setBrush(isSunken ? option->palette.base() : option->palette.button());
    // The half-pixel inset centres the one-pixel pen inside the edge pixels. A 100 by 30 button is
    // outlined from 0.5 to 99.5 across, so the stroke stays within its rectangle.
    painter->drawRoundedRect(QRectF(option->rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
}

void WidgetStyle::drawControl(ControlElement element, QStyleOption const* option, QPainter* painter,
                              QWidget const* widget) const
{
    switch (element) {
    case CE_PushButtonBevel:
        if (isSimulatorButton(widget)) {
            PainterState state(painter);
            drawSimulatorBevel(option, painter);
            return;
        }
        break;
    case CE_PushButton:
        // Draws the whole button: first the bevel, then the label. The inner block ends the
        // painter guard early, so antialiasing, pen and brush are back to their old values before
        // the label is drawn.
        if (isSimulatorButton(widget)) {
            {
                PainterState state(painter);
                painter->setRenderHint(QPainter::Antialiasing);
                drawSimulatorBevel(option, painter);
            }
            if (auto const* button = qstyleoption_cast<QStyleOptionButton const*>(option)) {
                QStyleOptionButton label(*button);
                // The label works on a copy of the option whose rectangle is cut down to the
                // contents area.
                label.rect = subElementRect(SE_PushButtonContents, button, widget);
                drawControl(CE_PushButtonLabel, &label, painter, widget);
            }
            return;
        }
        break;
    case CE_ProgressBarGroove:
        // One pixel is left free on each side, and the contents below keep to the same margin.
        painter->fillRect(option->rect.adjusted(1, 1, -1, -1), Qt::white);
        return;
    case CE_ProgressBarContents:
        if (auto const* bar = qstyleoption_cast<QStyleOptionProgressBar const*>(option)) {
            const int span = bar->maximum - bar->minimum;
            // An empty range has no proportion to draw, and the division below would fail.
            if (span == 0)
                return;
            // The product is formed in 64 bits so that large ranges don't overflow. With a width
            // of 102 and progress 100 in 0 to 200, the share is 51 and the bar 49 pixels; at 200
            // it is 100, which fills the groove exactly.
            const int width = int(qint64(bar->rect.width()) * (bar->progress - bar->minimum) / span) - 2;
            painter->fillRect(QRect(bar->rect.left() + 1, bar->rect.top() + 1, width, bar->rect.height() - 2),
                              progressColor(bar->progress, bar->maximum));
        }
        return;
    case CE_ProgressBar:
        // The common style splits the bar into groove, contents and label and sends each back here
        // through the proxy.
        QCommonStyle::drawControl(element, option, painter, widget);
        return;
    case CE_HeaderSection: {
        painter->fillRect(option->rect, option->palette.button());
        auto const* header = qobject_cast<QHeaderView const*>(widget);
        // Only headers with centred default alignment get a dividing line, drawn in the last pixel
        // column of each section.
        if (header != nullptr && (header->defaultAlignment() & Qt::AlignHCenter)) {
            PainterState state(painter);
            painter->setPen(Qt::black);
            painter->drawLine(option->rect.topRight(), option->rect.bottomRight());
        }
        return;
    }
    case CE_ItemViewItem:
        if (auto const* item = qstyleoption_cast<QStyleOptionViewItem const*>(option)) {
            QStyleOptionViewItem copy(*item);
            // Clearing the focus flag on a copy suppresses the focus rectangle. The item panel
            // still comes back to drawPrimitive(), which draws the yellow outline.
            copy.state &= ~State_HasFocus;
            QCommonStyle::drawControl(element, &copy, painter, widget);
            return;
        }
        break;
    case CE_ShapedFrame:
        if (auto const* frame = qstyleoption_cast<QStyleOptionFrame const*>(option)) {
            // Other frame shapes are left to the default style.
            if (frame->frameShape == QFrame::StyledPanel) {
                PainterState state(painter);
                painter->setPen(QPen(Qt::black, 1));
                painter->setBrush(Qt::NoBrush);
                painter->drawRoundedRect(QRectF(frame->rect).adjusted(0.5, 0.5, -0.5, -0.5), 4, 4);
                return;
            }
        }
        break;
    case CE_ScrollBarSlider:
        if (isInsideMainScreen(widget)) {
            // The inset keeps the slider clear of the black outline that drawComplexControl() puts
            // around the bar.
            painter->fillRect(option->rect.adjusted(1, 1, -1, -1), UiHelpers::getQuarlYellowColor());
            return;
        }
        break;
    default:
        break;
    }
    QProxyStyle::drawControl(element, option, painter, widget);
}

QRect WidgetStyle::subElementRect(SubElement element, QStyleOption const* option, QWidget const* widget) const
{
    switch (element) {
    case SE_ProgressBarGroove:
    case SE_ProgressBarContents:
    case SE_ProgressBarLabel:
    case SE_ProgressBarLayoutItem:
        // Has to match the common style's drawing of the bar in drawControl(); rectangles from the
        // default style could place the parts differently.
        return QCommonStyle::subElementRect(element, option, widget);
    case SE_ShapedFrameContents:
        if (auto const* frame = qstyleoption_cast<QStyleOptionFrame const*>(option)) {
            // Reserves the one pixel that the outline of CE_ShapedFrame takes on each side.
            if (frame->frameShape == QFrame::StyledPanel)
                return frame->rect.adjusted(1, 1, -1, -1);
        }
        break;
    default:
        break;
    }
    return QProxyStyle::subElementRect(element, option, widget);
}

// Replaces the scroll bar's groove and arrows by a white box with a black outline, then has the
// slider drawn on it.
void WidgetStyle::drawComplexControl(ComplexControl control, QStyleOptionComplex const* option, QPainter* painter,
                                     QWidget const* widget) const
{
    if (control == CC_ScrollBar && isInsideMainScreen(widget)) {
        if (auto const* bar = qstyleoption_cast<QStyleOptionSlider const*>(option)) {
            {
                PainterState state(painter);
                painter->setPen(QPen(Qt::black, 1));
                painter->setBrush(Qt::white);
                painter->drawRect(QRectF(bar->rect).adjusted(0.5, 0.5, -0.5, -0.5));
            }
            QStyleOptionSlider slider(*bar);
            // With only this part requested, the common style gets its place from subControlRect()
            // and paints it through CE_ScrollBarSlider.
            slider.subControls = SC_ScrollBarSlider;
            QCommonStyle::drawComplexControl(control, &slider, painter, widget);
            return;
        }
    }
    QProxyStyle::drawComplexControl(control, option, painter, widget);
}

// Computes the slider from the page's share of the whole. For a vertical bar 200 pixels high, a
// page step of 50 and a range of 0 to 150, the slider is 50 * 200 / 200 = 50 pixels long, unless
// the minimum is larger. At position 75 it starts at pixel 75 of the 150 it can travel.
QRect WidgetStyle::scrollBarRect(QStyleOptionSlider const* bar, SubControl subControl, QWidget const* widget) const
{
    const bool isHorizontal = bar->orientation == Qt::Horizontal;
    const int length = isHorizontal ? bar->rect.width() : bar->rect.height();
    const int range = bar->maximum - bar->minimum;
    const int minimumLength = proxy()->pixelMetric(PM_ScrollBarSliderMin, bar, widget);

    // With nothing to scroll, the slider fills the bar.
    int sliderLength = length;
    if (range != 0) {
        // For a huge range the share would be close to nothing, so the minimum length is used
        // directly.
        if (range > INT_MAX / 2)
            sliderLength = minimumLength;
        else
            sliderLength = int(qint64(bar->pageStep) * length / (qint64(bar->pageStep) + range));
        sliderLength = qBound(minimumLength, sliderLength, length);
    }
    // The travel excludes the slider's own length, so at the maximum its end meets the end of the
    // bar.
    const int start = sliderPositionFromValue(bar->minimum, bar->maximum, bar->sliderPosition,
                                              length - sliderLength, bar->upsideDown);
    QRect rect;
    switch (subControl) {
    case SC_ScrollBarGroove:
        rect = QRect(0, 0, bar->rect.width(), bar->rect.height());
        break;
    case SC_ScrollBarSlider:
        rect = isHorizontal ? QRect(start, 0, sliderLength, bar->rect.height())
                            : QRect(0, start, bar->rect.width(), sliderLength);
        break;
    // Other parts, such as the arrow buttons, keep an empty rectangle.
    default:
        break;
    }
    // Mirrors the rectangle for right-to-left layouts.
    return visualRect(bar->direction, bar->rect, rect);
}

QRect WidgetStyle::subControlRect(ComplexControl control, QStyleOptionComplex const* option, SubControl subControl,
                                  QWidget const* widget) const
{
    // The same condition as in drawComplexControl(): this geometry also decides which part a mouse
    // press hits, so both have to change together.
    if (control == CC_ScrollBar && isInsideMainScreen(widget)) {
        if (auto const* bar = qstyleoption_cast<QStyleOptionSlider const*>(option))
            return scrollBarRect(bar, subControl, widget);
    }
    return QProxyStyle::subControlRect(control, option, subControl, widget);
}

QSize WidgetStyle::sizeFromContents(ContentsType type, QStyleOption const* option, QSize const& size,
                                    QWidget const* widget) const
{
    switch (type) {
    case CT_ProgressBar:
        return size;
    case CT_ItemViewItem:
        // Cells grow by 6 pixels in width and 4 in height, so 50 by 16 becomes 56 by 20.
        return QProxyStyle::sizeFromContents(type, option, size, widget) + QSize(6, 4);
    case CT_PushButton:
        if (isSimulatorButton(widget))
            return size + QSize(2, 2);
        break;
    default:
        break;
    }
    return QProxyStyle::sizeFromContents(type, option, size, widget);
}

int WidgetStyle::styleHint(StyleHint hint, QStyleOption const* option, QWidget const* widget,
                           QStyleHintReturn* returnData) const
{
    switch (hint) {
    case SH_Table_GridLineColor:
        // The hint travels as an int, so the colour is passed as its packed ARGB value.
        return int(QColor(Qt::black).rgba());
    case SH_ItemView_ShowDecorationSelected:
        // Zero limits the selection to the item's text and leaves the decoration out.
        return 0;
    default:
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
}

} // namespace Kestrune
