#pragma once

#include <QPointer>
#include <QWidget>

#include <memory>

class QListView;
class QStringListModel;

namespace CustomWidget {

class Ui_PopupPicklist;

// The small popup of a pick-list soft key: a title and the setting's choices
// left to right, wrapping onto a further line, the current choice current.
class PopupPicklist : public QWidget
{
    Q_OBJECT
public:
    explicit PopupPicklist(int activeRow, QWidget* parent = nullptr);
    ~PopupPicklist() override;

    void initialize(QStringListModel* model);
    void setActiveRow(int row);
    // Takes the focus only while the popup is shown.
    void setFocusToList(int row);
    void resetSelection();
    int activeRow() const { return m_activeRow; }
    // The row of the list's current item, -1 when none.
    int selectedRow() const;
    void setTitle(QString const& title);
    QString title() const;
    QListView* listView() const;

private:
    std::unique_ptr<Ui_PopupPicklist> m_pUi;
    QPointer<QStringListModel> m_pModel;
    int m_activeRow;
};

} // namespace CustomWidget
