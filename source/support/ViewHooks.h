#pragma once

#include <QVariant>

class QObject;

namespace Kestrune {

// The measurement events that the remote status registers report.
enum CONDITION_REGISTER_EVENTS : int {
    TRIGGER_STATE_BIT9 = 1,
    TRIGGER_TOO_FAST = 2,
    OVER_RANGE = 3,
    UNDER_RANGE_OR_MEASUREMENT_ERROR = 4,
    TRIGGER_STATE_BIT7 = 10,
    TEMPERATURE_OUT_OF_RANGE = 11,
    MEASUREMENT_COMPLETE = 12,
    BLOCK_FULL = 13,
    TRIGGER_WAITING = 14,
    TRIGGER_IDLE = 15,
    NEW_MINIMUM = 16,
    NEW_MAXIMUM = 17,
    UPPER_LIMIT_TRIPPED = 18,
    LOWER_LIMIT_TRIPPED = 19,
    EXTERNAL_REFERENCE_CLOCK_WARNING = 21,
};

// How the model and the hardware reach the views above them without linking
// against them: the few single-instance view objects they talk to, as plain
// QObjects whose signals and slots they use by name, and the remote manager's
// notify functions. The source file of each view object installs its hook
// when it is linked in; a view that is not in the program can never exist,
// so an empty hook finds no object and a notification reaches nobody.
namespace ViewHooks {

enum VIEW {
    UI_MANAGER,
    FRONT_PANEL_EVENTS,
    REMOTE_MANAGER,
    MENU_MANAGER,
    // Keeps the serial number: invokable serialNumber() and setSerialNumber().
    REMOTE_STORAGE,
    VIEW_COUNT,
};

using InstanceGetter = QObject* (*)();

bool installInstance(VIEW view, InstanceGetter getter);
// The view's single instance, or null while it does not exist.
QObject* instance(VIEW view);

// The remote manager's notify functions, callable from any thread.
struct RemoteNotifications {
    void (*readingStored)();
    void (*measurementsComplete)();
    void (*operationalCondition)(CONDITION_REGISTER_EVENTS event, bool set);
    void (*questionableCondition)(CONDITION_REGISTER_EVENTS event, bool set);
    void (*measurementInProgress)(bool inProgress);
    void (*triggerRunEnded)();
};

bool installRemoteNotifications(RemoteNotifications const& notifications);

// A reading entered the measurement queue.
void notifyReadingStored();
void notifyMeasurementsComplete();
void notifyOperationalCondition(CONDITION_REGISTER_EVENTS event, bool set);
void notifyQuestionableCondition(CONDITION_REGISTER_EVENTS event, bool set);
void notifyMeasurementInProgress(bool inProgress);
// The readings awaited will not come: whoever waits for them looks again.
void notifyTriggerRunEnded();

// Queues the remote error of a damaged stored file; callable from any thread.
using DamageReporter = void (*)();
bool installStoredFileDamageReporter(DamageReporter reporter);
void notifyStoredFileDamaged();

} // namespace ViewHooks

} // namespace Kestrune
