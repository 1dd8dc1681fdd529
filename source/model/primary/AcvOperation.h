#pragma once

#include "OwnedView.h"
#include "primary/AcOperation.h"
#include "primary/InputImpedanceSettings.h"

#include <memory>
#include <utility>

namespace Kestrune {

class ModelAdapterBase;

// AC volts: the AC settings with the input impedance, which the settings list
// offers together with the signal coupling as one choice.
class AcvOperation : public AcOperation
{
    Q_OBJECT
public:
    AcvOperation();
    ~AcvOperation() override;

    static AcvOperation* instance();

    void setPowerCycleDefaults(bool enableAutoRanging) override;
    QString remoteFunctionName() const override;
    InputImpedanceSettings* impedanceSettings() const override { return m_pImpedanceSettings.get(); }
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void updateInGuardHardware() override;

    IMPEDANCE_AND_COUPLING impedanceAndCoupling() const;
    // {coupling, impedance}; {-1, -1} for a value without a row.
    static std::pair<int, int> splitImpedanceAndCoupling(IMPEDANCE_AND_COUPLING value);
    MRESULT setImpedanceAndCoupling(IMPEDANCE_AND_COUPLING value);
    static QString translateToString(IMPEDANCE_AND_COUPLING value);

public slots:
    ModelAdapterBase* settingsAdapter() override;

signals:
    void inputImpedanceAndCouplingChanged(Kestrune::InputImpedanceSettings::INPUT_Z inputZ,
        Kestrune::OperationBase::COUPLING coupling);

protected:
    void resetConfiguredSettings() override;

private:
    std::unique_ptr<InputImpedanceSettings> m_pImpedanceSettings;
    OwnedView<ModelAdapterBase> m_pSettingsAdapter;
};

} // namespace Kestrune
