#include "ViewHooks.h"

namespace Kestrune::ViewHooks {

namespace {

// Constant-initialised, so the installers' static initialisation in other
// files may run in any order.
InstanceGetter s_instanceGetters[VIEW_COUNT] = {};
RemoteNotifications s_remote = {};
DamageReporter s_damageReporter = nullptr;

} // namespace

bool installInstance(VIEW view, InstanceGetter getter)
{
    s_instanceGetters[view] = getter;
    return true;
}

QObject* instance(VIEW view)
{
    InstanceGetter getter = s_instanceGetters[view];
    return getter != nullptr ? getter() : nullptr;
}

bool installRemoteNotifications(RemoteNotifications const& notifications)
{
    s_remote = notifications;
    return true;
}

void notifyReadingStored()
{
    if (s_remote.readingStored != nullptr)
        s_remote.readingStored();
}

void notifyMeasurementsComplete()
{
    if (s_remote.measurementsComplete != nullptr)
        s_remote.measurementsComplete();
}

void notifyOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set)
{
    if (s_remote.operationalCondition != nullptr)
        s_remote.operationalCondition(event, set);
}

void notifyQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set)
{
    if (s_remote.questionableCondition != nullptr)
        s_remote.questionableCondition(event, set);
}

void notifyMeasurementInProgress(bool inProgress)
{
    if (s_remote.measurementInProgress != nullptr)
        s_remote.measurementInProgress(inProgress);
}

void notifyTriggerRunEnded()
{
    if (s_remote.triggerRunEnded != nullptr)
        s_remote.triggerRunEnded();
}

bool installStoredFileDamageReporter(DamageReporter reporter)
{
    s_damageReporter = reporter;
    return true;
}

void notifyStoredFileDamaged()
{
    if (s_damageReporter != nullptr)
        s_damageReporter();
}

} // namespace Kestrune::ViewHooks
