#pragma once

#include "CommandAction.h"
#include "Singleton.h"

#include <QObject>
#include <QVariant>

namespace Kestrune {

// Placeholder: start-up, shutdown and the hand-over of actions to the function
// manager with the wait for their results; the remote thread and the views
// come with their own work.
class RemoteManager : public QObject, public Quarl::Singleton<RemoteManager>
{
    Q_OBJECT
public:
    explicit RemoteManager(QObject* parent = nullptr);
    ~RemoteManager() override;

    // Runs on a remote thread: hands the action to the function manager and
    // blocks until its result has been handed over.
    QVariant requestActionAndWait(CMD_ACTION_PTR pAction);

    // Called on the GUI thread with an action's result: stores it and wakes
    // the waiting thread. A result equal to the stored one wakes nobody.
    static void notifyActionComplete(QVariant const& result);

signals:
    void remoteAction(Kestrune::CMD_ACTION_PTR pAction);
};

} // namespace Kestrune
