/*
 * Paints one table cell as a radio button followed by its text, and notes the row for which the
 * button's draw reports true. AperturePopup reads that row back.
 */
#include "AperturePopupDelegate.h"

#include "DelegatePainting.h"
#include "RadioButton.h"
#include "UiHelpers.h"

#include <QPainter>

namespace Kestrune {

namespace {

// Room for the radio image: in a cell starting at 10, the text starts at 36.
constexpr int TEXT_LEFT = 26;

} // namespace

AperturePopupDelegate::AperturePopupDelegate()
    : m_radioImages(CustomWidget::RadioButton::images())
{
}

AperturePopupDelegate::~AperturePopupDelegate() = default;

void AperturePopupDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                  QModelIndex const& index) const
{
    if (painter == nullptr || !index.isValid() || index.model() == nullptr)
        return;
    painter->save();
    const QRect cell = option.rect;
    const QString text = index.data().toString();
    const QRect textBox = UiHelpers::textPositionAndSize(
        text, *painter, QRect(QPoint(cell.left() + TEXT_LEFT, cell.top()), cell.bottomRight()));
    if (!text.isEmpty() && CustomWidget::RadioButton::draw(painter, option, index))
        m_selectedAndFocusedRow = index.row();
    const bool hasFocus = option.state & QStyle::State_HasFocus;
    painter->fillRect(textBox, hasFocus ? UiHelpers::getQuarlYellowBrush() : UiHelpers::getWhiteBrush());
    // Only the text is highlighted. QRect::right() is the last column inside the box, so the white
    // rest starts one further.
    painter->fillRect(QRect(QPoint(textBox.right() + 1, cell.top()), cell.bottomRight()), UiHelpers::getWhiteBrush());
    CustomWidget::DelegatePainting::drawText(painter, textBox, Qt::AlignLeft | Qt::AlignTop, text);
    painter->restore();
}

} // namespace Kestrune
