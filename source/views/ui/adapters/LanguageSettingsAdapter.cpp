/*
 * Choosing a language takes two steps: onSelectMenu only remembers the row, and onSelect then
 * applies it through LookAndFeel.
 */
#include "adapters/LanguageSettingsAdapter.h"

#include "setup/LookAndFeel.h"

namespace Kestrune {

namespace {

// Counts the rows from the enum, which works as long as SPANISH is its last value.
constexpr int LANGUAGE_COUNT = LookAndFeel::SPANISH + 1;

} // namespace

LanguageSettingsAdapter::LanguageSettingsAdapter(QObject* parent)
    : FixedSizeAdapter(LANGUAGE_COUNT, 1, parent)
{
}

QVariant LanguageSettingsAdapter::data(QModelIndex const& index, int role) const
{
    LookAndFeel* pLook = LookAndFeel::instance();
    if (!isCell(index) || pLook == nullptr)
        return QVariant();
    if (role == ItemSelectableRole)
        return index.row() == pLook->languageAsIndex();
    return role == Qt::DisplayRole ? pLook->lanuguagesAsList().value(index.row()) : QVariant();
}

void LanguageSettingsAdapter::onSelectMenu(QModelIndex index)
{
    m_selectedRow = index.row();
    emit dataChanged(index, index);
}

void LanguageSettingsAdapter::onSelect()
{
    LookAndFeel* pLook = LookAndFeel::instance();
    // Nothing is chosen yet, or the last index was invalid, whose row is -1.
    if (m_selectedRow < 0 || pLook == nullptr)
        return;
    if (pLook->setLanguage(LookAndFeel::LANGUAGE(m_selectedRow)) < 0)
        return;
    // Both the old and the new language's row change their set mark, so the whole list is
    // announced.
    emit dataChanged(index(0, 0), index(LANGUAGE_COUNT - 1, 0));
}

} // namespace Kestrune
