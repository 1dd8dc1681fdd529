/*
 * Draws each column of the grid in its own way: column 0 as a right-aligned name, column 1 as a
 * centred value, column 2 as an arrow or an editable value. The highlight differs as well: in
 * column 1 it fills the cell but for the indent, in column 2 it covers the text alone. Backgrounds
 * and highlights are filled before the text, which would otherwise be covered.
 */
#include "PopupGridEditableCatalogDelegate.h"

#include "DelegatePainting.h"
#include "ModelAdapterBase.h"
#include "UiHelpers.h"

#include <QPainter>

namespace CustomWidget {

using namespace DelegatePainting;
using Kestrune::UiHelpers;

namespace {

constexpr int TEXT_INDENT = 10;
// The arrow of an editable cell stands at a fixed place on the grid.
constexpr int ARROW_LEFT = 416;
constexpr int ARROW_RIGHT = 432;

// A pass or fail colour of the adapter, else the usual yellow.
QBrush highlightBrush(QModelIndex const& index)
{
    // Without a brush from the adapter the cast gives a default one, whose style is NoBrush, so
    // the test below ends in yellow. Only exact red or green counts: a dark green brush also turns
    // yellow.
    const QBrush brush = qvariant_cast<QBrush>(index.data(Kestrune::ItemBackgroundRole));
    const bool isVerdict = brush.color() == QColor(Qt::red) || brush.color() == QColor(Qt::green);
    return brush.style() == Qt::SolidPattern && isVerdict ? brush : UiHelpers::getQuarlYellowBrush();
}

} // namespace

// The values are matched by position, so their order has to follow the base class's settings, not
// the names in the comments.
PopupGridEditableCatalogDelegate::PopupGridEditableCatalogDelegate()
    : CatalogDelegateBase({
          /*objectName*/ "PopupGridEditableCatalogDelegate__pLineEditor", /*isLightByEditRole*/ true, /*width*/ 150,
          /*lightWidth*/ 70, /*hasPasswordEcho*/ false, /*remembersEditor*/ false, /*isPlacedWhenCreated*/ true,
          /*hasGreyedArrow*/ false, /*nameWidthExtra*/ 10})
{
}

void PopupGridEditableCatalogDelegate::paintCell(QPainter* painter, QStyleOptionViewItem const& option,
                                                 QModelIndex const& index) const
{
    switch (index.column()) {
    case 0:
        painter->setPen(foregroundPen(index));
        fillBackground(painter, option.rect, index);
        drawFittedText(painter, option.rect.adjusted(TEXT_INDENT, 0, 0, 0), Qt::AlignRight, index.data().toString());
        break;
    case 1:
        paintValueField(painter, option, index);
        break;
    case 2:
        // The role is read for each cell, so rows with an arrow and rows with an editable value
        // can stand in one grid.
        if (index.data(Kestrune::SelectableRole).toBool())
            paintArrowField(painter, option, index);
        else
            paintEditableField(painter, option, index);
        break;
    default:
        break;
    }
}

void PopupGridEditableCatalogDelegate::paintValueField(QPainter* painter, QStyleOptionViewItem const& option,
                                                       QModelIndex const& index) const
{
    const QString text = index.data().toString();
    // A selected cell without text keeps its ordinary background, as there is nothing to
    // highlight.
    if (!text.isEmpty() && (option.state & QStyle::State_Selected))
        painter->fillRect(option.rect.adjusted(TEXT_INDENT, 0, 0, 0), UiHelpers::getQuarlYellowBrush());
    else
        fillBackground(painter, option.rect, index);
    painter->setPen(foregroundPen(index));
    drawText(painter, option.rect, Qt::AlignCenter, text);
}

void PopupGridEditableCatalogDelegate::paintEditableField(QPainter* painter, QStyleOptionViewItem const& option,
                                                          QModelIndex const& index) const
{
    const QRect cell = option.rect;
    // The box ignores the cell's own left edge and so depends on the column widths of the popup.
    // With 170 and 70 before it, column 2 covers 240 to 459 and the arrow 416 to 432; a change of
    // widths needs new arrow constants.
    startValueField(painter, option, index, QRect(QPoint(ARROW_LEFT, cell.top()), QPoint(ARROW_RIGHT, cell.bottom())));
    const QRect textArea = cell.adjusted(TEXT_INDENT, 0, 0, 0);
    const QString text = index.data().toString();
    if (!text.isEmpty() && (option.state & QStyle::State_Selected))
        painter->fillRect(UiHelpers::textPositionAndSize(text, *painter, textArea), highlightBrush(index));
    drawText(painter, textArea, Qt::AlignLeft, text);
}

} // namespace CustomWidget
