#pragma once

#include "widgets/SharedImages.h"

#include <QStyledItemDelegate>

namespace CustomWidget {

// Paints a paged radio list: a radio button and label in column 0, plain
// labels in the other columns; a dashed row shows a dotted line for its text.
class PopupScrollRadioListDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    PopupScrollRadioListDelegate();
    ~PopupScrollRadioListDelegate() override;

    void paint(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

    int currentSelectedAndFocusedRow() const { return m_selectedAndFocusedRow; }
    void setCurrentSelectedAndFocusedRow(int row) { m_selectedAndFocusedRow = row; }

private:
    void paintRadioLabel(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void paintLabel(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;

    mutable int m_selectedAndFocusedRow = -1;
    SharedImages::User m_radioImages;
};

} // namespace CustomWidget
