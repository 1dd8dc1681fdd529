// The remote trigger view on the whole instrument: its calls come from a
// thread of their own, as the parser thread makes them, and the model runs
// them on the GUI thread.
#include "InguardEncoder.h"
#include "RemoteManager.h"
#include "RemoteTriggerView.h"
#include "guardcrossing/InGuardCommands.h"
#include "setup/TriggerSetupOperation.h"
#include "support/ui/InstrumentFixture.h"

#include <chrono>
#include <functional>
#include <future>

using namespace Kestrune;
using Layer = RemoteTriggerView::REMOTE_TRIGGER_LAYER;

namespace {

// The view answers with zero or more when the model takes a call and with one of these negative
// codes when it is refused.
constexpr short OUTSIDE_LIMITS = -31762;
constexpr short ILLEGAL_VALUE = -31763;
constexpr short INVALID_EPOCH_DATE = -31707;
constexpr short INVALID_EPOCH_TIME = -31708;
constexpr short TRIGGER_IGNORED = -32627;
constexpr short SUFFIX_ERROR = -32656;

const Layer LAYERS[] = {RemoteTriggerView::TRIGGER_LAYER, RemoteTriggerView::ARM_LAYER_1,
                        RemoteTriggerView::ARM_LAYER_2};

// Reads the model directly, past the view, to see where a setting landed. The cast needs both
// enumerations to number the layers alike.
TriggerSettings* modelLayer(Layer layer)
{
    return TriggerSetupOperation::instance()->layerSettings(TriggerSettings::TRIGGER_LAYER(layer));
}

// The view is asked for only after the instrument is powered on. A missing view fails SetUp
// fatally, so googletest skips the test body and no test uses a null view.
class RemoteTriggerViewTest : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        powerOn();
        view = RemoteManager::triggerConfiguration();
        ASSERT_NE(view, nullptr);
    }

    RemoteTriggerView* view = nullptr;
};

} // namespace

TEST_F(RemoteTriggerViewTest, EachLayerSettingReachesItsOwnLayer)
{
    for (Layer layer : LAYERS) {
        SCOPED_TRACE(int(layer));
        // The numbers depend on the layer, so a value written to another layer shows up as a
        // mismatch. ARM_LAYER_2 counts as 2: it gets 12 measurements, 22 events, a timer of 0.25 *
        // 3 = 0.75 and event source 6.
        const unsigned count = 10 + layer;
        EXPECT_GE(remotely([&] { return view->setMeasurementCount(layer, count); }), 0);
        EXPECT_GE(remotely([&] { return view->setEventCount(layer, count + 10); }), 0);
        EXPECT_GE(remotely([&] { return view->setTimer(layer, 0.25 * (layer + 1)); }), 0);
        EXPECT_GE(remotely([&] { return view->setEventSource(layer, 8 - layer); }), 0);

        EXPECT_EQ(modelLayer(layer)->measurementCount(), count);
        EXPECT_EQ(remotely([&] { return view->measurementCount(layer); }), count);
        EXPECT_EQ(remotely([&] { return view->eventCount(layer); }), count + 10);
        EXPECT_EQ(modelLayer(layer)->eventSource(), TriggerSettings::EVENT_SOURCE(8 - layer));
    }
    // Read after the loop: TRIGGER_LAYER, written first, must still hold its own source after both
    // ARM layers were written.
    EXPECT_EQ(remotely([&] { return view->timerAsString(RemoteTriggerView::ARM_LAYER_2); }), "+7.50000000E-1");
    EXPECT_EQ(remotely([&] { return view->eventSourceAsString(RemoteTriggerView::TRIGGER_LAYER); }), "TIM");
    EXPECT_EQ(remotely([&] { return view->eventSourceAsString(RemoteTriggerView::ARM_LAYER_2); }), "MAN");
}

TEST_F(RemoteTriggerViewTest, RefusalsOfTheModelComeBackAndChangeNothing)
{
    const Layer arm1 = RemoteTriggerView::ARM_LAYER_1;
    struct Case {
        const char* what;
        std::function<short(RemoteTriggerView*)> set;
        short expected;
    };
    // 1 January 2038 is a real date beyond the range, so it is outside limits, while 30 February
    // and 24:00:00 give invalid Qt objects and have codes of their own. An invalid QDate no longer
    // knows its year, so validity has to be checked before the range of the year.
    const Case cases[] = {
        {"count 0", [&](RemoteTriggerView* v) { return v->setMeasurementCount(arm1, 0); }, OUTSIDE_LIMITS},
        {"count above 10000000", [&](RemoteTriggerView* v) { return v->setEventCount(arm1, 10000001); },
         OUTSIDE_LIMITS},
        {"timer", [&](RemoteTriggerView* v) { return v->setTimer(arm1, 4000001.0); }, OUTSIDE_LIMITS},
        {"delay", [&](RemoteTriggerView* v) { return v->setDelay(arm1, -0.5); }, OUTSIDE_LIMITS},
        {"holdoff", [](RemoteTriggerView* v) { return v->setHoldoff(100.5); }, OUTSIDE_LIMITS},
        {"level", [](RemoteTriggerView* v) { return v->setLevel(201); }, OUTSIDE_LIMITS},
        {"event source", [&](RemoteTriggerView* v) { return v->setEventSource(arm1, 9); }, ILLEGAL_VALUE},
        {"coupling", [](RemoteTriggerView* v) { return v->setCoupling(2); }, ILLEGAL_VALUE},
        {"slope", [](RemoteTriggerView* v) { return v->setInternalSlope(2); }, ILLEGAL_VALUE},
        {"epoch year", [](RemoteTriggerView* v) { return v->setEpochStart(QDate(2038, 1, 1), QTime(0, 0)); },
         OUTSIDE_LIMITS},
        {"epoch date", [](RemoteTriggerView* v) { return v->setEpochStart(QDate(2037, 2, 30), QTime(0, 0)); },
         INVALID_EPOCH_DATE},
        {"epoch time", [](RemoteTriggerView* v) { return v->setEpochStop(QDate(2030, 1, 1), QTime(24, 0, 0)); },
         INVALID_EPOCH_TIME},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(remotely([&] { return c.set(view); }), c.expected);
    }
    // The values read from here on are those of a freshly powered instrument: single counts,
    // immediate source, DC, POS, level zero and no epoch.
    TriggerSettings const* pArm1 = modelLayer(arm1);
    EXPECT_EQ(pArm1->measurementCount(), 1u);
    EXPECT_EQ(pArm1->eventCount(), 1u);
    EXPECT_EQ(pArm1->eventSource(), TriggerSettings::EVENT_IMMEDIATE);
    EXPECT_EQ(remotely([&] { return view->couplingAsString(); }), "DC");
    EXPECT_EQ(remotely([&] { return view->internalSlopeAsString(); }), "POS");
    EXPECT_EQ(remotely([&] { return view->levelAsString(); }), "+0.00E+0");
    EXPECT_EQ(remotely([&] { return view->epochStartAsString(); }), "NONE");
    EXPECT_EQ(remotely([&] { return view->epochStopAsString(); }), "NONE");
}

// A delay typed while the delay is automatic is kept for later and not sent.
TEST_F(RemoteTriggerViewTest, ADelayWhileAutomaticIsStoredAndSentOnceManual)
{
    const Layer layer = RemoteTriggerView::ARM_LAYER_2;
    ASSERT_TRUE(remotely([&] { return view->isDelayAutomatic(layer); }));
    EXPECT_EQ(remotely([&] { return view->setDelay(layer, 0.5); }), 0);
    // The delay has two readings at this point: the model would send AUTOMATIC, while the text
    // answers with the stored 0.5. Storing it must not switch the automatic delay off.
    EXPECT_EQ(modelLayer(layer)->delayAsSent(), TriggerSettings::AUTOMATIC);
    EXPECT_EQ(remotely([&] { return view->delayAsString(layer); }), "+5.000E-1");
    EXPECT_TRUE(remotely([&] { return view->isDelayAutomatic(layer); }));

    EXPECT_GE(remotely([&] { return view->setAutomaticDelay(layer, false); }), 0);
    EXPECT_FALSE(remotely([&] { return view->isDelayAutomatic(layer); }));
    EXPECT_EQ(modelLayer(layer)->delayAsSent(), 0.5);
}

TEST_F(RemoteTriggerViewTest, AnEdgeAloneKeepsTheSignalType)
{
    struct Step {
        int edge;
        int signal; // -1: the edge alone
        const char* answer;
    };
    // Each step starts from the state the one before left. The first relies on TTL at power-on.
    // The second sets BIP, and the third gives only an edge and must still read BIP. The fourth
    // puts TTL back and the fifth must keep it.
    const Step steps[] = {
        {1, -1, "POS,TTL"}, {0, 1, "NEG,BIP"}, {1, -1, "POS,BIP"}, {0, 0, "NEG,TTL"}, {0, -1, "NEG,TTL"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.answer);
        EXPECT_GE(remotely([&] {
            return step.signal < 0 ? view->setExternalEdge(step.edge) : view->setExternalEdge(step.edge, step.signal);
        }),
                  0);
        EXPECT_EQ(remotely([&] { return view->externalEdgeAsString(); }), step.answer);
    }
}

TEST_F(RemoteTriggerViewTest, EpochTextsAreNoneUntilSetThenSixFields)
{
    EXPECT_EQ(remotely([&] { return view->epochStartAsString(); }), "NONE");
    // This is the last second accepted, as the year 2038 is refused. The stop set next lies before
    // this start and is accepted too: neither call compares the two.
    EXPECT_EQ(remotely([&] { return view->setEpochStart(QDate(2037, 12, 31), QTime(23, 59, 59)); }), 0);
    EXPECT_EQ(remotely([&] { return view->setEpochStop(QDate(1970, 1, 2), QTime(0, 0, 5)); }), 0);
    EXPECT_EQ(remotely([&] { return view->epochStartAsString(); }), "2037,12,31,23,59,59");
    EXPECT_EQ(remotely([&] { return view->epochStopAsString(); }), "1970,01,02,00,00,05");
}

TEST_F(RemoteTriggerViewTest, SharedSettingsAndTheirAnswers)
{
    EXPECT_GE(remotely([&] { return view->setLevel(100); }), 0);
    EXPECT_EQ(remotely([&] { return view->levelAsString(); }), "+1.00E+2");
    EXPECT_GE(remotely([&] { return view->setCoupling(0); }), 0);
    EXPECT_EQ(remotely([&] { return view->couplingAsString(); }), "AC");
    EXPECT_GE(remotely([&] { return view->setInternalSlope(0); }), 0);
    EXPECT_EQ(remotely([&] { return view->internalSlopeAsString(); }), "NEG");
    EXPECT_EQ(remotely([&] { return view->internalSlopeAsIndex(); }), 0);
    EXPECT_GE(remotely([&] { return view->setFilterState(true); }), 0);
    EXPECT_TRUE(remotely([&] { return view->isFilterEnabled(); }));

    EXPECT_GE(remotely([&] { return view->setHoldoff(5.0); }), 0);
    EXPECT_EQ(remotely([&] { return view->holdoffAsString(); }), "+5.0E+0");
    EXPECT_GE(remotely([&] { return view->setAutoHoldoffEnabled(false); }), 0);
    EXPECT_FALSE(remotely([&] { return view->isAutoHoldoffEnabled(); }));
    // The view takes the holdoff without a layer, but the model keeps it in the trigger layer.
    // With auto holdoff off, the 5.0 set above is what is sent.
    EXPECT_EQ(modelLayer(RemoteTriggerView::TRIGGER_LAYER)->holdoffAsSent(), 5.0);

    // Three values make both changes happen, false to true and true to false, whatever the state
    // was at the start.
    for (bool on : {false, true, false}) {
        EXPECT_GE(remotely([&] { return view->setContinuous(on); }), 0);
        EXPECT_EQ(remotely([&] { return view->isContinuous(); }), on);
    }
}

TEST_F(RemoteTriggerViewTest, ResetReturnsTheTriggerSystemToItsDefaults)
{
    // Assertions, not expectations: had a change been refused, the defaults read after the reset
    // would prove nothing. One value belongs to a layer, the other is shared.
    ASSERT_GE(remotely([&] { return view->setMeasurementCount(RemoteTriggerView::ARM_LAYER_1, 5); }), 0);
    ASSERT_GE(remotely([&] { return view->setLevel(50); }), 0);
    EXPECT_EQ(remotely([&] { return view->reset(); }), 0);
    EXPECT_EQ(modelLayer(RemoteTriggerView::ARM_LAYER_1)->measurementCount(), 1u);
    EXPECT_EQ(remotely([&] { return view->levelAsString(); }), "+0.00E+0");
}

// The override reaches the inguard as the layer's own live event; the
// inguard's refusal is "trigger ignored".
TEST_F(RemoteTriggerViewTest, SoftwareTriggersOfALayerAndTheirRefusal)
{
    using simulation::InguardEncoder::word;
    const quint32 expected =
        InGuardCommands::liveTriggerCode(TriggerSetupOperation::LIVE_SIGNAL_OVERRIDE_ARM_2);
    // Atomic, because the handler may run on another thread than the one that checks and sets
    // them.
    std::atomic<quint32> received{0};
    std::atomic<bool> refuse{false};
    // Plays the inguard: the low 15 bits carry the trigger code, and the answer repeats it, with
    // bit 15 set to refuse. A code of 3 would come back as 0x0003 or, refused, as 0x8003.
    inguard.setHandler(LIVE_TRIGGER, [&](InGuardMessage const& command, QByteArray const&) {
        const quint32 code = command.payloadAsLong() & 0x7FFFu;
        received = code;
        return word(TRIGGER_LIVE_RESPONSE, refuse ? code | 0x8000u : code);
    });

    EXPECT_EQ(remotely([&] { return view->softTriggerSignal(RemoteTriggerView::ARM_LAYER_2); }), 0);
    EXPECT_EQ(received, expected);
    EXPECT_EQ(remotely([&] { return view->softTriggerImmediate(RemoteTriggerView::TRIGGER_LAYER); }), 0);
    EXPECT_EQ(received, InGuardCommands::liveTriggerCode(TriggerSetupOperation::LIVE_IMMEDIATE_OVERRIDE_TRIGGER));

    // From here the same handler sets bit 15, which the view must turn into the negative code
    // instead of 0.
    refuse = true;
    EXPECT_EQ(remotely([&] { return view->softTriggerImmediate(RemoteTriggerView::ARM_LAYER_1); }), TRIGGER_IGNORED);
}

// Needs no powered instrument: both functions are called without a view and work on the suffix
// list alone.
TEST(RemoteTriggerViewSuffixes, OnlyTheThreeLayersAreAccepted)
{
    struct Case {
        std::vector<unsigned> suffixes;
        short expected;
        Layer layer; // after the call, from ARM layer 1
    };
    // Only the first suffix counts, so {2, 7} is ARM layer 2. 4000000000 becomes -294967296 as a
    // 32-bit int and would pass a signed test for at most 2. The empty list must be refused by its
    // count, before an element is read. A refused list leaves the layer as it was.
    const Case cases[] = {
        {{0}, 0, RemoteTriggerView::TRIGGER_LAYER},
        {{1}, 0, RemoteTriggerView::ARM_LAYER_1},
        {{2, 7}, 0, RemoteTriggerView::ARM_LAYER_2},
        {{3}, SUFFIX_ERROR, RemoteTriggerView::ARM_LAYER_1},
        {{4000000000u}, SUFFIX_ERROR, RemoteTriggerView::ARM_LAYER_1},
        {{}, SUFFIX_ERROR, RemoteTriggerView::ARM_LAYER_1},
    };
    for (const Case& c : cases) {
        // An empty list has no element 0 to read, so it is traced as -1.
        SCOPED_TRACE(c.suffixes.empty() ? -1 : int(c.suffixes[0]));
        const auto count = static_cast<unsigned char>(c.suffixes.size());
        Layer layer = RemoteTriggerView::ARM_LAYER_1;
        EXPECT_EQ(RemoteTriggerView::suffixToLayer(layer, c.suffixes.data(), count), c.expected);
        EXPECT_EQ(layer, c.layer);
        EXPECT_EQ(RemoteTriggerView::validateSuffix(c.suffixes.data(), count), c.expected);
    }
}
