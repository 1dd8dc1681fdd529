/*
 * Declares the external shunt function, which adds the power uncertainty and its range table to
 * what ShuntOperation provides. The chosen type is kept in m_secondaryType: setSecondaryType()
 * checks a new value and reports the result, while the slots act on what they are given, and the
 * protected overrides derive their answers for the base class from it.
 */
#pragma once

#include "OwnedView.h"
#include "primary/ShuntOperation.h"

#include <memory>

namespace Kestrune {

class DciShuntSettingsAdapter;

// DC current through an external shunt. Its secondary reading is off, the
// shunt voltage or the power uncertainty.
class DciShuntOperation : public ShuntOperation
{
    Q_OBJECT
public:
    static const AcquisitionSettings::APERTURE_SETTINGS APERTURE_DEFAULTS;

    DciShuntOperation();
    ~DciShuntOperation() override;

    static DciShuntOperation* instance();

    void setPowerCycleDefaults(bool enableAutoRanging) override;
    QString remoteFunctionName() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void performSecondaryReadingUpdate(double value, uint8_t rangeIndex) override;
    void updateUserInterface() override;

    // Only off (0), the shunt voltage (7) and the power uncertainty (8).
    MRESULT setSecondaryType(AcSettings::SECONDARY_TYPE type);
    AcSettings::SECONDARY_TYPE secondaryType() const { return m_secondaryType; }
    int8_t secondReadingAsIndex() const;
    static QList<INTERNATIONAL_STRING> const& secondaryReadingLabelsList();

public slots:
    DciShuntSettingsAdapter* dciShuntSettings();
    void onSecondaryReadingIndexChanged(int index);
    // Takes the type without checking it and acts even when it is unchanged; setSecondaryType()
    // does both checks first.
    void onSecondaryReadingTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE type) override;
    void updateSecondaryType(Kestrune::AcSettings::SECONDARY_TYPE type) override;
    void updateSecondaryType() override;
    void setSecondaryResolution() override;

signals:
    void secondaryReadingTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE secondaryType,
        Kestrune::AcSettings::PEAK_TO_PEAK_METHOD peakToPeakMethod);

protected:
    // Off counts as not shown even though the secondary reading still has the voltage ranges under
    // it.
    bool isSecondaryReadingShown() const override { return m_secondaryType != AcSettings::SECONDARY_OFF; }
    bool isSecondaryRedisplayedFirst() const override { return true; }

private:
    // Must live as long as the secondary reading may use it, because updateSecondaryType() hands
    // out the bare pointer.
    std::unique_ptr<DevorizeRanges> m_pPowerUncertaintyRanges;
    OwnedView<DciShuntSettingsAdapter> m_pSettingsAdapter;
    AcSettings::SECONDARY_TYPE m_secondaryType = AcSettings::SECONDARY_OFF;
};

} // namespace Kestrune
