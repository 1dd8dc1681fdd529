#pragma once

#include "MResult.h"
#include "QueuedType.h"
#include "language/InternationalString.h"

#include <QList>
#include <QMetaType>

#include <cstdint>
#include <vector>

namespace Kestrune {

class FormattedReading;

// The state of one sensing of the resistance function: its mode and, per
// mode, the current drive and the reading. The 2-wire sensing knows normal
// and high-voltage ohms; the 4-wire one adds true ohms, with a reading of its
// own while the inputs are scanned.
class OhmsSenseGroup
{
public:
    enum OHMS_MODE : uint8_t { NORMAL_OHMS = 0, TRUE_OHMS = 1, HIGH_VOLTAGE_OHMS = 2 };
    enum OHMS_CURRENT_DRIVE : uint8_t { NORMAL_DRIVE = 0, LOW_DRIVE = 1 };

    virtual ~OhmsSenseGroup();

    virtual bool isTwoWireSense() const = 0;
    virtual uint8_t modeAsIndex(OHMS_MODE mode, bool isScanning) const = 0;
    virtual QList<INTERNATIONAL_STRING> const& modeLabelsList() const = 0;

    OHMS_MODE mode() const { return m_mode; }
    bool isNormalOhmsMode() const { return m_mode == NORMAL_OHMS; }
    bool isTrueOhmsMode() const { return m_mode == TRUE_OHMS; }
    bool isHiVOhmsMode() const { return m_mode == HIGH_VOLTAGE_OHMS; }
    bool isScanning() const { return m_isScanning; }
    void setIsScanning(bool isScanning) { m_isScanning = isScanning; }
    uint8_t modeAsIndex() const { return modeAsIndex(m_mode, m_isScanning); }
    // MR_NO_CHANGE unchanged, MR_OK stored.
    MRESULT setMode(OHMS_MODE mode);

    OHMS_CURRENT_DRIVE currentDrive() const { return m_currentDrives[modeAsIndex()]; }
    bool isLowCurrentDrive() const { return currentDrive() == LOW_DRIVE; }
    // Kept for the present mode only; MR_NO_CHANGE unchanged, MR_OK stored.
    MRESULT setCurrentDrive(OHMS_CURRENT_DRIVE drive);

    FormattedReading* reading(OHMS_MODE mode, bool isScanning) const { return m_readings[modeAsIndex(mode, isScanning)]; }
    FormattedReading* reading() const { return reading(m_mode, m_isScanning); }

    static QList<INTERNATIONAL_STRING> const& rangeLabelsListFromMode(OHMS_MODE mode, bool isScanning);
    QList<INTERNATIONAL_STRING> const& rangeLabelsList(bool isScanning) const
    {
        return rangeLabelsListFromMode(m_mode, isScanning);
    }

    // Normal ohms, not scanning, every drive normal and every reading reset.
    void reset();

    static INTERNATIONAL_STRING convertToStringEnum(OHMS_MODE mode);

protected:
    explicit OhmsSenseGroup(std::vector<FormattedReading*> readings);

private:
    std::vector<FormattedReading*> m_readings;
    std::vector<OHMS_CURRENT_DRIVE> m_currentDrives;
    OHMS_MODE m_mode = NORMAL_OHMS;
    bool m_isScanning = false;
};

class TwoWireOhmsSenseGroup : public OhmsSenseGroup
{
public:
    // Readings of normal and high-voltage ohms.
    TwoWireOhmsSenseGroup(FormattedReading* pNormal, FormattedReading* pHighVoltage);

    bool isTwoWireSense() const override { return true; }
    uint8_t modeAsIndex(OHMS_MODE mode, bool isScanning) const override;
    QList<INTERNATIONAL_STRING> const& modeLabelsList() const override;
    using OhmsSenseGroup::modeAsIndex;
};

class FourWireOhmsSenseGroup : public OhmsSenseGroup
{
public:
    FourWireOhmsSenseGroup(FormattedReading* pNormal, FormattedReading* pTrueOhms, FormattedReading* pTrueOhmsScan,
        FormattedReading* pHighVoltage);

    bool isTwoWireSense() const override { return false; }
    uint8_t modeAsIndex(OHMS_MODE mode, bool isScanning) const override;
    QList<INTERNATIONAL_STRING> const& modeLabelsList() const override;
    using OhmsSenseGroup::modeAsIndex;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::OhmsSenseGroup::OHMS_MODE)
