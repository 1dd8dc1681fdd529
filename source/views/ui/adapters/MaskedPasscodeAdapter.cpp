/*
 * Shows a single row with a translated prompt and an editable field that reads as a fixed row of
 * asterisks, so neither the passcode nor its length appears in the cell.
 */
#include "adapters/MaskedPasscodeAdapter.h"

#include "language/Language.h"

#include <QColor>
#include <QPen>

namespace Kestrune {

namespace {

const QString MASKED_PASSCODE = QStringLiteral("******");

} // namespace

MaskedPasscodeAdapter::MaskedPasscodeAdapter(QObject* parent)
    : FixedSizeAdapter(1, 2, parent)
{
    // A virtual call in a constructor reaches this class's own version, which fills in the prompt
    // before the first read.
    onTranslate();
}

QVariant MaskedPasscodeAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        return index.column() == 0 ? m_name + QLatin1Char(':') : MASKED_PASSCODE;
    case Qt::BackgroundRole:
        return QColor(Qt::white);
    case Qt::ForegroundRole:
        return QPen(Qt::black);
    // Only the field carries the password mark; the prompt's cell answers with nothing.
    case LineEditPasswordRole:
        return index.column() == 1 ? QVariant(true) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags MaskedPasscodeAdapter::flags(QModelIndex const& index) const
{
    if (!isCell(index))
        return NO_ITEM_FLAGS;
    return index.column() == 1 ? EDITABLE_ITEM_FLAGS : Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
}

bool MaskedPasscodeAdapter::isPasscodeEdit(QModelIndex const& index, int role) const
{
    // True only for an edit of the field itself, so the prompt and other roles are left out.
    return isCell(index) && index.column() == 1 && role == Qt::EditRole;
}

void MaskedPasscodeAdapter::onTranslate()
{
    m_name = language::translateToString(STR_ENTER_PASSCODE);
}

} // namespace Kestrune
