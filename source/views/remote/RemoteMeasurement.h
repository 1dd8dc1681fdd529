#pragma once

#include "RemoteTriggerAction.h"
#include "queue/RemoteFormattedReading.h"
#include "queue/TriggerRun.h"
#include "setup/RemotePorts.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Kestrune {

class RemoteManager;
class RemotePortsView;

// Where the remote fetch takes its readings: the measurement queue through
// the I/O manager in the program, a fake in tests.
class ReadingSource
{
public:
    virtual ~ReadingSource() = default;
    // The reading count the trigger model expects.
    virtual unsigned expectedMeasurements() const = 0;
    virtual unsigned measurementsQueued() const = 0;
    virtual bool nextMeasurement(std::string& text) = 0;
    virtual bool nextMeasurement(double& value) = 0;
    // The reading as its binary item (at most 8 bytes) in the configured form,
    // over the scale of the range the reading was taken on.
    virtual bool nextMeasurement(unsigned char* out, unsigned& length) = 0;
    // The reading and its binary item, taken together.
    virtual bool nextMeasurement(double& value, unsigned char* out, unsigned& length) = 0;
    virtual bool nextTimestamp(std::string& text) = 0;
    virtual unsigned rawMeasurements(unsigned char** data, unsigned count) = 0;
    virtual void resetReadCursor() = 0;
    // Changes whenever the readings held are dropped (a new run).
    virtual unsigned runNumber() const = 0;
    // Changes whenever another configuration starts: a run, a function, a
    // range chosen, math.
    virtual unsigned configurationNumber() const = 0;
    // Drops the readings held: the run starts over.
    virtual void restartMeasurements() = 0;
    // Drops the readings held and ends the inguard's run of them: none it
    // takes or sends before the end reaches it is kept either.
    virtual void clearMeasurements() = 0;
    // The trigger run an initiation opened last, and how a run stands: a
    // wait for readings lasts only while their run is open.
    virtual unsigned latestTriggerRun() const = 0;
    virtual TriggerRun::STATE triggerRunState(unsigned run) const = 0;
    // Whether a reading taken under the configuration in force (function,
    // range, math) is stored yet.
    virtual bool hasConfigurationReading() const = 0;
    virtual RemoteFormattedReading::BINARY_SCALING reconfigureMeasurements(
        unsigned source, RemotePorts::DATA_FORMAT format, bool swapped) = 0;
    // The last primary or secondary reading as the 4470A sends it.
    virtual void formatPrimaryMeasurementFor4470(std::string& text) = 0;
    virtual void formatSecondaryMeasurementFor4470(std::string& text) = 0;
    // The reading memory: bytes of one stored record, bytes still free, and
    // whether triggers came faster than readings could be taken.
    virtual unsigned measurementItemSize() const = 0;
    virtual uint64_t unusedMemory() const = 0;
    virtual bool isTriggerTooFast() const = 0;
    // The trigger model's synchronous transfer (readings sent as taken).
    virtual short setupSyncMode(unsigned char bytesPerReading, bool ascii) = 0;
    virtual short activateSyncMode(bool active) = 0;
};

// Sends readings straight to the controller, past the output queue (the
// GPIB port's direct send).
class DirectSend
{
public:
    virtual ~DirectSend() = default;
    virtual bool sendAscii(std::string const& text) = 0;
    virtual bool sendPacked(const unsigned char* bytes, unsigned count) = 0;
};

// The remote side of readings on the parser thread: starts triggers through
// actions, waits for the readings the trigger model expects, and sends them
// as an NR3 list or a definite-length block. Every wait ends with a posted
// result: readings complete, their trigger run ended early, an abort or a
// device clear.
class RemoteMeasurement
{
public:
    enum : short {
        MR_ABORTED = -31736,
        MR_DATA_STALE = -32625,
        MR_TRIGGER_DEADLOCK = -32626,
        MR_TRIGGER_IGNORED = -32627,
    };
    // Readings go out in writes of this size.
    static constexpr unsigned BATCH_BYTES = 64 * 1024;

    RemoteMeasurement(RemoteManager* pManager, RemotePortsView* pPortsView);
    ~RemoteMeasurement();

    // Takes the I/O manager's readings unless a source was set.
    void initialize();
    void setReadingSource(ReadingSource* pSource) { m_pSource = pSource; }
    void setDirectSend(DirectSend* pSend) { m_pDirectSend = pSend; }

    bool initiate() { return initiateTrigger(RemoteTriggerAction::IMMEDIATE_MEASUREMENTS); }
    bool initiateRead() { return initiateTrigger(RemoteTriggerAction::READING); }
    bool initiateTrigger(RemoteTriggerAction::REMOTE_TRIGGER kind);
    // *TRG: a trigger within the run initiated last, which leaves the pending
    // measurement as it was. MR_TRIGGER_IGNORED with no run initiated, or one
    // that a change, a reset or an abort has ended since: nothing would take
    // its reading.
    short executeGroupTrigger();
    // Parser thread: ends the pending run and sends readings as text again.
    void abort();
    // Any thread (a device clear's abort comes on the manager's): ends the
    // pending run only, leaving the format the parser thread keeps.
    void endPendingRun();
    void setMeasurementsPending();
    void cancelTriggerInitiation() { m_isPending = false; }
    // A device clear, the end of remote control or a cancelled command ends
    // the awaited measurement; true when there was one. Readings a fetch has
    // sent stay to be sent again: nothing of theirs runs that could end.
    bool notifyMeasurementAborted();
    // A device clear empties the output: under the 3458A's command set the
    // readings taken for the talk handler and not yet read are part of it,
    // the one it holds among them.
    void clearUnqueriedOutput();
    // After a reading query that needs remote control has started its
    // measurement: a Go to Local that came since its check of remote control
    // found nothing pending to end, so the measurement ends here and the
    // query is refused rather than left waiting for readings local control
    // never brings. Go to Local leaves remote before it looks for a pending
    // measurement: either it sees this one or this sees local.
    void endIfLeftRemote();
    bool isPending() const { return m_isPending; }
    // A bus trigger or an immediate trigger reached the inguard for the
    // pending measurement, and how many have.
    void countCommandTrigger() { ++m_commandTriggers; }
    unsigned long long commandTriggers() const { return m_commandTriggers; }
    // The pending measurement's run still takes readings.
    bool isRunAwaited() const { return m_isPending && !m_isAborted && isRunOpen(); }
    // Pending readings no fetch has sent yet: a fetch sends the same ones
    // again, but a controller that had them waits for nothing.
    bool isAwaited() const { return m_isPending && !m_isFetched; }
    bool isAborted() const { return m_isAborted; }
    // A queued fetch is running (waiting or sending).
    bool isFetching() const { return m_isFetching; }

    // FETCh?, READ?: source 1 primary, 2 secondary, 5 time stamps.
    short fetchMeasurementsAsynchronously(unsigned source);
    // FNOW?
    short fetchMeasurementsImmediately(unsigned count);
    // TALK?: each reading goes to the controller as it is stored.
    short fetchMeasurementsSynchronously(unsigned source);
    // 3458A output without a query; true when the reading sent was the last.
    bool fetchMeasurementsFor3458(bool send);
    // The next reading as it is stored; the not-a-number value after an
    // abort.
    double synchronousReading();

    // The 4470A's reading queries: the last reading's text once the awaited
    // readings are stored. The internal trigger takes readings by itself:
    // under it the text is that of a reading taken under the configuration in
    // force, the first one awaited after a function or range change.
    short fetchPrimaryMeasurementFor4470(std::string& text, bool isInternallyTriggered);
    short fetchSecondaryMeasurementFor4470(std::string& text, bool isInternallyTriggered);
    // The 4470A's group execute trigger: the measurement is started afresh,
    // the one the next reading query awaits; MR_TRIGGER_IGNORED when the
    // trigger is refused.
    short executeGroupTriggerFor4470();
    // With a group execute trigger the measurement is started afresh first
    // (as above). A reading trigger is the internal one.
    short fetchGroupExecuteMeasurementfor4470(std::string& text, RemoteTriggerAction::REMOTE_TRIGGER trigger);
    // Waits while readings are pending or the instrument measures, or, under
    // the internal trigger, while no reading of the configuration in force is
    // stored, until a result is posted (readings complete, an abort, a clear).
    void waitFor4470Measurements(bool isInternallyTriggered);

    // The reading memory, as the 3458A memory queries report it.
    unsigned measurementItemSize() const;
    unsigned measurementsQueued() const;
    uint64_t unusedMemory() const;
    void resetReadCursor();
    bool triggerTooFastState() const;

    double measurementScaleFactor();
    bool isDataOrderSwapped() const;
    unsigned expectedMeasurements() const;
    // The trigger model's synchronous output for TALK?: items of the format.
    short setupSyncMode(RemotePorts::DATA_FORMAT format);
    short activateSyncMode(bool active);

private:
    RemotePorts::DATA_FORMAT dataFormat() const;
    void reconfigure(unsigned source, RemotePorts::DATA_FORMAT format);
    // Where a list with readings missing ends.
    enum LIST_END { AT_COUNT, AT_FIRST_MISSING };
    short sendAsciiList(unsigned count, bool timestamps, LIST_END end);
    short sendBinaryItems(unsigned count);
    short sendRawBlock(unsigned count);
    // Waits until take() delivers or an abort; false after an abort.
    template <typename Take>
    bool nextStoredReading(Take take);
    void endIfReconfigured();
    // The pending measurement's run still takes readings.
    bool isRunOpen() const;

    RemoteManager* m_pManager;
    RemotePortsView* m_pPortsView;
    ReadingSource* m_pSource = nullptr;
    DirectSend* m_pDirectSend = nullptr;
    std::unique_ptr<ReadingSource> m_pIoSource;
    std::atomic<bool> m_isPending{false};
    std::atomic<bool> m_isAborted{false};
    std::atomic<bool> m_isFetching{false};
    std::atomic<bool> m_isFetched{false};
    // The configuration the measurement was started under.
    unsigned m_configuration = 0;
    // The trigger run the measurement was started as, and the command
    // triggers it has had.
    unsigned m_triggerRun = 0;
    std::atomic<unsigned long long> m_commandTriggers{0};
    RemoteFormattedReading::BINARY_SCALING m_scaling{1.0, 0, false, false, {0, 0}};
    // The format m_scaling was configured for.
    RemotePorts::DATA_FORMAT m_scalingFormat = RemotePorts::FORMAT_ASCII;
    // The 3458A reading held between the talk handler's calls, with its item
    // in the format it was taken in, and the run it and the count of
    // readings still to come belong to.
    bool m_isHeld = false;
    double m_heldReading = 0.0;
    unsigned char m_heldItem[8] = {};
    unsigned m_heldItemLength = 0;
    unsigned m_readingsRemaining = 0;
    unsigned m_run = 0;
};

} // namespace Kestrune
