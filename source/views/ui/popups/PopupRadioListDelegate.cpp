/*
 * Paints the rows of a radio list and places the editor of an editable one. paintCell() sends each
 * cell by its editable role either to a label row, highlighted just around its text, or to a row
 * split into label and value. The right text limit, set from outside through setTextLimits(),
 * fixes where the value and its editor begin. While painting, the delegate also notes the row for
 * which the radio button reports true, and that row can be read or overwritten from outside.
 */
#include "PopupRadioListDelegate.h"

#include "DelegatePainting.h"
#include "ModelAdapterBase.h"
#include "RadioButton.h"
#include "UiHelpers.h"

#include <QPainter>

namespace CustomWidget {

using namespace DelegatePainting;
using Kestrune::UiHelpers;

namespace {

// Keeps the text clear of the radio button at the left of the cell.
constexpr int TEXT_LEFT = 26;
const QString FIELD_SEPERATOR_STR = QStringLiteral(": ");

} // namespace

PopupRadioListDelegate::PopupRadioListDelegate()
    : CatalogDelegateBase({
          /*objectName*/ "PopupRadioListDelegate__LineEditor", /*isLightByEditRole*/ false, /*width*/ 130,
          /*lightWidth*/ 0, /*hasPasswordEcho*/ false, /*remembersEditor*/ false, /*isPlacedWhenCreated*/ false,
          /*hasGreyedArrow*/ false, /*nameWidthExtra*/ 0})
    , m_radioImages(RadioButton::images())
{
}

void PopupRadioListDelegate::setTextLimits(int left, int right)
{
    m_leftTextLimit = left;
    m_rightTextLimit = right;
}

// Over the value part only, so that the label stays in place.
void PopupRadioListDelegate::updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                                                  QModelIndex const&) const
{
    // A cell from 0 to 239 with a right limit of 50 puts the editor at 240 - 50 = 190 up to the
    // cell's right edge, 50 pixels wide.
    const QRect cell = option.rect;
    editor->setGeometry(QRect(QPoint(cell.left() + cell.width() - m_rightTextLimit, cell.top()), cell.bottomRight()));
}

void PopupRadioListDelegate::paintCell(QPainter* painter, QStyleOptionViewItem const& option,
                                       QModelIndex const& index) const
{
    if (index.data(Kestrune::UserEditableRole).toBool())
        paintEditableRow(painter, option, index);
    else
        paintLabelRow(painter, option, index);
}

void PopupRadioListDelegate::drawRadioButton(QPainter* painter, QStyleOptionViewItem const& option,
                                             QModelIndex const& index) const
{
    // Painting is const, hence the mutable member. The row is only as recent as the last paint,
    // and it keeps its value when no button reports true.
    if (RadioButton::draw(painter, option, index))
        m_selectedAndFocusedRow = index.row();
}

void PopupRadioListDelegate::paintLabelRow(QPainter* painter, QStyleOptionViewItem const& option,
                                           QModelIndex const& index) const
{
    const QRect cell = option.rect;
    painter->setPen(foregroundPen(index));
    const QString text = index.data().toString();
    const QRect textBox = UiHelpers::textPositionAndSize(
        text, *painter, QRect(QPoint(cell.left() + TEXT_LEFT, cell.top()), cell.bottomRight()));
    // A row without text gets no button, so it looks blank.
    if (!text.isEmpty())
        drawRadioButton(painter, option, index);
    const bool hasFocus = option.state & QStyle::State_HasFocus;
    painter->fillRect(textBox, hasFocus ? UiHelpers::getQuarlYellowBrush() : UiHelpers::getWhiteBrush());
    // Clears the rest of the cell, so that no highlight of an earlier, longer text stays to the
    // right. The text is drawn after both fills, which would otherwise cover it.
    painter->fillRect(QRect(QPoint(textBox.right() + 1, cell.top()), cell.bottomRight()), UiHelpers::getWhiteBrush());
    drawText(painter, textBox, Qt::AlignLeft | Qt::AlignVCenter, text);
}

void PopupRadioListDelegate::paintEditableRow(QPainter* painter, QStyleOptionViewItem const& option,
                                              QModelIndex const& index) const
{
    const QRect cell = option.rect;
    const QString text = index.data().toString();
    // The last separator splits the text, so a label may hold one itself: "Mode: Rate: 12" gives
    // the label "Mode: Rate:" and the value "12". Text without a separator is all value.
    const int separator = text.lastIndexOf(FIELD_SEPERATOR_STR);
    const QString label = separator < 0 ? QString() : text.left(separator + 1);
    const QString value = separator < 0 ? text : text.mid(separator + FIELD_SEPERATOR_STR.size());
    const int valueLeft = cell.right() - m_rightTextLimit;

    const QRect labelArea(QPoint(cell.left() + TEXT_LEFT, cell.top()), QPoint(valueLeft, cell.bottom()));
    painter->fillRect(labelArea, UiHelpers::getWhiteBrush());
    drawRadioButton(painter, option, index);
    // Set after the button is drawn, so that label and value get the row's pen whatever the button
    // drawing leaves in the painter.
    painter->setPen(foregroundPen(index));
    drawText(painter, labelArea, Qt::AlignLeft | Qt::AlignVCenter, label);

    const QRect valueArea(QPoint(valueLeft, cell.top()), cell.bottomRight());
    // Only a selected row has a box filled behind its value, yellow with the focus and white
    // without it.
    if (option.state & QStyle::State_Selected) {
        const QRect box = UiHelpers::textPositionAndSize(value, *painter, valueArea);
        const bool hasFocus = option.state & QStyle::State_HasFocus;
        painter->fillRect(box, hasFocus ? UiHelpers::getQuarlYellowBrush() : UiHelpers::getWhiteBrush());
        drawText(painter, box, Qt::AlignLeft | Qt::AlignVCenter, value);
    } else {
        drawText(painter, valueArea, Qt::AlignLeft | Qt::AlignVCenter, value);
    }
}

} // namespace CustomWidget
