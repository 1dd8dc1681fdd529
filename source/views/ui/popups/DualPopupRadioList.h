#pragma once

#include <QAbstractTableModel>
#include <QModelIndex>
#include <QWidget>

#include <memory>

namespace CustomWidget {

class Ui_DualPopupRadioList;
class DualPopupRadioListModel;
class PopupRadioList;

// A longer list of choices split over two radio lists side by side, the left
// holding the first half; the arrow keys cross between them.
class DualPopupRadioList : public QWidget
{
    Q_OBJECT
public:
    explicit DualPopupRadioList(QWidget* parent = nullptr);
    // The dual radio-list item passes its title, which the list does not show.
    DualPopupRadioList(QString const& title, QWidget* parent);
    ~DualPopupRadioList() override;

    void initialize(QAbstractTableModel* model, int activeRow);
    void setModel(QAbstractTableModel* model, int activeRow);
    // The cursor and the dot to the row of the whole list.
    void setFocusToList(int index);
    void resetSelection();
    QModelIndex selection();

    PopupRadioList* leftList() const;
    PopupRadioList* rightList() const;
    DualPopupRadioListModel* leftModel() const { return m_pLeftModel.get(); }
    DualPopupRadioListModel* rightModel() const { return m_pRightModel.get(); }
    bool isRightSideActive() const { return m_isRightSideActive; }

signals:
    void completeLayoutInitialization();
    void menuItemSelected(int index);
    void itemSelected();

public slots:
    void onSelect();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Makes one side active at a row of its list; the other side loses its row.
    void crossTo(bool isRight, int row);
    void crossSides();
    void moveUp();
    void moveDown();
    PopupRadioList* list(bool isRight) const;

    std::unique_ptr<Ui_DualPopupRadioList> m_pUi;
    bool m_isLayoutCompleted = false;
    bool m_isRightSideActive = false;
    std::unique_ptr<DualPopupRadioListModel> m_pLeftModel;
    std::unique_ptr<DualPopupRadioListModel> m_pRightModel;
};

} // namespace CustomWidget
