/*
 * Paints the cells of a paged radio list, with a button and label in column 0 and right-aligned
 * text in the others. Dashed cells get a dotted line in place of text. Painting column 0 also
 * records the row whose button reports true, for the popup to read.
 */
#include "PopupScrollRadioListDelegate.h"

#include "DelegatePainting.h"
#include "ModelAdapterBase.h"
#include "RadioButton.h"
#include "UiHelpers.h"

#include <QPainter>

namespace CustomWidget {

using namespace DelegatePainting;
using Kestrune::UiHelpers;

namespace {

constexpr int TEXT_LEFT = 19;
constexpr int TEXT_RIGHT_MARGIN = 3;

bool isDashed(QModelIndex const& index)
{
    return index.data(Kestrune::DashedRole).toBool();
}

} // namespace

PopupScrollRadioListDelegate::PopupScrollRadioListDelegate()
    : m_radioImages(RadioButton::images())
{
}

PopupScrollRadioListDelegate::~PopupScrollRadioListDelegate() = default;

void PopupScrollRadioListDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                         QModelIndex const& index) const
{
    if (painter == nullptr || !index.isValid())
        return;
    // Saving here and restoring after either branch keeps pen changes out of the next cell, also
    // when a helper returns early for a dashed cell.
    painter->save();
    if (index.column() == 0)
        paintRadioLabel(painter, option, index);
    else
        paintLabel(painter, option, index);
    painter->restore();
}

void PopupScrollRadioListDelegate::paintRadioLabel(QPainter* painter, QStyleOptionViewItem const& option,
                                                   QModelIndex const& index) const
{
    const QRect cell = option.rect;
    const QPen pen = foregroundPen(index);
    painter->setPen(pen);
    if (RadioButton::draw(painter, option, index))
        m_selectedAndFocusedRow = index.row();
    const QRect textArea(QPoint(cell.left() + TEXT_LEFT, cell.top()), QPoint(cell.right() - TEXT_RIGHT_MARGIN,
                                                                              cell.bottom()));
    // The button is already drawn by now, so a dashed row keeps it but gets neither highlight nor
    // text.
    if (isDashed(index)) {
        drawDottedLine(painter, textArea);
        return;
    }
    const bool hasFocus = option.state & QStyle::State_HasFocus;
    painter->fillRect(textArea, hasFocus ? UiHelpers::getQuarlYellowBrush() : UiHelpers::getWhiteBrush());
    // Clears the margin that the text area leaves free: with the cell's right edge at 94 the text
    // area ends at 91 and this strip covers 92 to 94.
    painter->fillRect(QRect(QPoint(cell.right() - 2, cell.top()), cell.bottomRight()), UiHelpers::getWhiteBrush());
    // The pen is set again because drawing the button may have changed it.
    painter->setPen(pen);
    drawFittedText(painter, textArea, Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
}

void PopupScrollRadioListDelegate::paintLabel(QPainter* painter, QStyleOptionViewItem const& option,
                                              QModelIndex const& index) const
{
    // Leaves the same right margin as column 0, so that the texts end equally far from their cell
    // edges.
    const QRect area = option.rect.adjusted(0, 0, -TEXT_RIGHT_MARGIN, 0);
    if (isDashed(index)) {
        drawDottedLine(painter, area);
        return;
    }
    painter->setPen(Qt::black);
    // These columns go by the selection, not the focus as column 0 does, so the whole selected row
    // is marked although one cell has the focus.
    if (option.state & QStyle::State_Selected)
        painter->fillRect(area, UiHelpers::getQuarlYellowBrush());
    drawFittedText(painter, area, Qt::AlignRight | Qt::AlignVCenter, index.data().toString());
}

} // namespace CustomWidget
