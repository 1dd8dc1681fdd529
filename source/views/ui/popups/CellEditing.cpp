#include "CellEditing.h"

#include "ModelAdapterBase.h"

#include <QApplication>
#include <QTableView>

namespace CustomWidget {

bool editCurrentCell(QTableView* table, QEvent* pEvent)
{
    const QModelIndex current = table->currentIndex();
    if (table->model() == nullptr || table->model()->flags(current) != Kestrune::EDITABLE_ITEM_FLAGS)
        return false;
    table->edit(current);
    // The key goes to the editor, never back to the table, whose filter would
    // start the edit over.
    QObject* focus = QApplication::focusObject();
    if (pEvent != nullptr && focus != nullptr && focus != table)
        QCoreApplication::sendEvent(focus, pEvent);
    return true;
}

} // namespace CustomWidget
