#pragma once

#include <QDate>
#include <QTime>

#include <functional>
#include <string>

namespace Kestrune {

class RemoteManager;
class TriggerSettings;

// The remote side's window on the trigger model: the three layers, the
// settings they share, the epoch window, continuous initiation and the
// software triggers. Runs on the parser thread; every model call travels as
// an action to the GUI thread and the caller sleeps until it has run.
class RemoteTriggerView
{
public:
    // The layer a command addresses.
    enum REMOTE_TRIGGER_LAYER { TRIGGER_LAYER = 0, ARM_LAYER_1 = 1, ARM_LAYER_2 = 2 };

    explicit RemoteTriggerView(RemoteManager* pManager);
    virtual ~RemoteTriggerView();

    short reset();
    short setContinuous(bool on);
    short setEventSource(REMOTE_TRIGGER_LAYER layer, unsigned char index);
    short setMeasurementCount(REMOTE_TRIGGER_LAYER layer, unsigned count);
    short setEventCount(REMOTE_TRIGGER_LAYER layer, unsigned count);
    // Stores the manual delay value; whether the delay is automatic stays.
    short setDelay(REMOTE_TRIGGER_LAYER layer, double seconds);
    short setAutomaticDelay(REMOTE_TRIGGER_LAYER layer, bool on);
    short setTimer(REMOTE_TRIGGER_LAYER layer, double seconds);
    // The holdoff belongs to the trigger layer alone.
    short setHoldoff(double seconds);
    short setAutoHoldoffEnabled(bool on);
    short setLevel(int level);
    short setCoupling(unsigned char index);
    short setInternalSlope(unsigned char index);
    short setFilterState(bool on);
    // The edge alone keeps the present signal type (TTL or bipolar).
    short setExternalEdge(unsigned char edge);
    short setExternalEdge(unsigned char edge, unsigned char signal);
    short setEpochStart(QDate const& date, QTime const& time);
    short setEpochStop(QDate const& date, QTime const& time);
    // 0, or MR_TRIGGER_IGNORED when the measuring side refuses the trigger.
    short softTriggerImmediate(REMOTE_TRIGGER_LAYER layer);
    short softTriggerSignal(REMOTE_TRIGGER_LAYER layer);

    std::string eventSourceAsString(REMOTE_TRIGGER_LAYER layer) const;
    unsigned measurementCount(REMOTE_TRIGGER_LAYER layer) const;
    unsigned eventCount(REMOTE_TRIGGER_LAYER layer) const;
    // The stored manual delay value, also while the delay is automatic.
    std::string delayAsString(REMOTE_TRIGGER_LAYER layer) const;
    bool isDelayAutomatic(REMOTE_TRIGGER_LAYER layer) const;
    std::string timerAsString(REMOTE_TRIGGER_LAYER layer) const;
    std::string holdoffAsString() const;
    bool isAutoHoldoffEnabled() const;
    std::string levelAsString() const;
    std::string couplingAsString() const;
    std::string internalSlopeAsString() const;
    unsigned char internalSlopeAsIndex() const;
    bool isFilterEnabled() const;
    std::string externalEdgeAsString() const;
    bool isContinuous() const;
    // The triggers that only a command gives which a run of readings takes:
    // bus triggers (*TRG, or a group execute trigger, which reaches the
    // parser as one) and a held layer's immediate triggers. A layer takes its
    // event count on each of its passes, and passes its count of times on
    // each pass of the layer around it.
    unsigned long long commandTriggersPerRun() const;
    // "yyyy,MM,dd,hh,mm,ss", or "NONE" while no epoch is set.
    std::string epochStartAsString() const;
    std::string epochStopAsString() const;

    // The layer from a header's numeric suffixes: the first one, 0 to 2.
    // Anything else is a suffix error and leaves the layer as it is.
    static short suffixToLayer(REMOTE_TRIGGER_LAYER& layer, const unsigned int* suffixes, unsigned char count);
    // The same test for the settings all layers share.
    static short validateSuffix(const unsigned int* suffixes, unsigned char count);

private:
    short send(std::function<short()> setter, bool allocateWithoutThrowing = false) const;
    short sendToLayer(REMOTE_TRIGGER_LAYER layer, std::function<short(TriggerSettings*)> setter) const;
    short softTrigger(int kind, REMOTE_TRIGGER_LAYER layer);
    template <typename T>
    T query(std::function<T()> getter) const;
    template <typename T>
    T queryLayer(REMOTE_TRIGGER_LAYER layer, std::function<T(TriggerSettings const*)> getter) const;
    std::string epochAsString(bool start) const;

    RemoteManager* m_pManager;
};

} // namespace Kestrune
