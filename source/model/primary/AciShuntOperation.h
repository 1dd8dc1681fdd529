#pragma once

#include "KeyIndexes.h"
#include "OwnedView.h"
#include "primary/AciShuntSettings.h"
#include "primary/ShuntOperation.h"

#include <memory>

namespace Kestrune {

class AciShuntSettingsAdapter;
class EditAcDcDifferenceAdapter;
class InsertAcDcDifferencesAdapter;
class ShuntAcDcDifferenceAdapter;

// AC current through an external shunt, corrected by the shunt's AC-DC
// difference at the measured frequency. Its AC settings choose the secondary
// reading, the RMS filter and the gate time.
class AciShuntOperation : public ShuntOperation
{
    Q_OBJECT
public:
    AciShuntOperation();
    ~AciShuntOperation() override;

    static AciShuntOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    AciShuntSettings* settings() override { return m_pSettings.get(); }
    QString remoteFunctionName() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void performSecondaryReadingUpdate(double value, uint8_t rangeIndex) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;

public slots:
    AciShuntSettingsAdapter* settingsAdapter();
    ShuntAcDcDifferenceAdapter* shuntAcDcDifferenceModel();
    EditAcDcDifferenceAdapter* editAcDcDifferenceModel();
    InsertAcDcDifferencesAdapter* insertNewAcDcDifferencesModel();
    void onGateTimeChanged();
    void onRmsFilterChanged();
    void onInsertPointSelected(Kestrune::KeyIndexes const& keys);
    void onSecondaryReadingTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE type) override;
    void updateSecondaryType(Kestrune::AcSettings::SECONDARY_TYPE type) override;
    void updateSecondaryType() override;
    void setSecondaryResolution() override;

protected:
    bool isSecondaryReadingShown() const override { return m_pSettings->isSecondaryReadingEnabled(); }
    bool isSecondaryRedisplayedFirst() const override { return false; }

private:
    std::unique_ptr<AciShuntSettings> m_pSettings;
    std::unique_ptr<DevorizeRanges> m_pFrequencyRanges;
    std::unique_ptr<DevorizeRanges> m_pPeriodRanges;
    std::unique_ptr<DevorizeRanges> m_pCrestFactorRanges;
    std::unique_ptr<DevorizeRanges> m_pPowerUncertaintyRanges;
    // The peak readings on a copy of the displayed-current ranges, so that
    // they never disturb the primary display.
    std::unique_ptr<DevorizeRanges> m_pPeakRanges;
    OwnedView<AciShuntSettingsAdapter> m_pSettingsAdapter;
    OwnedView<ShuntAcDcDifferenceAdapter> m_pAcDcDifferenceAdapter;
    OwnedView<EditAcDcDifferenceAdapter> m_pEditAcDcDifferenceAdapter;
    OwnedView<InsertAcDcDifferencesAdapter> m_pInsertAcDcDifferencesAdapter;
};

} // namespace Kestrune
