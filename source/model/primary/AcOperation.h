#pragma once

#include "primary/AcSettings.h"
#include "primary/PrimaryOperation.h"

#include <memory>

namespace Kestrune {

class ModelAdapterBase;

// Base of AC volts and AC current: the AC settings, and a secondary reading
// (frequency, period, peak values or crest factor) whose range set and
// resolution follow the primary range, the gate time or the RMS filter.
class AcOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    ~AcOperation() override;

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    AcSettings* settings() override { return m_pSettings.get(); }
    AcSettings* acSettings() const { return m_pSettings.get(); }
    MRESULT reconfigure(double range, double resolution) override;
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    FormattedReading* secondaryReading() const override { return m_pSecondaryReading.get(); }
    void performSecondaryReadingUpdate(double value, uint8_t rangeIndex) override;
    DevorizeRanges* rangingTables() const override { return m_pRanges.get(); }
    void resetRangingDefaults(bool enableAutoRanging) override;
    void refreshResolutionParameters() override;
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void updateMeasurementRanges(DevorizeRanges* pRanges) override;

public slots:
    void onResolutionMenuItemSelected(int index) override;
    // The function's settings list, created on first use and owned.
    virtual ModelAdapterBase* settingsAdapter() = 0;
    virtual void onSecondaryReadingTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE type);
    void onGateTimeChanged();
    void onRmsFilterChanged();

protected:
    AcOperation(FunctionManager::FUNCTION function, DevorizeRanges* pRanges, DevorizeRanges* pCrestFactorRanges);

    void resetConfiguredSettings() override;
    // The secondary digits: the gate time or RMS filter for frequency and
    // period, the primary range and digits for the others.
    void setSecondaryResolution();

private:
    std::unique_ptr<DevorizeRanges> m_pRanges;
    std::unique_ptr<DevorizeRanges> m_pPeakRanges;
    std::unique_ptr<DevorizeRanges> m_pFrequencyRanges;
    std::unique_ptr<DevorizeRanges> m_pPeriodRanges;
    std::unique_ptr<DevorizeRanges> m_pCrestFactorRanges;
    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    std::unique_ptr<FormattedReading> m_pSecondaryReading;
    std::unique_ptr<AcSettings> m_pSettings;
};

} // namespace Kestrune
