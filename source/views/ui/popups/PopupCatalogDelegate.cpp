/*
 * Draws the two columns of a catalog, choosing the painter of each cell by its column and by
 * whether the adapter calls it selectable. Selectable cells go to the base class's name and arrow
 * painters, the others to the two methods here. A value cell is built in layers: the base's start
 * of the field, then the yellow highlight, then the text, so the text stays on top.
 */
#include "PopupCatalogDelegate.h"

#include "DelegatePainting.h"
#include "ModelAdapterBase.h"
#include "UiHelpers.h"

#include <QPainter>

namespace CustomWidget {

using namespace DelegatePainting;
using Kestrune::UiHelpers;

namespace {

constexpr int TEXT_INDENT = 10;

} // namespace

// These settings are matched by position; the names beside them are plain comments, so a reordered
// value would silently land in another setting.
PopupCatalogDelegate::PopupCatalogDelegate()
    : CatalogDelegateBase({
          /*objectName*/ "PopupCatalogDelegate__pLineEditor", /*isLightByEditRole*/ true, /*width*/ 150,
          /*lightWidth*/ 0, /*hasPasswordEcho*/ true, /*remembersEditor*/ true, /*isPlacedWhenCreated*/ false,
          /*hasGreyedArrow*/ true, /*nameWidthExtra*/ 20})
{
}

void PopupCatalogDelegate::paintCell(QPainter* painter, QStyleOptionViewItem const& option,
                                     QModelIndex const& index) const
{
    const bool isSelectable = index.data(Kestrune::SelectableRole).toBool();
    if (index.column() == 0)
        isSelectable ? paintSelectableNameField(painter, option, index) : paintNameField(painter, option, index);
    else if (index.column() == 1)
        isSelectable ? paintArrowField(painter, option, index) : paintValueField(painter, option, index);
}

void PopupCatalogDelegate::paintNameField(QPainter* painter, QStyleOptionViewItem const& option,
                                          QModelIndex const& index) const
{
    fillBackground(painter, option.rect, index);
    painter->setPen(foregroundPen(index));
    drawFittedText(painter, option.rect.adjusted(TEXT_INDENT, 0, 0, 0), Qt::AlignRight, index.data().toString());
}

void PopupCatalogDelegate::paintValueField(QPainter* painter, QStyleOptionViewItem const& option,
                                           QModelIndex const& index) const
{
    const QRect cell = option.rect;
    // The arrow's box is measured from the right edge and includes both corners. A cell 180 wide
    // starting at 300 has right() 479, so the box runs from 456 to 472, 17 pixels.
    startValueField(painter, option, index,
                    QRect(QPoint(cell.right() - 23, cell.top()), QPoint(cell.right() - 7, cell.bottom())));
    const QRect textArea = cell.adjusted(TEXT_INDENT, 0, 0, 0);
    const QString text = index.data().toString();
    if (option.state & QStyle::State_Selected) {
        // An empty text has no extent to highlight, so a block of fixed width shows where the
        // selection is.
        if (text.isEmpty()) {
            painter->fillRect(QRect(textArea.left(), textArea.top(), EMPTY_VALUE_BLOCK, textArea.height()),
                              UiHelpers::getQuarlYellowBrush());
        } else {
            painter->fillRect(UiHelpers::textPositionAndSize(text, *painter, textArea),
                              UiHelpers::getQuarlYellowBrush());
            // Set after startValueField so that black is the pen in force when the text is drawn
            // on yellow.
            painter->setPen(Qt::black);
        }
    }
    drawText(painter, textArea, Qt::AlignLeft, text);
}

} // namespace CustomWidget
