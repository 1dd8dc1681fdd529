/*
 * Checks that the types the remote side passes through signals can be found by Qt's run-time type
 * system under the names those signals spell. One test compares name lookups with the ids the
 * compiler-side templates give; the other sends four such values by name to an object on another
 * thread and waits for them to arrive. Both call registerRemoteMetaTypes first, because name
 * lookup and queued calls depend on that process-wide registry.
 */
#include "FunctionManager.h"
#include "InputsOperation.h"
#include "IoManager.h"
#include "MathOperation.h"
#include "RemoteHelpers.h"
#include "RemoteManager.h"
#include "RemoteMetaTypes.h"
#include "primary/AcSettings.h"
#include "primary/AcquisitionSettings.h"
#include "primary/CounterOperation.h"
#include "primary/DigitizeOperation.h"
#include "primary/InputImpedanceSettings.h"
#include "primary/OhmsOperation.h"
#include "primary/PrtOperation.h"
#include "primary/RfPowerOperation.h"
#include "primary/ThermocoupleOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "setup/LookAndFeel.h"
#include "setup/MemorySetupOperation.h"
#include "setup/ShuntData.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerOutput.h"
#include "setup/TriggerSettings.h"
#include "setup/TriggerSetupOperation.h"

#include <QObject>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace Kestrune;

namespace {

// Slots spelt as the remote side's signals spell their types.
class Receiver : public QObject
{
    Q_OBJECT
public:
    // The slots write these on the worker thread while the test thread polls them, hence the
    // atomics. The starting values differ from those the test waits for (2, 2, 1 and 1000.0), so a
    // call that never arrives cannot look like a delivered one.
    std::atomic<int> mode{-1};
    std::atomic<int> sense{-1};
    std::atomic<int> zin{-1};
    std::atomic<double> frequency{0.0};

public slots:
    // moc records each parameter type as the text written here, and a call by name is matched
    // against that text. Spelling the type differently, for instance with Kestrune:: in front,
    // would change the signature that callers must match.
    void takeMode(OhmsSenseGroup::OHMS_MODE value) { mode = value; }
    void takeSense(OperationBase::TERMINAL_SENSING value) { sense = value; }
    void takeZin(CounterOperation::COUNTER_ZIN value) { zin = value; }
    // Keeps the frequency alone as proof that the structure arrived; the other value sent with it
    // is not compared.
    void takePoint(AcDcDifferenceInfo value) { frequency = value.Frequency; }
};

} // namespace

TEST(RemoteMetaTypes, EveryTypeIsKnownByTheNameItsSignalsUse)
{
    // Has to come before the lookups below: QMetaType::type gives UnknownType for a name nobody
    // has registered.
    registerRemoteMetaTypes();
    struct Case {
        // The spelling looked up at run time, while id comes from the C++ type itself. An alias
        // shares the id of its underlying type, so "MRESULT" must resolve to the id of short.
        const char* name;
        int id;
    } const cases[] = {
        {"MRESULT", qMetaTypeId<short>()},
        {"REMOTE_FUNCTION", qMetaTypeId<REMOTE_FUNCTION>()},
        {"CONDITION_REGISTER_EVENTS", qMetaTypeId<Kestrune::CONDITION_REGISTER_EVENTS>()},
        {"EVENT_REGISTER_EVENTS", qMetaTypeId<::EVENT_REGISTER_EVENTS>()},
        {"STATUS_REGISTER_EVENTS", qMetaTypeId<::STATUS_REGISTER_EVENTS>()},
        {"AcDcDifferenceInfo", qMetaTypeId<AcDcDifferenceInfo>()},
        {"ShuntData", qMetaTypeId<ShuntData>()},
        {"AcSettings::AC_BANDWIDTH", qMetaTypeId<AcSettings::AC_BANDWIDTH>()},
        {"AcSettings::PEAK_TO_PEAK_METHOD", qMetaTypeId<AcSettings::PEAK_TO_PEAK_METHOD>()},
        {"AcSettings::SECONDARY_TYPE", qMetaTypeId<AcSettings::SECONDARY_TYPE>()},
        {"AcquisitionSettings::APERTURE_MODE", qMetaTypeId<AcquisitionSettings::APERTURE_MODE>()},
        {"CounterOperation::COUNTER_ZIN", qMetaTypeId<CounterOperation::COUNTER_ZIN>()},
        {"CounterOperation::FC_BANDWIDTH_LIMIT", qMetaTypeId<CounterOperation::FC_BANDWIDTH_LIMIT>()},
        {"CounterOperation::FC_INPUT_PATH", qMetaTypeId<CounterOperation::FC_INPUT_PATH>()},
        {"CounterOperation::FREQUENCY_COUNTER_GATE_TIME", qMetaTypeId<CounterOperation::FREQUENCY_COUNTER_GATE_TIME>()},
        {"DigitizeOperation::DIGITIZE_AMPS_Z_AND_COUPLING",
            qMetaTypeId<DigitizeOperation::DIGITIZE_AMPS_Z_AND_COUPLING>()},
        {"DigitizeOperation::LOW_PASS_FILTER", qMetaTypeId<DigitizeOperation::LOW_PASS_FILTER>()},
        {"FunctionManager::ADJUST_ENTRY", qMetaTypeId<FunctionManager::ADJUST_ENTRY>()},
        {"GlobalSetupOperation::LINE_FREQUENCY", qMetaTypeId<GlobalSetupOperation::LINE_FREQUENCY>()},
        {"GlobalSetupOperation::STORE_READINGS_TO", qMetaTypeId<GlobalSetupOperation::STORE_READINGS_TO>()},
        {"InputImpedanceSettings::INPUT_Z", qMetaTypeId<InputImpedanceSettings::INPUT_Z>()},
        {"InputsOperation::INPUT_TYPE", qMetaTypeId<InputsOperation::INPUT_TYPE>()},
        {"InputsOperation::SCAN_CALCULATION", qMetaTypeId<InputsOperation::SCAN_CALCULATION>()},
        {"IoManager::SYSTEM_TEMPERATURE", qMetaTypeId<IoManager::SYSTEM_TEMPERATURE>()},
        {"LookAndFeel::COLOR_SCHEME", qMetaTypeId<LookAndFeel::COLOR_SCHEME>()},
        {"MathOperation::MATH_AVERAGE_TYPE", qMetaTypeId<MathOperation::MATH_AVERAGE_TYPE>()},
        {"MathOperation::MATH_REFERENCE_TYPE", qMetaTypeId<MathOperation::MATH_REFERENCE_TYPE>()},
        {"MemorySetupOperation::TIMESTAMP_MODE", qMetaTypeId<MemorySetupOperation::TIMESTAMP_MODE>()},
        {"OhmsOperation::OHMS_FILTER", qMetaTypeId<OhmsOperation::OHMS_FILTER>()},
        {"OhmsSenseGroup::OHMS_MODE", qMetaTypeId<OhmsSenseGroup::OHMS_MODE>()},
        {"OperationBase::IMPEDANCE_AND_COUPLING", qMetaTypeId<OperationBase::IMPEDANCE_AND_COUPLING>()},
        {"OperationBase::TERMINAL_SENSING", qMetaTypeId<OperationBase::TERMINAL_SENSING>()},
        {"PrtOperation::PROBE_RESISTANCE", qMetaTypeId<PrtOperation::PROBE_RESISTANCE>()},
        {"RfPowerOperation::RF_POWER_READING_MODE", qMetaTypeId<RfPowerOperation::RF_POWER_READING_MODE>()},
        {"RfPowerOperation::RF_POWER_UNITS", qMetaTypeId<RfPowerOperation::RF_POWER_UNITS>()},
        {"ShuntPropertyList::SORT_SHUNT", qMetaTypeId<ShuntPropertyList::SORT_SHUNT>()},
        {"ThermocoupleOperation::SECONDARY_READING_STATE",
            qMetaTypeId<ThermocoupleOperation::SECONDARY_READING_STATE>()},
        {"TriggerOutput::POLARITY", qMetaTypeId<TriggerOutput::POLARITY>()},
        {"TriggerOutput::TRIGGER_OUTPUT", qMetaTypeId<TriggerOutput::TRIGGER_OUTPUT>()},
        {"TriggerSettings::EVENT_SOURCE", qMetaTypeId<TriggerSettings::EVENT_SOURCE>()},
        {"TriggerSettings::TRIGGER_DELAY", qMetaTypeId<TriggerSettings::TRIGGER_DELAY>()},
        {"TriggerSettings::TRIGGER_LAYER", qMetaTypeId<TriggerSettings::TRIGGER_LAYER>()},
        {"TriggerSetupOperation::EXTERNAL_EDGE", qMetaTypeId<TriggerSetupOperation::EXTERNAL_EDGE>()},
        {"TriggerSetupOperation::FILTER_SETTINGS", qMetaTypeId<TriggerSetupOperation::FILTER_SETTINGS>()},
        {"TriggerSetupOperation::INITIATE_CONTINUOUS_MODE",
            qMetaTypeId<TriggerSetupOperation::INITIATE_CONTINUOUS_MODE>()},
        {"TriggerSetupOperation::INITIATE_MODE", qMetaTypeId<TriggerSetupOperation::INITIATE_MODE>()},
        {"TriggerSetupOperation::LIVE_TRIGGER_EVENT", qMetaTypeId<TriggerSetupOperation::LIVE_TRIGGER_EVENT>()},
        {"TriggerSetupOperation::SLOPE_SETTINGS", qMetaTypeId<TriggerSetupOperation::SLOPE_SETTINGS>()},
    };
    // Only needs to be known; no particular id is demanded.
    EXPECT_NE(QMetaType::type("std::string"), QMetaType::UnknownType);
    for (Case const& c : cases) {
        EXPECT_EQ(QMetaType::type(c.name), c.id) << c.name;
        // The comparison binds tighter than the ||, so a scoped name such as
        // "AcSettings::AC_BANDWIDTH" must give the same id as
        // "Kestrune::AcSettings::AC_BANDWIDTH". A name without "::", such as "MRESULT" or
        // "ShuntData", passes whatever its prefixed lookup returns.
        EXPECT_EQ(QMetaType::type((std::string("Kestrune::") + c.name).c_str()) == c.id
                      || std::string(c.name).find("::") == std::string::npos,
            true)
            << c.name << " under its full name";
    }
}

// A queued call made by name crosses to another thread only when the type
// is registered under the name the slot spells.
TEST(RemoteMetaTypes, AQueuedConnectionCarriesThem)
{
    // Repeated here so that this test does not depend on the other one having run first.
    registerRemoteMetaTypes();
    // Declared before the receiver, so the receiver is destroyed first, after the thread has been
    // stopped at the end of the test.
    QThread thread;
    Receiver receiver;
    // From here on, queued calls to the receiver run in the worker's event loop. The move must be
    // made from the thread the object currently belongs to.
    receiver.moveToThread(&thread);
    thread.start();

    // True means that the slot was found and its argument could be copied into an event, not that
    // the slot has run. An unregistered argument type makes a queued call return false.
    EXPECT_TRUE(QMetaObject::invokeMethod(&receiver, "takeMode", Qt::QueuedConnection,
        Q_ARG(OhmsSenseGroup::OHMS_MODE, OhmsSenseGroup::HIGH_VOLTAGE_OHMS)));
    EXPECT_TRUE(QMetaObject::invokeMethod(&receiver, "takeSense", Qt::QueuedConnection,
        Q_ARG(OperationBase::TERMINAL_SENSING, OperationBase::FOUR_WIRE)));
    EXPECT_TRUE(QMetaObject::invokeMethod(&receiver, "takeZin", Qt::QueuedConnection,
        Q_ARG(CounterOperation::COUNTER_ZIN, CounterOperation::ZIN_HIGH)));
    // The extra parentheses keep the preprocessor from splitting the braced initializer at its
    // comma into two macro arguments.
    EXPECT_TRUE(QMetaObject::invokeMethod(&receiver, "takePoint", Qt::QueuedConnection,
        Q_ARG(AcDcDifferenceInfo, (AcDcDifferenceInfo{1000.0, 12.0}))));
    // Returns as soon as all four values have arrived, or fails after 5000 ms. Being an EXPECT, a
    // failure still goes on to stop the thread below.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return receiver.mode == 2 && receiver.sense == 2 && receiver.zin == 1 && receiver.frequency == 1000.0; },
        5000));

    // An action's result carries the value itself, not a number.
    const QVariant result = QVariant::fromValue(OhmsSenseGroup::TRUE_OHMS);
    // The variant keeps the enum's own type id, so the typed read below gives back the enumerator
    // without passing through an int.
    EXPECT_EQ(result.userType(), qMetaTypeId<OhmsSenseGroup::OHMS_MODE>());
    EXPECT_EQ(result.value<OhmsSenseGroup::OHMS_MODE>(), OhmsSenseGroup::TRUE_OHMS);
    EXPECT_FALSE(RemoteManager::isResultAnError(result));

    // quit ends the event loop and wait blocks until the thread has finished; destroying a QThread
    // that is still running aborts the program.
    thread.quit();
    thread.wait();
}

#include "RemoteMetaTypesTest.moc"
