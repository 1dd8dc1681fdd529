/*
 * Chooses and paints the radio button of a list row. draw() takes the focus from the style option
 * and the current-value mark from the model, imageFor() turns the two flags into an image index,
 * and area() places the pixmap. The paths in images() must stand in the order of the IMAGE values,
 * which index them.
 */
#include "RadioButton.h"

#include "ModelAdapterBase.h"

#include <QPainter>
#include <QStyleOptionViewItem>

namespace CustomWidget {

namespace RadioButton {

namespace {

constexpr int BUTTON_SIZE = 16;

} // namespace

SharedImages& images()
{
    static SharedImages radioImages({QStringLiteral(":/assets_480x272/RadioSelected.png"),
                                     QStringLiteral(":/assets_480x272/RadioUnselected.png"),
                                     QStringLiteral(":/assets_480x272/RadioFocused.png"),
                                     QStringLiteral(":/assets_480x272/RadioSelectedAndFocused.png")});
    return radioImages;
}

QRect area(QRect const& cell)
{
    const int margin = cell.height() - BUTTON_SIZE;
    // The inset comes off both top and bottom: a 30 pixel cell has margin 14 and inset 7, leaving
    // offsets 7 to 22, which is 16 rows.
    const int inset = margin >= 2 ? margin / 2 : margin;
    return QRect(QPoint(cell.left(), cell.top() + inset), QPoint(cell.left() + BUTTON_SIZE, cell.bottom() - inset));
}

IMAGE imageFor(bool hasFocus, bool isCurrentValue)
{
    if (hasFocus)
        return isCurrentValue ? SELECTED_AND_FOCUSED : FOCUSED;
    return isCurrentValue ? SELECTED : UNSELECTED;
}

bool draw(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index)
{
    const bool hasFocus = option.state & QStyle::State_HasFocus;
    const bool isCurrentValue = index.data(Kestrune::ItemSelectableRole).toBool();
    // Without loaded images nothing is painted, yet the result is still computed.
    if (images().isLoaded())
        painter->drawPixmap(area(option.rect), images().at(imageFor(hasFocus, isCurrentValue)));
    return hasFocus && isCurrentValue;
}

} // namespace RadioButton

} // namespace CustomWidget
