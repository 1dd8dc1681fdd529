#pragma once

#include "OwnedView.h"
#include "primary/AcSettings.h"
#include "primary/PrimaryOperation.h"
#include "setup/ShuntData.h"

#include <memory>

namespace Kestrune {

class ManageShuntsAdapter;
class SelectShuntAdapter;
class ShuntPropertyList;

// Base of the two functions that measure a current through an external
// shunt: the inguard measures the voltage across the shunt on the voltage
// ranges, and the current computed from the selected shunt is shown on the
// displayed-current ranges, whose row follows the shunt's maximum current.
class ShuntOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    enum SHUNT_CORRECTIONS : uint8_t {
        CORRECTIONS_ON = 0,
        CORRECTIONS_OFF = 1,
    };
    Q_ENUM(SHUNT_CORRECTIONS)

    ~ShuntOperation() override;

    static INTERNATIONAL_STRING convertToStringEnum(SHUNT_CORRECTIONS corrections);

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    void setEnabled() override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    FormattedReading* secondaryReading() const override { return m_pSecondaryReading.get(); }
    DevorizeRanges* rangingTables() const override { return m_pVoltageRanges.get(); }
    void resetRangingDefaults(bool enableAutoRanging) override;
    void refreshLanguageDependentText() override;
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    void refreshResolutionParameters() override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void updateMeasurementRanges(DevorizeRanges* pRanges) override;
    void updateRangeLists(DevorizeRanges* pRanges) override;

    MRESULT setCorrections(SHUNT_CORRECTIONS corrections);
    SHUNT_CORRECTIONS corrections() const { return m_corrections; }
    bool isCorrecting() const { return m_corrections == CORRECTIONS_ON; }
    bool isOnlyImmediateShunt() const;
    DevorizeRanges* primaryDisplayRanges() const { return m_pDisplayRanges.get(); }
    // The displayed-current row that holds the selected shunt's maximum current.
    void setShuntDisplayRange();
    MRESULT configureRange(double range);
    MRESULT configureResolution(double resolution);
    MRESULT configureRangeAndResolution(double range, double resolution);

public slots:
    void onShuntDataChanged();
    void onResolutionMenuItemSelected(int index) override;
    virtual SelectShuntAdapter* selectShuntDataSettings();
    virtual ManageShuntsAdapter* editShuntSettings();
    virtual void onSecondaryReadingTypeChanged(Kestrune::AcSettings::SECONDARY_TYPE type) = 0;
    virtual void updateSecondaryType(Kestrune::AcSettings::SECONDARY_TYPE type) = 0;
    virtual void updateSecondaryType() = 0;
    virtual MRESULT setPrimaryRangeResolution(double resolution);
    virtual void setSecondaryResolution() = 0;

signals:
    void shuntDataChanged(Kestrune::ShuntData const& shuntData);
    void secondaryReadingVisible(bool isVisible);
    void secondReadingIndexChanged(int8_t index);
    void correctionsTypeChanged(Kestrune::ShuntOperation::SHUNT_CORRECTIONS corrections);
    void shuntCorrectionsChanged(bool isCorrectionsEnabled);

protected:
    ShuntOperation(FunctionManager::FUNCTION function, DevorizeRanges* pDisplayRanges, DevorizeRanges* pVoltageRanges);
    ShuntOperation(FunctionManager::FUNCTION function, DevorizeRanges* pDisplayRanges, DevorizeRanges* pVoltageRanges,
        AcquisitionSettings::APERTURE_SETTINGS const& aperture);

    // Shows the secondary reading over the given set: a set of its own is
    // reset, a set the function shares keeps its state.
    void showSecondaryOver(DevorizeRanges* pRanges, bool isOwnSet);
    // The voltage range holding range; -31762 above the largest.
    MRESULT selectVoltageRange(double range);
    virtual bool isSecondaryReadingShown() const = 0;
    virtual bool isSecondaryRedisplayedFirst() const = 0;

    ShuntPropertyList* m_pShuntList;
    std::unique_ptr<DevorizeRanges> m_pDisplayRanges;
    std::unique_ptr<DevorizeRanges> m_pVoltageRanges;

private:
    // The largest current the voltage range lets through the selected shunt:
    // its readings reach that far beyond the shunt's own row, and the remote
    // side's binary items go over the row that holds it.
    double largestCurrent() const;
    void handShuntRangesToIoManager();

    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    std::unique_ptr<FormattedReading> m_pSecondaryReading;
    OwnedView<SelectShuntAdapter> m_pSelectShuntAdapter;
    OwnedView<ManageShuntsAdapter> m_pManageShuntsAdapter;
    SHUNT_CORRECTIONS m_corrections = CORRECTIONS_ON;
};

} // namespace Kestrune
