/*
 * Draws names in column 0 and values in the other columns, with arrows or the base's name painter
 * for selectable cells. For a value, two roles of the adapter serve as switches, one for right
 * alignment and one for a smaller font. Font and text area are settled first, because both the
 * highlight box and the text depend on them.
 */
#include "PopupMultiColumnCatalogDelegate.h"

#include "DelegatePainting.h"
#include "ModelAdapterBase.h"
#include "UiHelpers.h"

#include <QPainter>

namespace CustomWidget {

using namespace DelegatePainting;
using Kestrune::UiHelpers;

namespace {

constexpr int LEFT_INDENT = 10;
constexpr int RIGHT_ALIGNED_INDENT = 2;
constexpr int SMALLER_FONT_STEP = 3;
constexpr int ARROW_WIDTH = 16;

void makeFontSmaller(QPainter* painter)
{
    QFont font = painter->font();
    // A QFont sized in points reports -1 pixels, so the step is taken in the unit the font uses:
    // 15 pixels become 12, 10 points become 7.
    if (font.pixelSize() > 0)
        font.setPixelSize(font.pixelSize() - SMALLER_FONT_STEP);
    else
        font.setPointSizeF(font.pointSizeF() - SMALLER_FONT_STEP);
    painter->setFont(font);
}

} // namespace

PopupMultiColumnCatalogDelegate::PopupMultiColumnCatalogDelegate()
    : CatalogDelegateBase({
          /*objectName*/ "PopupMultiColumnCatalogDelegate__pLineEditor", /*isLightByEditRole*/ false, /*width*/ 150,
          /*lightWidth*/ 0, /*hasPasswordEcho*/ true, /*remembersEditor*/ true, /*isPlacedWhenCreated*/ false,
          /*hasGreyedArrow*/ true, /*nameWidthExtra*/ 0})
{
}

void PopupMultiColumnCatalogDelegate::paintCell(QPainter* painter, QStyleOptionViewItem const& option,
                                                QModelIndex const& index) const
{
    const bool isSelectable = index.data(Kestrune::SelectableRole).toBool();
    if (index.column() == 0 && isSelectable) {
        paintSelectableNameField(painter, option, index);
    } else if (index.column() == 0) {
        fillBackground(painter, option.rect, index);
        painter->setPen(foregroundPen(index));
        drawFittedText(painter, option.rect, Qt::AlignRight, index.data().toString());
    } else if (isSelectable) {
        paintArrowField(painter, option, index);
    } else {
        paintValueField(painter, option, index);
    }
}

void PopupMultiColumnCatalogDelegate::paintValueField(QPainter* painter, QStyleOptionViewItem const& option,
                                                      QModelIndex const& index) const
{
    const QRect cell = option.rect;
    // The box begins on the cell's last pixel and runs past it: a cell with right() 189 gives 189
    // to 205.
    startValueField(painter, option, index,
                    QRect(QPoint(cell.right(), cell.top()), QPoint(cell.right() + ARROW_WIDTH, cell.bottom())));
    // Read as a yes or no, not as an alignment value: any non-zero number means right.
    const bool isRightAligned = index.data(Qt::TextAlignmentRole).toBool();
    // The indent comes off the left side in both cases. A cell 70 wide starting at 120 leaves 130
    // to 189 for left-aligned text and 122 to 189 for right-aligned text.
    const QRect textArea = cell.adjusted(isRightAligned ? RIGHT_ALIGNED_INDENT : LEFT_INDENT, 0, 0, 0);
    // Has to precede the measuring below, which gets the painter and must see the font the text is
    // drawn with.
    if (index.data(Qt::FontRole).toBool())
        makeFontSmaller(painter);
    const QString text = index.data().toString();
    if (option.state & QStyle::State_Selected) {
        QRect box;
        // An empty value gets a block of fixed width at the left, whatever its alignment, so the
        // selection stays visible.
        if (text.isEmpty())
            box = QRect(textArea.left(), textArea.top(), EMPTY_VALUE_BLOCK, textArea.height());
        else if (isRightAligned)
            box = UiHelpers::textPositionAndSizeWithRightAlignment(text, *painter, textArea);
        else
            box = UiHelpers::textPositionAndSize(text, *painter, textArea);
        painter->fillRect(box, UiHelpers::getQuarlYellowBrush());
    }
    drawText(painter, textArea, isRightAligned ? Qt::AlignRight : Qt::AlignLeft, text);
}

} // namespace CustomWidget
