#pragma once

class QEvent;
class QTableView;

namespace CustomWidget {

// Opens the editor of the table's current cell when that cell is editable
// in place (its flags are exactly selectable, editable, enabled and without
// children), and types the key or text that asked into it as its first
// character. False when the cell is not editable.
bool editCurrentCell(QTableView* table, QEvent* pEvent);

} // namespace CustomWidget
