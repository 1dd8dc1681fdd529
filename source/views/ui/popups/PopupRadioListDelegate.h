#pragma once

#include "CatalogDelegateBase.h"

namespace CustomWidget {

// Paints a radio list: a radio button before each row, the row under the
// cursor highlighted; an editable row shows its label and, at the right, its
// value, which is typed over in place.
class PopupRadioListDelegate : public CatalogDelegateBase
{
    Q_OBJECT
public:
    PopupRadioListDelegate();

    void updateEditorGeometry(QWidget* editor, QStyleOptionViewItem const& option,
                              QModelIndex const& index) const override;

    // The pixel widths of the widest row's label and value parts.
    void setTextLimits(int left, int right);
    int leftTextLimit() const { return m_leftTextLimit; }
    int rightTextLimit() const { return m_rightTextLimit; }
    int currentSelectedAndFocusedRow() const { return m_selectedAndFocusedRow; }
    void setCurrentSelectedAndFocusedRow(int row) { m_selectedAndFocusedRow = row; }

protected:
    void paintCell(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const override;

private:
    void drawRadioButton(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void paintLabelRow(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;
    void paintEditableRow(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index) const;

    int m_leftTextLimit = 0;
    int m_rightTextLimit = 0;
    mutable int m_selectedAndFocusedRow = -1;
    SharedImages::User m_radioImages;
};

} // namespace CustomWidget
