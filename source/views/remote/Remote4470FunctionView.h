#pragma once

#include "CommandAction.h"
#include "OperationBase.h"
#include "RemoteHelpers.h"
#include "primary/OhmsSenseGroup.h"

#include <cstdint>
#include <functional>
#include <string>

namespace Kestrune {

class FunctionManager;
class IoManager;
class RemoteFunctionView;
class RemoteManager;
class RemoteMeasurement;
class RemoteTriggerView;

// The state only the 4470A emulation needs (the ohms presets an ohms
// command's options leave for its selection, the trigger model, the
// block-average mode) and the model calls its commands make. Every model
// call is an action run on the GUI thread and awaited: the operations run on
// the parser thread and block until the model has answered. Setters answer
// the model's code (negative on a refusal), queries the text sent.
class Remote4470FunctionView
{
public:
    Remote4470FunctionView(RemoteManager* pManager, RemoteFunctionView& functionView, RemoteTriggerView& triggerView,
                           RemoteMeasurement& measurement);
    virtual ~Remote4470FunctionView();

    void initialize();
    // The native reset, then this view's own.
    short remoteReset();
    void resetAll();

    // Ohms presets; -1 (or -1.0) is "not given".
    void clearPresetOhmsParameters();
    void clearPresetTrueOhmsParameters();
    void clearPresetHivOhmsParameters();
    void presetOhmsParameterAutoRange(int8_t on);
    void presetOhmsParameterRange(double range);
    void presetOhmsParameterResolution(int8_t index);
    void presetOhmsParameterLowCurrent(int8_t on);
    void presetNormalOhmsParameterTwoWireSense();
    void presetNormalOhmsParameterFourWireSense();
    void presetHivOhmsParameterTwoWireSense();
    void presetHivOhmsParameterFourWireSense();

    short setActiveFunction(REMOTE_FUNCTION function);
    short setOhmsFunction(REMOTE_FUNCTION function, OhmsSenseGroup::OHMS_MODE mode);
    // The native 2-wire or 4-wire function an emulated ohms or PRT code's
    // settings belong to; other codes unchanged.
    REMOTE_FUNCTION convertEmulatedFunctionToNative(REMOTE_FUNCTION function) const;

    short setResolutionAsDigits(REMOTE_FUNCTION function, unsigned char index);
    short setApertureAutoFastMode(REMOTE_FUNCTION function);
    short setApertureAutoMode(REMOTE_FUNCTION function);
    short setAutoRangingInguard(bool on, REMOTE_FUNCTION function);
    short setRange(REMOTE_FUNCTION function, double value);

    // AC settings of the code's operation.
    short setAcRmsFilter(REMOTE_FUNCTION function, unsigned char index);
    short setSecondaryReadingToFrequency(REMOTE_FUNCTION function);
    // The 4470A's narrow and wide choices both keep the wideband setting.
    short setNarrowBandwidth(REMOTE_FUNCTION function);
    short setWideBandwidth(REMOTE_FUNCTION function);
    short setAcGateTime(unsigned char index, REMOTE_FUNCTION function);
    // AC current, then AC voltage: the voltage's result.
    short setAcGateTime(unsigned char index);
    short setAcVoltageDcCouplingAndImpedance();
    short setAcVoltageAcCouplingAndImpedance();
    short setOhmsLowCurrentState(bool fourWire, bool on);
    short setPrtTemperatureFormat(unsigned char index);
    short setPrtProbe(unsigned char index);

    // Limits.
    short enableLimits(bool on);
    short setHighLimit(double value);
    short setLowLimit(double value);
    std::string highLimitAsString() const;
    std::string lowLimitAsString() const;

    // Math.
    short setMathMultiplicationStatus(bool on);
    short setMathSubtractionStatus(bool on);
    short setMathDivisionStatus(bool on);
    short setMathDbUnitStatus(bool on);
    short setMathMultiConstLastReading(double value);
    short setMathSubConstLastReading(double value);
    short setMathDivConstLastReading(double value);
    std::string mathMultConstAsString() const;
    std::string mathSubConstAsString() const;
    std::string mathDivConstAsString() const;
    short setMathDbReference(unsigned char index);
    std::string mathDbReferenceAsString() const;
    // In block-average mode the trigger count follows the block count, so
    // that one reading is one block average.
    short setMathBlockCount(unsigned count);
    unsigned mathBlockAverage() const;
    short setMathAveragingState(bool on);
    short setMathRollingAverage(int count);
    short setMathBlockAverage();
    bool isBlockAverageMode() const { return m_blockAverageMode; }

    // Statistics: 0 maximum, 1 minimum, other the span.
    void clearStatistics(unsigned char index);
    std::string statisticsMaxAsString() const;
    std::string statisticsMinAsString() const;
    std::string statisticsPkPkAsString() const;
    // The peak-to-peak text of a maximum and minimum.
    static std::string peakToPeakAsString(double maximum, double minimum);

    // Triggering.
    short setTriggerSource(unsigned char index);
    unsigned triggerModel() const { return m_triggerModel; }
    // The internal trigger (model 1) takes readings without a trigger event.
    bool isInternallyTriggered() const { return m_triggerModel == 1; }
    short setTriggerDelay(double seconds);
    short setDefaultTriggerDelay();

    short zero(unsigned char mode);
    short spotFrequencyAsString(std::string& text);

    // Reading blocks.
    short setBlock(unsigned count);
    void resetBlock();
    unsigned blockCount() const;
    // Sends entries first..last (from 1) of the block, or nothing (-31762).
    short fetchBlockMeasurements(unsigned first, unsigned last);

    // Send the reading text themselves.
    short fetchMeasurement();
    short fetchSecondaryMeasurement();
    short fetchGroupExecutedTriggerMeasurement();
    // *TRG, or the bus's trigger: under the external trigger it takes the
    // reading the next reading query answers; the internal trigger takes
    // readings by itself and leaves it nothing to trigger.
    short executeGroupTrigger();

    // The certified adjustment date plus one year (today's without one), as
    // dd/MM/yyyy.
    std::string certifiedAdjustmentDate() const;
    // The due date of a certified date text.
    static std::string dueDateOf(std::string const& certifiedDate);
    std::string identity() const;

    unsigned resolutionDigits() const { return m_resolutionDigits; }

private:
    short set(std::function<short()> setter);

    RemoteManager* m_pManager;
    FunctionManager* m_pFunctionManager = nullptr;
    IoManager* m_pIoManager = nullptr;
    RemoteFunctionView& m_functionView;
    RemoteTriggerView& m_triggerView;
    RemoteMeasurement& m_measurement;
    OperationBase::TERMINAL_SENSING m_presetSense = OperationBase::TWO_WIRE;
    double m_presetRange = -1.0;
    int8_t m_presetResolution = -1;
    int8_t m_presetAutoRange = -1;
    int8_t m_presetLowCurrent = -1;
    uint32_t m_triggerModel = 1;
    uint32_t m_resolutionDigits = 7;
    OperationBase::TERMINAL_SENSING m_normalOhmsSense = OperationBase::TWO_WIRE;
    OperationBase::TERMINAL_SENSING m_hivOhmsSense = OperationBase::TWO_WIRE;
    bool m_blockAverageMode = false;
};

} // namespace Kestrune
