#include "setup/GlobalSetupAdapters.h"

#include "UiEditManager.h"
#include "setup/DateAndTime.h"

namespace Kestrune {

namespace {

const QString AM = QStringLiteral("AM");
const QString PM = QStringLiteral("PM");
// "hh:mm AM"
constexpr int TWELVE_HOUR_TEXT_LENGTH = 8;

bool isEditInProgress()
{
    UiEditManager const* pEdit = UiEditManager::instance();
    return pEdit != nullptr && pEdit->isEditEnabled();
}

} // namespace

DisplaySettingsAdapter::DisplaySettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

bool DisplaySettingsAdapter::setTime(QVariant const& value)
{
    DateAndTime* pClock = DateAndTime::instance();
    if (pClock == nullptr)
        return false;
    QString text = value.toString();
    if (!pClock->isTwentyFourHour())
        text += QLatin1Char(' ') + AM;
    return isSuccess(pClock->setFormattedTime(text));
}

void DisplaySettingsAdapter::on12HrAmPmKeysAppend(KeyIndexes const& keyIndexes)
{
    DateAndTime* pClock = DateAndTime::instance();
    if (pClock == nullptr || isEditInProgress())
        return;
    QString text = pClock->formattedTime();
    if (!text.contains(AM) && !text.contains(PM))
        return;
    text.chop(3);
    // The blinking colon may be showing as a blank.
    text.replace(QLatin1Char(' '), QLatin1Char(':'));
    text += QLatin1Char(' ') + (keyIndexes.value() == 0 ? AM : PM);
    pClock->setFormattedTime(text.rightJustified(TWELVE_HOUR_TEXT_LENGTH, QLatin1Char('0')));
}

LanguageSettingsAdapter::LanguageSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

InstrumentSettingsAdapter::InstrumentSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

RemoteSettingsAdapter::RemoteSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

RemoteEthernetSettingsAdapter::RemoteEthernetSettingsAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

CalibrationAdjustmentAdapter::CalibrationAdjustmentAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

void CalibrationAdjustmentAdapter::onCalInfoChanged()
{
    beginResetModel();
    endResetModel();
}

AdjustPasscodeAdapter::AdjustPasscodeAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

} // namespace Kestrune
