#pragma once

#include "popups/LineEditFocus.h"
#include "popups/RowCursor.h"

#include <QItemSelection>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

class QLineEdit;
class QTableView;

namespace Kestrune {

class Ui_AperturePopup;
class AcquisitionAdapter;
class AcquisitionSettings;
class AperturePopupDelegate;

// The aperture of a measurement function: its modes as a radio list, and
// below it the NPLC and the aperture time, either typed in after its soft key.
// A value typed is applied to the function's acquisition settings and the
// other field follows.
class AperturePopup : public QWidget
{
    Q_OBJECT
public:
    // The fields hold no more than this.
    static constexpr int MAXIMUM_ENTRY_LENGTH = 16;

    AperturePopup(AcquisitionSettings* pSettings, AcquisitionAdapter* pAdapter, QWidget* parent = nullptr);
    ~AperturePopup() override;

    // Fresh validators and the stored values, both fields out of edit.
    void initialize();
    void restoreValues();

    void setFocusToList(int row);
    void setSelection(int row);
    void resetSelection();
    QModelIndex selection();
    // Selects the row's cell as a user would; the popup announces it.
    void setSelectedModelIndex(int row);
    int currentActiveRow() const { return m_cursor.activeRow(); }
    int currentSelectedRow() const;
    void setCurrentSelectedRow(int row);
    void editItem(QLineEdit* field, bool begin);

    QTableView* tableView() const;
    QLineEdit* nplcField() const;
    QLineEdit* apertureField() const;

signals:
    void menuSelectionChanged(QModelIndex index);
    void editModeChanged(bool isEditMode);
    void trackFocus(int focusIndex);

public slots:
    void onSelectRow(QItemSelection const& selected, QItemSelection const& deselected);
    void onApertureChanged(QString apertureText);
    void onNplcChanged(QString nplcText);
    void onEditAperture();
    void onEditApertureComplete();
    void onEditNplc();
    void onEditNplcComplete();
    void onEditModeChanged(bool isBeginEdit, QEvent* pEvent = nullptr);

private:
    // A field's number, applied when it is one; focus goes back to the list.
    void completeEntry(QLineEdit* field, bool isNplc);

    std::unique_ptr<Ui_AperturePopup> m_pUi;
    QPointer<AcquisitionAdapter> m_pAdapter;
    std::unique_ptr<AperturePopupDelegate> m_pDelegate;
    CustomWidget::LineEditFocus m_nplcFocus;
    CustomWidget::LineEditFocus m_apertureFocus;
    CustomWidget::RowCursor m_cursor{nullptr};
    QPointer<AcquisitionSettings> m_pSettings;
};

} // namespace Kestrune
