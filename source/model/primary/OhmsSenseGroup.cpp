#include "primary/OhmsSenseGroup.h"

#include "FormattedReading.h"
#include "HighSpeedGate.h"
#include "UiRangeHelpers.h"

#include <algorithm>
#include <utility>

namespace Kestrune {

namespace {

// High-speed readings are not taken in true ohms.
void reportTrueOhms(OhmsSenseGroup::OHMS_MODE mode)
{
    if (HighSpeedGate* pHighSpeed = HighSpeedGate::gate())
        pHighSpeed->set(HighSpeedGate::HS_NOT_TRUE_OHMS, mode != OhmsSenseGroup::TRUE_OHMS);
}

} // namespace

OhmsSenseGroup::OhmsSenseGroup(std::vector<FormattedReading*> readings)
    : m_readings(std::move(readings))
    , m_currentDrives(m_readings.size(), NORMAL_DRIVE)
{
    reportTrueOhms(m_mode);
}

OhmsSenseGroup::~OhmsSenseGroup() = default;

MRESULT OhmsSenseGroup::setMode(OHMS_MODE mode)
{
    if (mode == m_mode)
        return MR_NO_CHANGE;
    m_mode = mode;
    reportTrueOhms(m_mode);
    return MR_OK;
}

MRESULT OhmsSenseGroup::setCurrentDrive(OHMS_CURRENT_DRIVE drive)
{
    OHMS_CURRENT_DRIVE& stored = m_currentDrives[modeAsIndex()];
    if (drive == stored)
        return MR_NO_CHANGE;
    stored = drive;
    return MR_OK;
}

QList<INTERNATIONAL_STRING> const& OhmsSenseGroup::rangeLabelsListFromMode(OHMS_MODE mode, bool isScanning)
{
    switch (mode) {
    case HIGH_VOLTAGE_OHMS:
        return UiRangeHelpers::hivOhmsRangeList();
    case TRUE_OHMS:
        return isScanning ? UiRangeHelpers::trueOhmsScanRangeList() : UiRangeHelpers::trueOhmsRangeList();
    default:
        return UiRangeHelpers::normalOhmsRangeList();
    }
}

void OhmsSenseGroup::reset()
{
    // Leaving true ohms lets high-speed readings back in.
    m_mode = NORMAL_OHMS;
    reportTrueOhms(m_mode);
    m_isScanning = false;
    std::fill(m_currentDrives.begin(), m_currentDrives.end(), NORMAL_DRIVE);
    for (FormattedReading* pReading : m_readings)
        pReading->reset(false);
}

INTERNATIONAL_STRING OhmsSenseGroup::convertToStringEnum(OHMS_MODE mode)
{
    switch (mode) {
    case NORMAL_OHMS:
        return STR_OHMS_NORMAL;
    case HIGH_VOLTAGE_OHMS:
        return STR_OHMS_HIV;
    default:
        return STR_OHMS_TRUE;
    }
}

TwoWireOhmsSenseGroup::TwoWireOhmsSenseGroup(FormattedReading* pNormal, FormattedReading* pHighVoltage)
    : OhmsSenseGroup({pNormal, pHighVoltage})
{
}

uint8_t TwoWireOhmsSenseGroup::modeAsIndex(OHMS_MODE mode, bool) const
{
    return mode == NORMAL_OHMS ? 0 : 1;
}

QList<INTERNATIONAL_STRING> const& TwoWireOhmsSenseGroup::modeLabelsList() const
{
    static const QList<INTERNATIONAL_STRING> s_list = {STR_OHMS_NORMAL, STR_OHMS_HIV};
    return s_list;
}

FourWireOhmsSenseGroup::FourWireOhmsSenseGroup(FormattedReading* pNormal, FormattedReading* pTrueOhms,
    FormattedReading* pTrueOhmsScan, FormattedReading* pHighVoltage)
    : OhmsSenseGroup({pNormal, pTrueOhms, pTrueOhmsScan, pHighVoltage})
{
}

uint8_t FourWireOhmsSenseGroup::modeAsIndex(OHMS_MODE mode, bool isScanning) const
{
    switch (mode) {
    case NORMAL_OHMS:
        return 0;
    case TRUE_OHMS:
        return isScanning ? 2 : 1;
    default:
        return 3;
    }
}

QList<INTERNATIONAL_STRING> const& FourWireOhmsSenseGroup::modeLabelsList() const
{
    static const QList<INTERNATIONAL_STRING> s_list = {STR_OHMS_NORMAL, STR_OHMS_TRUE, STR_OHMS_HIV};
    return s_list;
}

} // namespace Kestrune
