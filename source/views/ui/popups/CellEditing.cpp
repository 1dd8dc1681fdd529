#include "CellEditing.h"

#include "ModelAdapterBase.h"

#include <QApplication>
#include <QTableView>
#include <QWidget>

namespace CustomWidget {

bool editCurrentCell(QTableView* table, QEvent* pEvent)
{
    const QModelIndex current = table->currentIndex();
    if (table->model() == nullptr || table->model()->flags(current) != Kestrune::EDITABLE_ITEM_FLAGS)
        return false;
    table->edit(current);
    // The key goes to the editor, never back to the table, whose filter would
    // start the edit over. The focus widget follows the editor even where no
    // window manager ever gave the window the window system's focus; the focus
    // object does not.
    QWidget* focus = QApplication::focusWidget();
    if (pEvent != nullptr && focus != nullptr && focus != table)
        QCoreApplication::sendEvent(focus, pEvent);
    return true;
}

} // namespace CustomWidget
