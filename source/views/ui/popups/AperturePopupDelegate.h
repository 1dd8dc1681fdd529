/*
 * Declares a delegate that remembers a row found while painting, for its owner to read or
 * overwrite.
 */
#pragma once

#include "widgets/SharedImages.h"

#include <QStyledItemDelegate>

namespace Kestrune {

// Paints the aperture choices as radio-button rows.
class AperturePopupDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    AperturePopupDelegate();
    ~AperturePopupDelegate() override;

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    int currentSelectedAndFocusedRow() const { return m_selectedAndFocusedRow; }
    void setCurrentSelectedAndFocusedRow(int row) { m_selectedAndFocusedRow = row; }

private:
    // Mutable because paint is const and sets it; -1 until a row is painted or set.
    mutable int m_selectedAndFocusedRow = -1;
    CustomWidget::SharedImages::User m_radioImages;
};

} // namespace Kestrune
