#pragma once

#include "CommandAction.h"
#include "MResult.h"
#include "QueuedType.h"
#include "Singleton.h"
#include "guardcrossing/InGuardMessage.h"
#include "language/InternationalString.h"

#include <QList>
#include <QObject>
#include <QTimer>
#include <QVariant>
#include <QVector>

#include <array>
#include <memory>
#include <string>
#include <atomic>
#include <cstdint>
#include <deque>

namespace Kestrune {

class PrimaryOperation;
class SecondaryOperation;
class TriggerSetupOperation;

// Owns every measurement operation, switches the active function and runs
// the actions that other threads queue for the model, all on the GUI thread.
// A function change locks further changes until the inguard has confirmed the
// transaction that the new function opened.
class FunctionManager : public QObject, public Quarl::Singleton<FunctionManager>
{
    Q_OBJECT
public:
    enum FUNCTION {
        FN_NONE = -1,
        FN_DCV = 0,
        FN_DCI = 1,
        FN_ACV = 2,
        FN_ACI = 3,
        FN_OHMS = 4,
        FN_DIGITIZE = 5,
        FN_CAPACITANCE = 6,
        FN_COUNTER = 7,
        FN_RF_POWER = 8,
        FN_PRT = 9,
        FN_THERMOCOUPLE = 10,
        FN_DCI_SHUNT = 11,
        FN_ACI_SHUNT = 12,
        FN_ADJUST = 13,
        FN_SELF_TEST = 14,
    };
    Q_ENUM(FUNCTION)

    enum SUB_FUNCTION {
        SUB_FN_NONE = -1,
        SUB_FN_INPUTS = 0,
        SUB_FN_ZERO = 1,
        SUB_FN_MATH = 2,
        SUB_FN_ANALYZE = 3,
        SUB_FN_SETUP = 4,
        SUB_FN_MEMORY_SETUP = 5,
        SUB_FN_TRIGGER_SETUP = 6,
        SUB_FN_FUNC = 7,
    };
    Q_ENUM(SUB_FUNCTION)

    static constexpr int PRIMARY_FUNCTION_COUNT = 15;
    static constexpr int SECONDARY_FUNCTION_COUNT = 8;
    // One slot stays free to tell a full ring from an empty one.
    static constexpr unsigned ACTION_RING_CAPACITY = 64;

    // The outcome of entering or leaving calibration adjustment.
    struct ADJUST_ENTRY {
        MRESULT accessResult = MR_FAILED;
        MRESULT functionChangeResult = MR_OK;
        bool isFactoryAccessEnabled = false;
    };

    explicit FunctionManager(QObject* parent = nullptr);
    ~FunctionManager() override;

    void initialize();

    PrimaryOperation* primaryOperation(FUNCTION fn) const;
    SecondaryOperation* secondaryOperation(SUB_FUNCTION fn) const;
    FUNCTION activePrimaryFunction() const { return m_activePrimaryFunction; }
    PrimaryOperation* activePrimaryOperation() const;
    // The remote keyword of the active function ("VOLT", "CURR:AC", ...); empty with none.
    std::string remoteFunctionName() const;
    SUB_FUNCTION activeSecondaryFunction() const { return m_activeSecondaryFunction; }
    SecondaryOperation* activeSecondaryOperation() const;
    FUNCTION lastPrimaryFunction() const { return m_lastPrimaryFunction; }
    bool isInRemote() const { return m_isInRemote; }
    bool isFunctionInterfaceLocked() const { return m_isFunctionChangeLocked; }
    bool isMathAvailable() const;
    static bool isHighSpeedFunction(FUNCTION fn);
    static bool isZeroingAllowed(FUNCTION fn);
    static INTERNATIONAL_STRING primaryTitle(FUNCTION fn);
    static QString translatedPrimaryTitle(FUNCTION fn);

    MRESULT setDcv();
    MRESULT setDci();
    MRESULT setAcv();
    MRESULT setAci();
    MRESULT setOhms();
    MRESULT setDigitize();
    MRESULT setPrt();
    MRESULT setThermocouple();
    MRESULT setSelfTest();
    MRESULT setCapacitance();
    MRESULT setRfSensor();
    MRESULT setDciShunt();
    MRESULT setAciShunt();
    MRESULT setTwoWireOhms();
    MRESULT setFourWireOhms();
    MRESULT setNormalOhms();
    MRESULT setHiVOhms();
    MRESULT setTwoWireNormalOhms();
    MRESULT setFourWireNormalOhms();
    MRESULT setFourWireTrueOhms();
    MRESULT setTwoWirePrt();
    MRESULT setThreeWirePrt();
    MRESULT setFourWirePrt();
    MRESULT setDigitizeVoltage();
    MRESULT setDigitizeCurrent();
    MRESULT setFrequencyCounter();
    MRESULT setPeriodCounter();
    MRESULT setModelDependantFunction(FUNCTION fn);
    MRESULT activatePrimaryOperation(FUNCTION fn);
    ADJUST_ENTRY setAdjust(QString const& passcode);
    ADJUST_ENTRY resetAdjust();
    // A remote client starts certified-stores adjustment: the main screen opens it.
    void setRemoteAdjustDefaults();
    MRESULT gotoLastPrimaryFunction();

    MRESULT setInputs();
    MRESULT setZeroOperation();
    MRESULT setMath();
    MRESULT setAnalyze();
    MRESULT setInstrumentSetup();
    MRESULT setMemorySetup();
    MRESULT setTriggerSetup();
    MRESULT setMoreFunctions();
    MRESULT activateSecondaryOperation(SUB_FUNCTION fn);
    void resetSecondary();

    void lockFunctionChanges();
    void unlockFunctionChanges();
    MRESULT reset(bool isRemote);
    void resetNonPrimaryComponents(bool isRemote);
    bool performRemoteChange(bool remote, bool lockout);

    // Completion of the request that the running action started.
    void signalOperationCompletePending(QVariant const& result, CommandAction::PENDING_REMOTE_ACTION kind);
    void setOperationComplete(QVariant const& result, CommandAction::PENDING_REMOTE_ACTION kind);
    void setOperationComplete(CommandAction::PENDING_REMOTE_ACTION kind);
    // The oldest acknowledgement awaited, PENDING_NONE when none is.
    CommandAction::PENDING_REMOTE_ACTION awaitedCompletion() const;
    bool isAwaiting(CommandAction::PENDING_REMOTE_ACTION kind) const;

    // How long an action that found something other than the function-change
    // lock busy waits before it runs again.
    void setActionRetryInterval(int milliseconds);
    unsigned queuedActionCount() const { return m_actionCount; }

public slots:
    void onAction(Kestrune::CMD_ACTION_PTR pAction);
    void onExecuteAction();
    void onUnlockFunction();
    // isFunctionChange: the transaction was a function change's own.
    void onIoTransactionComplete(bool isFunctionChange);
    // The inguard never confirmed a transaction; carriedTypes are the message
    // types it carried, whose answers will not come.
    void onIoTransactionFailed(short errorCode, QVector<quint16> const& carriedTypes, bool isFunctionChange);
    void onCompletePrimaryFunctionChange(Kestrune::FunctionManager::FUNCTION fn);
    void onCompleteReset(bool isRemote);
    void onOperationCompleteAcknowledged();
    void onRangeChangeAcknowledged();
    void onHardwareRangeChangeAcknowledged(uint16_t function, Kestrune::InGuardMessage::HARDWARE_RANGE_STATUS rangeStatus);
    void onFunctionChangeCompleteAcknowledged();
    void onAdjustReadyAcknowledged();
    void onTriggerAcknowledged(bool isSuccess);
    void onZeroActionAcknowledged(Kestrune::MRESULT mr);
    // New readings for the display; dropped while a function change runs.
    void onPrimaryReadingChanged(double reading, uint8_t rangeIndex);
    void onSecondaryReadingChanged(double reading, uint8_t rangeIndex);

signals:
    void beginHardwareUpdate();
    void endHardwareUpdate();
    // Bracket the new function's settings as the change's own transaction.
    void beginFunctionChangeUpdate();
    void endFunctionChangeUpdate();
    void primaryFunctionChanged(Kestrune::FunctionManager::FUNCTION fn);
    void secondaryFunctionChanged(Kestrune::FunctionManager::SUB_FUNCTION fn);
    void completePrimaryFunctionChange(Kestrune::FunctionManager::FUNCTION fn);
    void unlockFrontPanel();
    void operationCompletePending();
    void triggerAbort();
    void triggerGroupExecuteMeasurements();
    void triggerImmediateMeasurements(uint32_t count);
    void triggerReading(uint32_t count);
    void triggerRfReading(uint32_t count);
    void triggerSynReading(uint32_t count);
    void resynchInguard();
    // The menus open the certified-stores adjustment.
    void certifiedStoresAdjustmentSelected();
    void rangeChangeAcknowledged();
    void zeroActionAcknowledged(Kestrune::MRESULT mr);
    void localAction(Kestrune::CMD_ACTION_PTR pAction);
    void executeAction();
    void underRemoteControl(bool isLockedOut);
    void underLocalControl();

private:
    MRESULT startPrimaryOperationChange(FUNCTION fn);
    MRESULT switchSecondaryOperation(SUB_FUNCTION fn);
    template <class PreStep>
    MRESULT changeAfterPreStep(FUNCTION fn, PreStep preStep);
    template <class PreStep>
    MRESULT changeAfterMergedPreStep(FUNCTION fn, PreStep preStep);
    template <class PreStep>
    MRESULT changeAfterRequiredPreStep(FUNCTION fn, PreStep preStep);
    void createOperations();
    void initializeIoManagerConnections();
    void initializeOperationConnections();
    void initializeFrontPanelConnections();
    void initializeActionConnections();
    void initializeRemoteManagerConnections();
    void freeLists();
    void configureAsynchronousRequest(QVariant const& result, CommandAction::PENDING_REMOTE_ACTION kind);
    static void completeSender(QVariant const& result, std::shared_ptr<ActionCompletion> const& completion);
    // Hands the result (null: the request's own) to the oldest request
    // awaiting that kind.
    void completeAwaited(CommandAction::PENDING_REMOTE_ACTION kind, QVariant const* pResult);
    void postTrigger(QVariant const& request);
    bool isActionRingEmpty() const;
    void endFunctionChangeTransaction();

    TriggerSetupOperation* m_pTriggerSetupOperation = nullptr;
    // A request waiting for its acknowledgement: the result to hand over
    // (for a trigger, the trigger event) and its sender, if one waits.
    struct AwaitedAcknowledgement {
        CommandAction::PENDING_REMOTE_ACTION kind;
        QVariant result;
        std::shared_ptr<ActionCompletion> completion;
    };
    // The sender of the action being run.
    std::shared_ptr<ActionCompletion> m_executingCompletion;
    // Every request awaiting its acknowledgement, oldest first: the
    // acknowledgements of a kind come in the order of their requests.
    std::deque<AwaitedAcknowledgement> m_awaited;
    FUNCTION m_lastPrimaryFunction = FN_NONE;
    FUNCTION m_activePrimaryFunction = FN_NONE;
    SUB_FUNCTION m_activeSecondaryFunction = SUB_FN_NONE;
    QList<PrimaryOperation*> m_primaryOperations;
    QList<SecondaryOperation*> m_secondaryOperations;
    bool m_isFunctionChangeLocked = true;
    // Function changes whose transactions the inguard has yet to confirm or
    // the port to give up.
    unsigned m_functionChangeTransactions = 0;
    bool m_isInRemote = false;

    std::array<CMD_ACTION_PTR, ACTION_RING_CAPACITY> m_actionRing{};
    unsigned m_actionCount = 0;
    std::atomic<unsigned> m_actionWriteIndex{0};
    std::atomic<unsigned> m_actionReadIndex{0};
    QTimer m_actionRetryTimer;
};

} // namespace Kestrune

KESTRUNE_DECLARE_QUEUED_TYPE(Kestrune::FunctionManager::ADJUST_ENTRY)
