#pragma once

#include "MResult.h"
#include "language/InternationalString.h"
#include "OwnedView.h"
#include "primary/Settings.h"

#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace Kestrune {

class DoubleValidatorWithPrompt;

// The integration time (aperture) of a function: automatic, automatic fast
// (both taken from the function's table by resolution) or manual, in seconds
// and in power-line cycles. The line frequency is shared by all functions.
class AcquisitionSettings : public Settings
{
    Q_OBJECT
public:
    enum APERTURE_MODE : uint8_t {
        AUTO = 0,
        AUTO_FAST = 1,
        MANUAL = 2,
    };
    Q_ENUM(APERTURE_MODE)

    // Seconds; ONE_POWER_LINE_CYCLE stands for one cycle at the present line frequency.
    struct AUTO_APERTURE_TIMES
    {
        double autoFastTime;
        double autoTime;
    };

    struct APERTURE_SETTINGS
    {
        APERTURE_SETTINGS() = default;
        APERTURE_SETTINGS(double minimum, double maximum, double defaultTime, std::vector<AUTO_APERTURE_TIMES> times);

        double minimumApertureTime = 0.0;
        double maximumApertureTime = 10.0;
        double defaultApertureTime = 1.0;
        // Indexed by the owner's resolution index.
        std::vector<AUTO_APERTURE_TIMES> autoApertureTimes;
    };

    static constexpr double ONE_POWER_LINE_CYCLE = 0.0;

    explicit AcquisitionSettings(PrimaryOperation* pOwner);
    AcquisitionSettings(PrimaryOperation* pOwner, APERTURE_SETTINGS const& settings);
    ~AcquisitionSettings() override;
    static AcquisitionSettings* acquisitionSettingsFactory(PrimaryOperation* pOwner, APERTURE_SETTINGS const& settings);

    void setPowerCycleDefaults() override;
    void updateUserInterface() override;
    void updateHardware() override;
    void updateHardware(uint8_t resolutionIndex);

    APERTURE_MODE apertureMode() const { return m_mode; }
    int apertureModeAsIndex() const { return m_mode; }
    bool isAuto() const { return m_mode == AUTO; }
    bool isAutoFast() const { return m_mode == AUTO_FAST; }
    bool isManual() const { return m_mode == MANUAL; }
    double apertureTime() const { return m_apertureTime; }
    double minimumApertureTime() const { return m_settings.minimumApertureTime; }
    double maximumApertureTime() const { return m_settings.maximumApertureTime; }
    double defaultApertureTime() const { return m_settings.defaultApertureTime; }
    double nplc() const;
    double minimumNplc() const;
    double maximumNplc() const;
    double defaultNplc() const;

    static double lineFrequency() { return m_lineFrequency; }
    static bool islineFrequency50Hz();
    static MRESULT setLineFrequencyTo50Hz();
    static MRESULT setLineFrequencyTo60Hz();

    // Throw std::out_of_range for an index beyond the function's table.
    double autoApertureTime(uint8_t resolutionIndex) const;
    double autoFastApertureTime(uint8_t resolutionIndex) const;

    static double toPlc(double seconds, double hz) { return seconds * hz; }
    double toApertureTime(double nplc) const;

    MRESULT setAutoIntegrationTime(uint8_t resolutionIndex);
    MRESULT setAutoFastIntegrationTime(uint8_t resolutionIndex);
    MRESULT setManualIntegrationTime();
    MRESULT setApertureMode(APERTURE_MODE mode, uint8_t resolutionIndex);
    MRESULT refreshAllAutoAcquisitionTimes(uint8_t resolutionIndex);
    MRESULT refreshAutoIntegrationTime(uint8_t resolutionIndex);
    MRESULT refreshAutoFastIntegrationTime(uint8_t resolutionIndex);

    MRESULT setNplc(double nplc);
    MRESULT setApertureTime(double apertureTime);
    MRESULT setDefaultNplc() { return setNplc(defaultNplc()); }
    MRESULT setMinimumNplc() { return setNplc(minimumNplc()); }
    MRESULT setMaximumNplc() { return setNplc(maximumNplc()); }
    MRESULT setDefaultApertureTime() { return setApertureTime(defaultApertureTime()); }
    MRESULT setMinimumApertureTime() { return setApertureTime(minimumApertureTime()); }
    MRESULT setMaximumApertureTime() { return setApertureTime(maximumApertureTime()); }

    void recalculate();
    QString apertureAsFormattedString() const;
    QString nplcAsFormattedString() const;

    static INTERNATIONAL_STRING convertToStringEnum(APERTURE_MODE mode);

    // For the aperture popup's editors, with the limits in force now (those in
    // NPLC follow the line frequency). Each call replaces and deletes the
    // validator of the call before. Made with the views (EntryValidators.cpp).
    DoubleValidatorWithPrompt* validatorForNplc();
    DoubleValidatorWithPrompt* validatorForAperture();

signals:
    void apertureChanged(double apertureTime);
    void apertureAnnunciatorChanged();
    void apertureTextChanged(QString apertureText);
    void nplcTextChanged(QString nplcText);

private:
    bool isOwnerActive() const;
    double resolved(double tableTime) const;
    MRESULT refreshAutomaticTime(double apertureTime);
    MRESULT setManualTime(bool isUnchanged, bool isWithinLimits, double apertureTime, double nplc);
    MRESULT sendApertureTime();
    void emitTexts();
    double adjustApertureTimeToResolution(double apertureTime) const;

    APERTURE_MODE m_mode = AUTO;
    double m_apertureTime = 1.0;
    // The NPLC as entered or last recalculated; nplc() follows the line frequency at once.
    double m_nplc = 0.0;
    APERTURE_SETTINGS m_settings;
    OwnedView<DoubleValidatorWithPrompt> m_pNplcValidator;
    OwnedView<DoubleValidatorWithPrompt> m_pApertureValidator;

    inline static double m_lineFrequency = 60.0;
};

} // namespace Kestrune
