#pragma once

#include "CommandAction.h"
#include "Singleton.h"
#include "ViewHooks.h"

#include <QObject>
#include <QVariant>

namespace Kestrune {

// Until the remote status registers exist, the condition changes go to this
// sink (none by default); a test sets one that records them.
class RemoteConditionSink
{
public:
    virtual ~RemoteConditionSink() = default;
    virtual void setOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set) = 0;
    virtual void setQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set) = 0;
};

// Placeholder: start-up, shutdown and the hand-over of actions to the function
// manager with the wait for their results; the remote thread and the views
// come with their own work.
class RemoteManager : public QObject, public Quarl::Singleton<RemoteManager>
{
    Q_OBJECT
public:
    explicit RemoteManager(QObject* parent = nullptr);
    ~RemoteManager() override;

    // Starts the remote side. Until the remote thread and its views exist,
    // its initialisation is complete at once: initializationComplete follows
    // from the event loop.
    void startThread();

    // Runs on a remote thread: hands the action to the function manager and
    // blocks until its result has been handed over. A null action is answered
    // with MR_SETTINGS_CONFLICT at once.
    QVariant requestActionAndWait(CMD_ACTION_PTR pAction);

    // Called on the GUI thread with an action's result: ends the wait of the
    // oldest waiting sender. A null result, or nobody waiting, ends nothing.
    static void notifyActionComplete(QVariant const& result);

    // Callable from any thread. The stored readings a remote reader waits for
    // are there: sets "measurement complete" and hands over MR_OK.
    static void notifyMeasurementsComplete();
    static void notifyOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set);
    static void notifyQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set);
    static void notifyMeasurementInProgress(bool inProgress);
    static bool isMeasurementInProgress();

    static void setConditionSink(RemoteConditionSink* pSink);

public slots:
    // The front panel's "Go to Local" key, reached queued on the remote
    // thread: the instrument returns to local control.
    void onGotoLocal();

signals:
    void remoteAction(Kestrune::CMD_ACTION_PTR pAction);
    void initializationComplete();
};

} // namespace Kestrune
