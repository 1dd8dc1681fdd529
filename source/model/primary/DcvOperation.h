#pragma once

#include "primary/PrimaryOperation.h"

#include <memory>

namespace Kestrune {

// DC volts: the function the instrument returns to after a reset. Besides its
// range set, reading and aperture it owns the input impedance, and it carries
// the part of a full reset that must reach the inguard with the function.
class DcvOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    // Shared with DC current, whose aperture behaves the same.
    static const AcquisitionSettings::APERTURE_SETTINGS APERTURE_DEFAULTS;

    DcvOperation();
    ~DcvOperation() override;

    static DcvOperation* instance();

    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    FormattedReading* primaryReading() const override { return m_pPrimaryReading.get(); }
    DevorizeRanges* rangingTables() const override { return m_pRanges.get(); }
    InputImpedanceSettings* impedanceSettings() const override { return m_pImpedanceSettings.get(); }
    QList<INTERNATIONAL_STRING> const& resolutionLabelsList() const override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;

    // A completed instrument reset restores statistics, display and trigger
    // setup when DC volts is next enabled.
    void setFullResetPending() { m_isFullResetPending = true; }
    void checkAndSetResetState();

protected:
    void programFunction() override;
    void resetConfiguredSettings() override;

private:
    std::unique_ptr<DevorizeRanges> m_pRanges;
    std::unique_ptr<FormattedReading> m_pPrimaryReading;
    std::unique_ptr<InputImpedanceSettings> m_pImpedanceSettings;
    bool m_isFullResetPending = false;
};

} // namespace Kestrune
