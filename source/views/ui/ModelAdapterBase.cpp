/*
 * Supplies the shared behaviour of the settings table models: language updates, soft-key
 * positions, text formatting and default slots. A language change reaches the derived adapter
 * through its own onTranslate, while delete requests are passed on as confirm signals and remove
 * nothing here. Derived adapters override the empty slots they need.
 */
#include "ModelAdapterBase.h"

#include "QueuedType.h"
#include "language/Language.h"
#include "setup/LookAndFeel.h"

#include <QDateTime>
#include <QTime>

namespace Kestrune {

ModelAdapterBase::ModelAdapterBase(QObject* parent)
    : QAbstractTableModel(parent)
{
    // The soft-key positions travel in signals, some of them queued.
    registerQueuedType<KeyIndexes>("Kestrune::KeyIndexes");
    // An adapter built while no LookAndFeel instance exists is never connected later, so the
    // instance has to come first for language changes to arrive.
    if (LookAndFeel::m_pInstance != nullptr)
        connect(LookAndFeel::m_pInstance, &LookAndFeel::languageChanged, this, &ModelAdapterBase::onTranslate);
}

ModelAdapterBase::~ModelAdapterBase() = default;

QVariant ModelAdapterBase::headerData(int, Qt::Orientation, int) const
{
    return QVariant();
}

void ModelAdapterBase::setMeasurementIndicatorVisible(bool isVisible)
{
    m_isMeasurementIndicatorVisible = isVisible;
}

bool ModelAdapterBase::isMeasurementIndicatorVisible() const
{
    return m_isMeasurementIndicatorVisible;
}

void ModelAdapterBase::refreshRow(int row, int column)
{
    // The empty role list tells views that every role may have changed, so they refresh colours
    // and flags as well as text.
    emit dataChanged(index(row, 0), index(row, column), {});
}

QVariant ModelAdapterBase::createKeyIndex(int value, int count) const
{
    return QVariant::fromValue(keyIndexes(value, count));
}

KeyIndexes ModelAdapterBase::keyIndexes(int value, int count)
{
    KeyIndexes keys;
    keys.initialize(value, count);
    return keys;
}

QString ModelAdapterBase::translateHour(bool isPlural)
{
    return language::translateToString(isPlural ? STR_HOURS : STR_HOUR);
}

QString ModelAdapterBase::translateMinute(bool isPlural)
{
    return language::translateToString(isPlural ? STR_MINUTES : STR_MINUTE);
}

QString ModelAdapterBase::formatTimeAsHoursMinutes(QTime const& time)
{
    // Below one hour only the minutes are shown: 0:45 gives "45" with the plural word, while 0:01
    // and 0:00 take the singular. From one hour on, the hour alone picks the word, so 1:30 gives
    // "1:30" with the singular and 2:05 the plural.
    if (time < QTime(1, 0))
        return time.toString(QStringLiteral("m")) + fieldSpacer() + translateMinute(time.minute() >= 2);
    return time.toString(QStringLiteral("h:mm")) + fieldSpacer() + translateHour(time.hour() >= 2);
}

QString ModelAdapterBase::formatDate(QDateTime const& dateTime)
{
    // Without an AM/PM marker in the pattern, hh counts from 00 to 23.
    return dateTime.toString(QStringLiteral("yyyy:MM:dd:hh:mm:ss"));
}

QString const& ModelAdapterBase::fieldSpacer()
{
    // Built once and kept until the program ends, so the returned reference stays valid.
    static const QString spacer = QStringLiteral(" ");
    return spacer;
}

QString const& ModelAdapterBase::fieldSeperator()
{
    static const QString separator = QStringLiteral(": ");
    return separator;
}

void ModelAdapterBase::onSelectMenu(QModelIndex)
{
}

void ModelAdapterBase::onSelect()
{
}

void ModelAdapterBase::onDeleteRow(KeyIndexes const& keyIndex)
{
    emit confirmDeleteRow(keyIndex);
}

void ModelAdapterBase::onDeleteRowRequested()
{
}

void ModelAdapterBase::onDeleteAllRows(KeyIndexes const& keyIndex)
{
    emit confirmDeleteAllRows(keyIndex);
}

void ModelAdapterBase::onDeleteAllRowsRequested()
{
}

void ModelAdapterBase::onSaveSelectedString(QString)
{
}

} // namespace Kestrune
