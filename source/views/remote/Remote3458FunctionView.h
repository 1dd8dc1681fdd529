#pragma once

#include "RemoteHelpers.h"

#include <QObject>

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace Kestrune {

class FunctionManager;
class RemoteManager;
class TriggerSettings;

// The state of the 3458A emulation the instrument does not keep itself (the
// 3458A function name, frequency source, offset compensation, event and
// output indexes, query and data formats, math operations, END setting), and
// the 3458A requests turned into changes of the measurement model. Used on
// the parser thread only: every model change travels as an action to the GUI
// thread and the caller sleeps until it has run.
//
// Setters answer the action's result (0 or more, or a negative code).
// Indexes arriving here are already bounded by the handlers.
class Remote3458FunctionView : public QObject
{
    Q_OBJECT
public:
    // What FUNC? reports; the FUNC? number is the value.
    enum REMOTE_FUNCTION_LIST : uint8_t {
        FN_OFF = 0,
        FN_DCV = 1,
        FN_ACV = 2,
        FN_ACDCV = 3,
        FN_OHM = 4,
        FN_OHMF = 5,
        FN_DCI = 6,
        FN_ACI = 7,
        FN_ACDCI = 8,
        FN_FREQ = 9,
        FN_PER = 10,
        FN_DSAC = 11,
        FN_DSDC = 12,
        FN_SSAC = 13,
        FN_SSDC = 14,
    };
    enum QUERY_FORMAT : uint8_t { QUERY_NUM = 0, QUERY_NORM = 1, QUERY_ALPHA = 2 };
    // The END settings.
    enum MESSAGE_END : uint8_t { END_OFF = 0, END_ON = 1, END_ALWAYS = 2 };

    explicit Remote3458FunctionView(RemoteManager* pManager);
    ~Remote3458FunctionView() override;

    void initialize();
    short remoteReset();
    // The model was reset (RESET, or a change between remote and local under
    // this command set): it measures a function of its own, every trigger
    // layer is on its automatic source again, and no math operation is in
    // force.
    void onModelReset();

    // Function, range and resolution.
    short setActiveFunction(REMOTE_FUNCTION function);
    // The function in force and its FUNC? name: those last chosen here, or
    // those of a function chosen since by other means (a preset, a reset,
    // the front panel, another language).
    REMOTE_FUNCTION activeFunction();
    void setRemoteFunctionName(REMOTE_FUNCTION_LIST name) { m_functionName = name; }
    REMOTE_FUNCTION_LIST remoteFunctionName();
    static unsigned mapFuncEnumToQueryValue(REMOTE_FUNCTION_LIST name) { return name; }
    short setRange(REMOTE_FUNCTION function, double range);
    short setFourWireOhmsMode();
    double currentRange();
    short setResolutionAsFactor(REMOTE_FUNCTION function, double percent);
    // A step in the function's unit; for frequency and period the gate time.
    short setResolution(double value);
    short setResolutionAsDigits(uint8_t digits);
    unsigned resolutionAsDigits() const;
    short setNplc(double cycles);
    double nplc() const;
    short set3458ApertureValue(double seconds);
    short set3458DefaultAperture();
    double apertureValue() const;

    // Counter, AC and input.
    double counterRange() const;
    short setCounterRange(double range);
    short setCounterGateTimer(double resolution);
    short setCounterInputPath();
    short setCounterCoupling();
    short setFrequencySource(uint8_t source);
    REMOTE_FUNCTION_LIST frequencySource() const { return m_frequencySource; }
    unsigned frequencySourceNumericIndex() const;
    short setAcvCoupling(uint8_t index);
    short set3458AcBandwidth(double high);
    short set3458DefaultACBandwidth();
    bool isBandwidthWide() const;
    short setFixedInputImpedance(uint8_t index);
    bool inputImpedance() const;
    short setOffsetCompensation(bool on);
    bool isOffsetCompensation() const { return m_offsetCompensation; }
    short setInputTerminals(uint8_t index);
    bool isTerminalScan() const;
    short isTerminalSetTo(uint8_t index) const;
    unsigned inputTerminalAsIndex() const;
    short setLineFrequency(double hertz);
    short setLineFrequencyAuto();
    short setVDigitizeAcCoupled();
    short setVDigitizeDcCoupled();

    // Trigger and output.
    short setTriggerEventSource(uint8_t index);
    unsigned triggerEventAsIndex() const { return m_triggerEventIndex; }
    std::string triggerEventAsString() const;
    short setTriggerArmEventSource(uint8_t index, unsigned count, bool single);
    unsigned triggerArmEventAsIndex() const { return m_armEventIndex; }
    std::string triggerArmEventAsString() const;
    short setSampleEventSource(uint8_t index);
    std::string sampleEventSourceAsString() const;
    unsigned triggerSourceAsQueryIndex() const { return m_sampleEventIndex + 1u; }
    short set3458EventSource(uint8_t layer, uint8_t source);
    short setTriggerDelay(double seconds);
    short setTriggerArmDelay(double seconds);
    short setTriggerSampleDelay(double seconds);
    double triggerDelay() const;
    short setSampleTriggerTimer(double seconds);
    double sampleTriggerTimerInterval() const;
    unsigned triggerCount() const;
    // A layer of the trigger model holds: no reading comes until an event
    // is given to it.
    bool isTriggerHeld() const;
    short setTriggerHoldOffValue(double seconds);
    short setSweepTriggerParameters(double interval, unsigned count);
    short setExternalEdge();
    short setLevelFilter(uint8_t index);
    bool levelFilter() const;
    double signalLevel() const;
    unsigned couplingIndex() const;
    short setDigitizeTriggerArmEventSource();
    short setDigitizeTriggerEventSource();
    short setDigitizeSampleEventSource();
    short setTriggerOutput(uint8_t index);
    unsigned triggerOutput() const { return m_externalOutputIndex; }
    short setPolarity(uint8_t index);
    unsigned polarityIndex() const;
    short setMessageEndType(uint8_t type);
    unsigned messageEndTypeAsIndex() const { return m_messageEndType; }

    // Formats, math and what the instrument cannot do.
    void set3458QueryFormat(uint8_t format) { setQueryFormat(QUERY_FORMAT(format)); }
    void setQueryFormat(QUERY_FORMAT format) { m_queryFormat = format; }
    QUERY_FORMAT queryFormat() const { return m_queryFormat; }
    unsigned queryFormatAsIndex() const { return m_queryFormat; }
    std::string queryFormatAsString() const;
    // The format readings are sent in, whoever set it (OFORMAT, a preset,
    // a reset, another language).
    short setDataFormat(uint8_t index);
    unsigned dataFormatAsNumericIndex() const;
    std::string dataFormatAsString() const;
    short setMathFirstOperation(uint8_t operation, double value);
    short setMathSecondOperation(uint8_t operation, double value);
    std::string mathOperationAAsString() const;
    std::string mathOperationBAsString() const;
    unsigned mathOperationAAsQueryIndex() const;
    unsigned mathOperationBAsQueryIndex() const;
    short storeMathParameters(uint8_t reg, double value);
    std::string statisticsMeanAsString() const;
    std::string statsNumberSamplesAsString() const;
    std::string statsStdDeviationAsString() const;
    short readingMemoryState(uint8_t mode) const;
    short performCalibration() const;
    short callSubprogram(std::string const& name) const;
    short calibrationString(std::string const& text) const;
    short compressSubprogram(std::string const& name) const;
    short continueSubprogram(std::string const& name) const;
    short diagnostics() const;
    short memoryMath(uint8_t operation) const;
    short recallMath() const;

private:
    short set(std::function<short()> setter) const;
    short setOnLayer(int layer, std::function<short(TriggerSettings*)> setter) const;
    template <typename T>
    T query(std::function<T()> getter, T fallback = T()) const;
    double layerValue(int layer, double (*getter)(TriggerSettings const*)) const;
    bool isCounterActive() const;
    bool isVoltageSource() const;
    std::string statisticAsString(double value) const;
    uint8_t dataFormatIndex() const;
    void followFunctionInForce() const;
    // The function the settings of the active function go to.
    REMOTE_FUNCTION functionInForce() const;

    RemoteManager* m_pManager;
    FunctionManager* m_pFunctionManager = nullptr;
    mutable std::mutex m_viewMutex;
    // The function chosen here, or the one the model was found measuring
    // since: a query of the model may bring them up to date.
    mutable REMOTE_FUNCTION m_activeFunction = REMOTE_FN_DCV;
    REMOTE_FUNCTION_LIST m_frequencySource = FN_ACV;
    bool m_offsetCompensation = false;
    mutable REMOTE_FUNCTION_LIST m_functionName = FN_DCV;
    // Set by a reset from either thread: the model measures a function of
    // its own choosing, which the next setting or query follows.
    mutable std::atomic<bool> m_isFunctionToFollow{false};
    // Set by the parser thread once the model has the event (a reset the
    // action waited for comes first), also set back from the remote manager's.
    std::atomic<uint8_t> m_armEventIndex{1};
    std::atomic<uint8_t> m_triggerEventIndex{1};
    std::atomic<uint8_t> m_sampleEventIndex{1};
    uint8_t m_externalOutputIndex = 1;
    QUERY_FORMAT m_queryFormat = QUERY_NORM;
    // Set by MATH on the parser thread, put back to OFF with the reset from
    // either thread.
    std::atomic<uint8_t> m_mathOperationA{0};
    std::atomic<uint8_t> m_mathOperationB{0};
    uint8_t m_messageEndType = END_OFF;
};

} // namespace Kestrune
