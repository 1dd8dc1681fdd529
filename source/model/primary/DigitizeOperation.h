#pragma once

#include "KeyIndexes.h"
#include "OwnedView.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/PrimaryOperation.h"

#include <QTimer>

#include <atomic>
#include <memory>

namespace Kestrune {

class DigitizeAdapter;

// Digitizing: the inguard samples voltage or current at a fixed aperture and
// the samples collect in the measurement queue for the waveform and for
// remote transfer. The operation chooses the input with its coupling and
// impedance, the low-pass filter and the aperture, and follows an
// acquisition from the inguard's start message until the queue holds the
// expected number of samples. It shows no reading of its own.
class DigitizeOperation : public PrimaryOperation
{
    Q_OBJECT
public:
    enum DIGITIZING_INPUT : uint8_t {
        VOLTS_INPUT = 0,
        AMPS_INPUT = 1,
    };
    Q_ENUM(DIGITIZING_INPUT)

    enum LOW_PASS_FILTER : uint8_t {
        FILTER_OFF = 0,
        FILTER_100_KHZ = 1,
        FILTER_3_MHZ = 2,
    };
    Q_ENUM(LOW_PASS_FILTER)

    // The current input's impedance is always automatic.
    enum DIGITIZE_AMPS_Z_AND_COUPLING : uint8_t {
        AMPS_AC_AUTO = 0,
        AMPS_DC_AUTO = 1,
    };
    Q_ENUM(DIGITIZE_AMPS_Z_AND_COUPLING)

    static const AcquisitionSettings::APERTURE_SETTINGS APERTURE_DEFAULTS;
    static constexpr int PROGRESS_POLL_MS = 500;
    static constexpr MRESULT MR_OPERATION_UNAVAILABLE = -31746;

    using OperationBase::convertToStringEnum;

    DigitizeOperation();
    ~DigitizeOperation() override;

    static DigitizeOperation* instance();

    void initialize() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    MRESULT reconfigure(double range, double resolution) override;
    QString remoteFunctionName() const override;
    void setDisabled() override;
    uint8_t terminalsToIlluminate(InputsOperation const* pInputs) const override;
    FormattedReading* primaryReading() const override { return nullptr; }
    DevorizeRanges* rangingTables() const override;
    void resetRangingDefaults(bool enableAutoRanging) override;
    // Digitize ranges are acknowledged per input: digitizeRangeChangeAcknowledged.
    void inguardRangeChangeAcknowledged(InGuardMessage::HARDWARE_RANGE_STATUS const& status) override;
    uint8_t resolutionAsIndex() const override;
    void refreshLanguageDependentText() override;
    QList<INTERNATIONAL_STRING> const& rangeLabelsList() const override;
    void updateRangeLists(DevorizeRanges* pRanges) override;
    void updateInGuardHardware() override;
    void updateUserInterface() override;
    void updateTerminals(InputsOperation::INPUT_TYPE type) override;

    DIGITIZING_INPUT inputRangingType() const { return m_input; }
    bool isInputSignalVoltage() const { return m_input == VOLTS_INPUT; }
    DevorizeRanges* voltageRangingTables() const { return m_pVoltageRanges.get(); }
    DevorizeRanges* currentRangingTables() const;
    bool isActiveRange(DevorizeRanges const* pRanges) const;
    QList<INTERNATIONAL_STRING> const& rangeLabelsListFromInputSource(DIGITIZING_INPUT input, bool isRear) const;

    MRESULT setInputSignal(bool isVoltage);
    MRESULT setInputToVoltage() { return setInputSignal(true); }
    MRESULT setInputToAmperes() { return setInputSignal(false); }

    LOW_PASS_FILTER lowPassFilter() const { return m_lowPassFilter; }
    MRESULT setLowPassFilter(LOW_PASS_FILTER filter);

    IMPEDANCE_AND_COUPLING couplingZinVolts() const { return m_voltageCoupling; }
    MRESULT setCouplingZinVolts(IMPEDANCE_AND_COUPLING choice);
    DIGITIZE_AMPS_Z_AND_COUPLING couplingZinAmps() const { return m_currentCoupling; }
    MRESULT setCouplingZinAmps(DIGITIZE_AMPS_Z_AND_COUPLING choice);
    static QList<INTERNATIONAL_STRING> const& voltageZandCouplingAsList();
    static QList<INTERNATIONAL_STRING> const& currentZandCouplingAsList();
    int voltageZandCouplingAsIndex() const { return m_voltageCoupling; }
    int currentZandCouplingAsIndex() const { return m_currentCoupling; }
    // What the inguard is sent for each input; a voltage choice without a
    // pair leaves both arguments as they were.
    void inputZAndCouplingForVoltage(InputImpedanceSettings::INPUT_Z& inputZ, COUPLING& coupling) const;
    void inputZAndCouplingForCurrent(InputImpedanceSettings::INPUT_Z& inputZ, COUPLING& coupling) const;

    static INTERNATIONAL_STRING convertToStringEnum(DIGITIZING_INPUT input);
    static INTERNATIONAL_STRING convertToStringEnum(LOW_PASS_FILTER filter);
    static INTERNATIONAL_STRING convertToStringEnum(DIGITIZE_AMPS_Z_AND_COUPLING choice);

    // The inguard confirmed a range of one input.
    void digitizeRangeChangeAcknowledged(DIGITIZING_INPUT input, InGuardMessage::HARDWARE_RANGE_STATUS const& status);

    // Safe from any thread: the I/O side asks it when the run/stop key is pressed.
    bool dataAcquisitionInProgress() const { return m_isAcquiring.load(); }
    unsigned sampleCount() const;
    bool isDigitizeDataAvailable() const;

    // The Measure Setup list, created on first use and owned.
    DigitizeAdapter* digitizeMeasureModel();

public slots:
    void onToggleRangeType(Kestrune::KeyIndexes const& keys);
    void onInputCouplingZinChanged(int index);
    void onUpdateProgress();
    void onHardButtonRunStopEvent();
    void onDigitizeStartAcquisition();
    void onDigitizeCaptureProgress(uchar progress);

signals:
    void digitizeInputRoutingChanged(Kestrune::DigitizeOperation::DIGITIZING_INPUT inputRangeType);
    void digitizeInputRangeTypeChanged(Kestrune::DigitizeOperation::DIGITIZING_INPUT inputRangeType,
        bool isRearInputSelected);
    void lowPassFilterChanged(Kestrune::DigitizeOperation::LOW_PASS_FILTER lowPassFilter);
    void apertureTimeAsString(QString apertureTime);
    void captureProgressBarChanged(int progress);
    void transferProgressBarChanged(int progress);
    void rangeTypeSettingChanged(INTERNATIONAL_STRING textId);
    void inputCouplingZinIndexChanged(int8_t index);
    void inputCouplingZinAsString(QString couplingZin);
    void inputImpedanceAndCouplingChanged(Kestrune::InputImpedanceSettings::INPUT_Z inputZ,
        Kestrune::OperationBase::COUPLING coupling);
    void couplingListTypeChanged(QList<INTERNATIONAL_STRING> const& list, int index);

private:
    // The pair of the present input; automatic DC for a voltage choice without one.
    void emitInputZAndCoupling();
    // Sends the coupling when that input is the one programmed; false when it was only stored.
    bool sendCouplingIfInUse(DIGITIZING_INPUT input);
    int couplingIndex() const;
    INTERNATIONAL_STRING couplingText() const;
    void updateCouplingAndImpedanceLabels();
    // True when the queue holds every expected sample.
    bool pollTransfer();
    void startAcquisition();
    void stopAcquisition();
    void resetProgressBars();

    std::unique_ptr<DevorizeRanges> m_pVoltageRanges;
    std::unique_ptr<DevorizeRanges> m_pCurrentRanges;
    OwnedView<DigitizeAdapter> m_pMeasureModel;
    DIGITIZING_INPUT m_input = VOLTS_INPUT;
    LOW_PASS_FILTER m_lowPassFilter = FILTER_3_MHZ;
    IMPEDANCE_AND_COUPLING m_voltageCoupling = DC_AUTO_IMPEDANCE;
    DIGITIZE_AMPS_Z_AND_COUPLING m_currentCoupling = AMPS_DC_AUTO;
    unsigned m_samplesQueued = 0;
    int m_captureProgress = 0;
    int m_transferProgress = 0;
    // An acquisition is in progress exactly while the timer runs; the flag
    // mirrors it for the I/O thread.
    QTimer m_progressTimer;
    std::atomic<bool> m_isAcquiring{false};
    bool m_is6170A = false;
};

} // namespace Kestrune
