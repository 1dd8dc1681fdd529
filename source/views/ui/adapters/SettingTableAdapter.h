#pragma once

#include "MResult.h"
#include "ModelAdapterBase.h"
#include "language/InternationalString.h"

#include <QColor>
#include <QStringList>
#include <QValidator>

#include <functional>
#include <initializer_list>
#include <vector>

namespace Kestrune {

// A cell to repaint: dataChanged from (row, 0) to (row, column).
struct TableCell
{
    int row;
    int column;
};

// How a typed value becomes the number a setter takes.
enum class EDIT_CONVERSION {
    REAL,              // any finite number
    SINGLE_PRECISION,  // rounded to a float; beyond the float range refused
    COUNT,             // truncated towards zero, refused outside countMinimum .. countMaximum
};

// One row of a settings list or radio list. Every text is read from the model
// when drawn; the row keeps only how to read and set it.
struct SettingRow
{
    INTERNATIONAL_STRING name = STR_NULL;
    // A name that follows the model, read (translated) at each call instead
    // of name.
    std::function<QString()> currentName;
    // The texts of columns 1, 2, ...; a radio list shows the first after the
    // name and a colon.
    std::vector<std::function<QString()>> cells;
    // Null: always enabled. A disabled row has no flags and a grey pen.
    std::function<bool()> isEnabled;
    // True when choosing the row opens a further menu or popup.
    bool hasArrow = false;

    // Soft-key choice: the position of the current value, the menu's size and
    // the setter. With positions, a menu position is mapped through them. A
    // position outside the menu is ignored altogether.
    std::function<int()> choice;
    int choiceCount = 0;
    std::function<void(int)> setChoice;
    std::vector<int> positions;
    std::vector<TableCell> refreshed;

    // In-place edit of one column.
    int editColumn = -1;
    EDIT_CONVERSION conversion = EDIT_CONVERSION::REAL;
    double countMinimum = 0.0;
    double countMaximum = 0.0;
    std::function<MRESULT(double)> setValue;
    // A text edit: the typed text goes to the setter as it stands.
    std::function<MRESULT(QString const&)> setText;
    // The limits a refusal names ("low to high"); a count names its own when
    // this is null.
    std::function<QString()> limits;
    // What the line editor is given for the edit.
    QString inputMask;
    QValidator* validator = nullptr;
};

// What differs between the adapters beyond their rows.
struct TableStyle
{
    // A settings list shows the name in column 0 and values after it; a radio
    // list shows one choice per row with its radio button.
    bool isRadioList = false;
    int columns = 2;
    QString nameSuffix = QStringLiteral(":");
    QColor background = Qt::white;
    // The text pen; invalid: no foreground answered.
    QColor foreground = Qt::black;
    // Whether a disabled row is drawn with the grey pen.
    bool greysDisabledRows = true;
    Qt::ItemFlags nameFlags = NO_ITEM_FLAGS;
    // Every cell of an editable row is editable and says so.
    bool isWholeRowEditable = false;
    // Whether an accepted or a refused edit repaints its cell from the model.
    bool repaintsAcceptedEdits = true;
    bool repaintsRefusedEdits = true;
    // Radio lists: the row drawn set.
    std::function<int()> currentRow;
    // Lists that act on the select key: what selecting the remembered row
    // does, and the last column repainted after it.
    std::function<void(int)> selectRow;
    int selectRepaintColumn = 0;
};

// The adapter behind the table-shaped screens: answers rows, columns, data,
// flags and edits from a row table and a style, re-translates the names and
// applies soft-key choices.
class SettingTableAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

    // The number a typed text or value stands for; false for anything but a
    // finite number. A decimal comma reads as a decimal point.
    static bool readNumber(QVariant const& value, double& number);

public slots:
    void onTranslate() override;
    void onSelectMenu(QModelIndex index) override;
    void onSelect() override;

protected:
    SettingTableAdapter(TableStyle style, QObject* parent);

    // Installs the rows and translates their names.
    void setRows(std::vector<SettingRow> rows);
    // A soft-key choice for the row: the setter, the repaints, and
    // selectionChanged with the key of the value in force.
    void applyChoice(int row, KeyIndexes const& keyIndexes);
    // Lights the key of the row's present choice, for changes made by other keys.
    void announceChoice(int row);
    void refreshCells(std::initializer_list<TableCell> cells);
    void refreshAllRows(int column);
    // The row remembered by onSelectMenu, -1 before the first.
    int selectedRow() const { return m_selectedRow; }

private:
    bool isRowEnabled(SettingRow const& row) const;
    QVariant display(SettingRow const& row, int rowIndex, int column) const;
    QVariant foreground(SettingRow const& row, int column) const;
    bool isEditableCell(SettingRow const& row, int column) const;
    MRESULT convert(SettingRow const& row, QVariant const& value, double& number) const;
    static QString refusalLimits(SettingRow const& row);

    TableStyle m_style;
    std::vector<SettingRow> m_rows;
    QStringList m_names;
    // The row under the cursor, -1 before the first.
    int m_selectedRow = -1;
};

} // namespace Kestrune
