#pragma once

#include "CommandAction.h"
#include "QueuedType.h"
#include "Remote4470FunctionView.h"
#include "RemoteCalibrationView.h"
#include "RemoteFunctionView.h"
#include "RemoteGlobalView.h"
#include "RemoteHelpers.h"
#include "RemoteMathView.h"
#include "RemoteMeasurement.h"
#include "RemotePortsView.h"
#include "RemoteTriggerView.h"
#include "Singleton.h"
#include "ViewHooks.h"
#include "remmain.h"

#include <QObject>
#include <QThread>
#include <QVariant>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace Kestrune {

// Where the condition changes go besides the remote status registers (none
// by default); a test sets one that records them.
class RemoteConditionSink
{
public:
    virtual ~RemoteConditionSink() = default;
    virtual void setOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set) = 0;
    virtual void setQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set) = 0;
};

class RemoteFunctionView;
class RemoteGlobalView;
class RemoteMathView;
class RemoteTriggerView;
class RemoteCalibrationView;
class Remote4470FunctionView;
class Remote3458FunctionView;

// The one bridge from the remote threads to the measurement model. Handlers
// on the parser thread package each model call as an action, hand it to the
// function manager (GUI thread) and sleep until that action's own result
// arrives. The manager's thread "RemoteManager" starts the remote library
// and, as the hub's listener, turns the hub's reports into queued signals
// served on that thread.
class RemoteManager : public QObject, public Quarl::Singleton<RemoteManager>
{
    Q_OBJECT
public:
    // How long an action may stay unacknowledged before its sender is woken
    // with MR_OPERATION_ABORTED; longer where the inguard's answer time
    // (KESTRUNE_INGUARD_ANSWER_MS) asks for more.
    static constexpr int ACTION_TIME_LIMIT_MS = 30000;
    static constexpr MRESULT MR_OPERATION_ABORTED = -31736;
    static constexpr MRESULT MR_MEASUREMENT_ABORTED = -31729;
    static constexpr short INITIALIZATION_FAILED = -22536;
    static constexpr short CONFIGURATION_EXCEPTION = -24565;

    explicit RemoteManager(QObject* parent = nullptr);
    ~RemoteManager() override;

    // Moves the manager to its thread and starts it; initializationComplete
    // follows once the remote library runs (or failed to start).
    void startThread();
    bool isInitialized() const { return m_isInitialized; }

    // Runs on a remote thread: hands the action to the function manager and
    // blocks until its own result has been handed over, a device clear ends
    // the wait, or the action stays unacknowledged beyond the time limit.
    // A null action is answered with MR_SETTINGS_CONFLICT at once, and an
    // action asked for while the manager is deleted with MR_OPERATION_ABORTED.
    QVariant requestActionAndWait(CMD_ACTION_PTR pAction);
    short checkAndWaitOnAction(CMD_ACTION_PTR pAction);
    short sendActionAndAssertComplete(CMD_ACTION_PTR pAction) { return checkAndWaitOnAction(pAction); }
    double waitForReal(CMD_ACTION_PTR pAction);
    std::string waitForRealAsString(CMD_ACTION_PTR pAction);
    // A result that carries a code instead of a value.
    static bool isResultAnError(QVariant const& result);

    // The function manager hands an action's result to that action's own
    // sender; a result for no sender (a local action) reaches nobody.
    static void notifyActionComplete(QVariant const& result, std::shared_ptr<ActionCompletion> const& completion);
    // Results for the reading waits: readings complete, an abort, a clear.
    static void notifyActionComplete(short result);
    // A ticket taken before checking what to wait for; the wait ends with
    // the first result posted after the ticket was taken, so a result posted
    // between the check and the wait is never lost.
    static unsigned resultTicket();
    static QVariant waitforResult(unsigned ticket);

    // A reading was stored: ends the waits of the synchronous readers (also
    // posted on an abort or a clear). Cheap when nobody waits.
    static void notifyReadingStored();
    // A reader registers before it first looks for a reading, so that a
    // reading stored before its wait still ends it.
    static void beginReadingWait();
    static void endReadingWait();
    static unsigned readingTicket();
    static void waitForReading(unsigned ticket);

    // Callable from any thread. The stored readings a remote reader waits for
    // are there: sets "measurement complete" and posts MR_OK.
    static void notifyMeasurementsComplete();
    // Callable from any thread. The trigger run the readers wait for ended
    // early: every reading wait wakes to look again.
    static void notifyTriggerRunEnded();
    static void notifyOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set);
    static void notifyQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set);
    static void notifyMeasurementInProgress(bool inProgress);
    static bool isMeasuring();

    static void setConditionSink(RemoteConditionSink* pSink);
    static void setActionTimeLimit(int milliseconds);

    // Model operations packaged as actions.
    short setPrimaryOperation(REMOTE_FUNCTION function);
    // Returns once every action queued before has run and the measuring side
    // has acknowledged operation complete.
    static short serializeOperation();
    short waitOnOperationCompletion();
    // *RST: the running remote measurement is aborted first.
    short remoteReset();
    // SYSTem:PRESet FAST: the reset, then the settings for the fastest
    // readings (no math, statistics, time stamps or display; packed 16-bit
    // readings; the timer paces the triggers).
    void setPresetFast();

    // View accessors; null for the views that are not part of the program yet.
    static RemoteFunctionView* functionConfiguration();
    static RemoteGlobalView* globalConfiguration();
    static RemoteMathView* mathConfiguration();
    static RemoteTriggerView* triggerConfiguration();
    static RemoteCalibrationView* calibrationConfiguration();
    static Remote4470FunctionView* quarl4470Configuration();
    static Remote3458FunctionView* hp3458Configuration();
    static RemotePortsView* portConfiguration();
    static RemoteMeasurement* measurementConfiguration();
    static void internal4470triggerInitiated();
    static double binaryScaleAsDouble();
    static std::string binaryScaleAsString();
    static bool isFactoryAccessEnabled();
    static bool isAdjustmentAccessEnabled();
    static std::string const& undefinedValueAsString();

    // A device clear: every waiting action and reading fetch ends with
    // MR_OPERATION_ABORTED and the 3458A's unread readings go; true when a
    // remote measurement was awaited.
    bool deviceClear();
    // Leaving remote control: a remote query still waiting for readings or
    // for its action is refused (MR_OPERATION_ABORTED), since local control
    // never brings what it waits for.
    void leaveRemoteControl();

public slots:
    // The front panel's "Go to Local" key, reached queued on the remote
    // thread: the instrument returns to local control.
    void onGotoLocal();
    void onChangeGpibAddress(uint32_t address);
    void onChangePortType(uint32_t port);
    void onChangeEthernetEol(uint32_t eol);
    void onChangeGpibEol(uint32_t eol);
    void onInitiateRemoteChange(bool remote, bool lockout);
    void onAbortMeasurement();
    void onStart();
    void onFinish();

signals:
    void initializationComplete();
    void finished();
    void resynchInguard();
    void remoteChange(bool isInRemote, bool isLockedOut);
    void remoteAction(Kestrune::CMD_ACTION_PTR pAction);
    void changeGpibAddress(uint32_t address);
    void changePortType(uint32_t port);
    void changeEthernetEol(uint32_t eol);
    void changeGpibEol(uint32_t eol);
    void abortMeasurement();
    void questionableEvent(Kestrune::CONDITION_REGISTER_EVENTS eventName, bool isBitSet);
    void operationalEvent(Kestrune::CONDITION_REGISTER_EVENTS eventName, bool isBitSet);

private:
    bool initialize();
    bool configureThreads();
    // How many waits it ended.
    static int wakeEveryWait(short result);

    std::atomic<bool> m_isInitialized{false};
    // Set once the destructor begins (under the lock of the waiting list).
    bool m_isEnding = false;
    QThread m_thread;
    RemotePortsView m_portsView;
    RemoteMeasurement m_measurement;
    RemoteFunctionView m_functionView;
    RemoteGlobalView m_globalView{this};
    RemoteMathView m_mathView{this};
    // What the hub reports to the manager (called on the hub thread).
    std::unique_ptr<HubListener> m_pHubListener;
    RemoteTriggerView m_triggerView;
    RemoteCalibrationView m_calibrationView{this};
    Remote4470FunctionView m_4470View;
    std::unique_ptr<Remote3458FunctionView> m_p3458View;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::CONDITION_REGISTER_EVENTS)
