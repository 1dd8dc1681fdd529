/*
 * Runs the front panel manager against a simulated panel on a pseudo-terminal and checks the exact
 * text lines it writes. Most tests call start(), which sends the version request and the backlight
 * level, note the line count and compare what comes after it. Commands are queued and go out from
 * the event loop one at a time, each waiting for the panel's "+" or "-"; one that is refused or
 * unanswered is sent four times at most before the next has its turn. Dimming, calls from another
 * thread, a lost line and the LEDs that follow the active function are tested through the same
 * lines.
 */
#include "FrontPanelFixture.h"

#include "FunctionManager.h"
#include "InstrumentException.h"
#include "setup/AccessControl.h"
#include "support/RecordingScreen.h"

#include <QSignalSpy>

#include <algorithm>
#include <thread>

using Kestrune::FrontPanelManager;
using Kestrune::simulation::FrontPanelSimulator;
using Testing::FrontPanelTest;

namespace {

using Lines = std::vector<std::string>;

// Lines received after the first `skip`.
Lines linesAfter(FrontPanelSimulator const& panel, std::size_t skip)
{
    // The lines are copied once, so both iterators belong to the same list even if the panel adds
    // a line meanwhile. A skip past the end gives an empty list: 5 of 3 lines is cut to 3.
    const Lines all = panel.lines();
    return Lines(all.begin() + qMin(skip, all.size()), all.end());
}

// One command and the lines it must produce, in order. The name also becomes part of the test's
// name, so it has to be unique and made of letters and digits.
struct CommandCase
{
    char const* name;
    std::function<void(FrontPanelManager&)> command;
    Lines lines;
};

// GoogleTest finds this by the argument's type, so it must stay in the namespace of CommandCase.
// Without it a failing case would be printed as raw bytes.
void PrintTo(CommandCase const& command, std::ostream* out)
{
    *out << command.name;
}

// A fixture type of its own is needed because the TEST_F tests already use FrontPanelTest, and one
// suite cannot mix TEST_F and TEST_P.
class FrontPanelCommands : public FrontPanelTest, public ::testing::WithParamInterface<CommandCase>
{
};

} // namespace

TEST_F(FrontPanelTest, StartsWithTheVersionRequestAndTheBacklight)
{
    m_panel.setVersion('4');
    start();
    // The backlight scale runs from 50 to 600, 5.5 for each percent, so 325 stands for a
    // brightness of 50.
    EXPECT_EQ(m_panel.lines(), (Lines{"V0,0", "P3,325"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return panelVersion() == QStringLiteral("4"); }, DEADLINE_MS));
}

// The digit alone has to count as the reply. If it did not, the version request would be repeated
// and the backlight command would wait behind the repeats.
TEST_F(FrontPanelTest, AVersionDigitWithoutAcknowledgementAnswersTheRequest)
{
    m_panel.setVersionAcknowledged(false);
    m_panel.setVersion('7');
    start();
    // The backlight followed at once: the request was not sent again.
    EXPECT_EQ(m_panel.lines(), (Lines{"V0,0", "P3,325"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return panelVersion() == QStringLiteral("7"); }, DEADLINE_MS));
}

TEST_F(FrontPanelTest, PortIsSetUpAsThePanelNeedsAndRestoredWhenClosed)
{
    // Taken before the manager opens the port, as the state that closePort() has to bring back.
    const termios before = m_panel.slaveSettings();
    start();
    const termios used = m_panel.slaveSettings();
    EXPECT_EQ(cfgetispeed(&used), speed_t(B57600));
    EXPECT_EQ(cfgetospeed(&used), speed_t(B57600));
    EXPECT_EQ(used.c_cflag & CSIZE, tcflag_t(CS8));
    // A pty keeps no parity, so the even parity asked for is read back
    // from the manager.
    const termios asked = m_manager.portSettings();
    // Parity enabled with the odd flag clear means even parity.
    EXPECT_TRUE(asked.c_cflag & PARENB);
    EXPECT_FALSE(asked.c_cflag & PARODD);
    EXPECT_EQ(asked.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_EQ(cfgetispeed(&asked), speed_t(B57600));
    EXPECT_FALSE(used.c_cflag & CSTOPB);
    EXPECT_FALSE(used.c_cflag & CRTSCTS);
    EXPECT_TRUE(used.c_cflag & CLOCAL);
    EXPECT_TRUE(used.c_cflag & CREAD);
    // The panel's replies are single characters without a line end. Canonical mode would hold them
    // back until a newline, and echo would send them back to the panel as if they were commands.
    EXPECT_FALSE(used.c_lflag & (ICANON | ECHO | ISIG));
    EXPECT_FALSE(used.c_oflag & OPOST);
    // A read waits without limit for its first byte; after that, a gap of 10 tenths of a second
    // ends it.
    EXPECT_EQ(used.c_cc[VMIN], 1);
    EXPECT_EQ(used.c_cc[VTIME], 10);

    m_manager.closePort();
    const termios after = m_panel.slaveSettings();
    EXPECT_EQ(cfgetispeed(&after), cfgetispeed(&before));
    EXPECT_EQ(after.c_cflag, before.c_cflag);
    EXPECT_EQ(after.c_cc[VTIME], before.c_cc[VTIME]);
}

TEST_F(FrontPanelTest, WithoutAPortNothingIsSentAndNothingBreaks)
{
    // With the port's file gone from the test's root directory, opening it has to fail.
    QFile::remove(m_root.file(QString::fromLatin1(FrontPanelManager::PORT_NAME)));
    m_manager.initialize();
    EXPECT_FALSE(m_manager.isReading());
    m_manager.sendLedState(1, true);
    // Commands are written from the event loop, so it has to run once before an empty line list
    // means anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(m_panel.lineCount(), 0u);
}

TEST_P(FrontPanelCommands, SendsTheExactLines)
{
    CommandCase const& command = GetParam();
    start();
    // Leaves out the two lines that start() causes.
    const std::size_t before = m_panel.lineCount();
    command.command(m_manager);
    ASSERT_TRUE(waitForLines(before + command.lines.size()));
    EXPECT_EQ(linesAfter(m_panel, before), command.lines);
}

INSTANTIATE_TEST_SUITE_P(
    Lines, FrontPanelCommands,
    ::testing::Values(
        CommandCase{"LedOn", [](FrontPanelManager& m) { m.sendLedState(3, true); }, {"L3,1"}},
        CommandCase{"LedOff", [](FrontPanelManager& m) { m.sendLedState(12, false); }, {"L12,0"}},
        CommandCase{"LedList", [](FrontPanelManager& m) { m.sendLedListState(8, "1010"); }, {"L8,1010"}},
        CommandCase{"TerminalsHiAndLo",
                    [](FrontPanelManager& m) {
                        // The flags are combined with OR and each sets one digit; the two input
                        // terminals are the first two, LEDs 8 and 9.
                        m.setTerminalIndicators(FrontPanelManager::TI_INPUT_HI_TERMINAL |
                                                FrontPanelManager::TI_INPUT_LO_TERMINAL);
                    },
                    {"L8,1100000"}},
        CommandCase{"TerminalsSenseGuardCable",
                    [](FrontPanelManager& m) {
                        m.setTerminalIndicators(FrontPanelManager::TI_SENSE_HI_TERMINAL |
                                                FrontPanelManager::TI_SENSE_LO_TERMINAL |
                                                FrontPanelManager::TI_GUARD_TERMINAL |
                                                FrontPanelManager::TI_EXT_INTERFACE_CABLE);
                    },
                    {"L8,0001111"}},
        CommandCase{"TerminalsCurrentOnly",
                    [](FrontPanelManager& m) { m.setTerminalIndicators(FrontPanelManager::TI_CURRENT_HI_TERMINAL); },
                    {"L8,0010000"}},
        CommandCase{"TerminalsReset",
                    [](FrontPanelManager& m) { m.setTerminalIndicators(FrontPanelManager::TI_INPUT_RESET_ALL); },
                    {"L8,0000000"}},
        CommandCase{"BacklightDark", [](FrontPanelManager& m) { m.setBackLightBrightness(0); }, {"P3,50"}},
        CommandCase{"BacklightFull", [](FrontPanelManager& m) { m.setBackLightBrightness(100); }, {"P3,600"}},
        CommandCase{"BacklightTruncates", [](FrontPanelManager& m) { m.setBackLightBrightness(33); }, {"P3,231"}},
        CommandCase{"Version", [](FrontPanelManager& m) { m.updateVersion(); }, {"V0,0"}},
        CommandCase{"FunctionLeds",
                    [](FrontPanelManager& m) {
                        using F = Kestrune::FunctionManager;
                        // The order of the functions is not that of the LEDs: DC current is LED 3
                        // and AC volts LED 2. The first six have an LED each, and the seven from
                        // capacitance on share LED 7.
                        for (F::FUNCTION function : {F::FN_DCV, F::FN_DCI, F::FN_ACV, F::FN_ACI, F::FN_OHMS,
                                                     F::FN_DIGITIZE, F::FN_CAPACITANCE, F::FN_COUNTER,
                                                     F::FN_RF_POWER, F::FN_PRT, F::FN_THERMOCOUPLE,
                                                     F::FN_DCI_SHUNT, F::FN_ACI_SHUNT})
                            m.setFunctionIndicator(function, true);
                        // These light nothing.
                        for (F::FUNCTION function : {F::FN_ADJUST, F::FN_SELF_TEST, F::FN_NONE})
                            m.setFunctionIndicator(function, true);
                        // Also closes the list: a line sent for one of the three functions before
                        // it would show up ahead of "L1,0".
                        m.setFunctionIndicator(F::FN_DCV, false);
                    },
                    {"L1,1", "L3,1", "L2,1", "L4,1", "L5,1", "L6,1", "L7,1", "L7,1", "L7,1", "L7,1", "L7,1", "L7,1",
                     "L7,1", "L1,0"}},
        CommandCase{"AllLeds", [](FrontPanelManager& m) { m.setAllLeds(true); },
                    {"L1,1", "L2,1", "L3,1", "L4,1", "L5,1", "L6,1", "L7,1", "L8,1", "L9,1", "L10,1", "L11,1",
                     "L12,1", "L13,1", "L14,1"}}),
    [](::testing::TestParamInfo<CommandCase> const& info) { return std::string(info.param.name); });

TEST_F(FrontPanelTest, PanelRecordsTheLedsItWasToldToLight)
{
    start();
    m_manager.setAllLeds(true);
    m_manager.setTerminalIndicators(FrontPanelManager::TI_GUARD_TERMINAL);
    m_manager.sendLedState(2, false);
    // Counted from the very beginning: two lines from start(), fourteen LEDs, then the terminal
    // list and LED 2.
    ASSERT_TRUE(waitForLines(2 + 14 + 2));
    std::map<int, bool> expected;
    // The terminal list "0000010" rewrites LEDs 8 to 14 and leaves just 13 lit, while LED 2 is put
    // out by the last command. So 1, 3 to 7 and 13 stay on.
    for (int led = 1; led <= 14; ++led)
        expected[led] = led != 2 && (led < 8 || led == 13);
    EXPECT_EQ(m_panel.leds(), expected);
}

TEST_F(FrontPanelTest, ARefusedCommandIsSentFourTimesThenTheNextGoesOut)
{
    start();
    const std::size_t before = m_panel.lineCount();
    // Four refusals use up the first try and all three retries of the first command.
    m_panel.refuseNext(4);
    m_manager.sendLedState(1, true);
    m_manager.sendLedState(2, true);
    ASSERT_TRUE(waitForLines(before + 5));
    EXPECT_EQ(linesAfter(m_panel, before), (Lines{"L1,1", "L1,1", "L1,1", "L1,1", "L2,1"}));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.leds().count(2) == 1; }, DEADLINE_MS));
    // The panel has no entry at all for LED 1, not a dark one, since it never accepted the
    // command.
    EXPECT_EQ(m_panel.leds().count(1), 0u);
}

// The lines are the same as when all four tries are refused. The panel's LED record alone shows
// that the fourth try was accepted.
TEST_F(FrontPanelTest, ACommandAcceptedOnItsLastTryIsNotGivenUp)
{
    start();
    const std::size_t before = m_panel.lineCount();
    m_panel.refuseNext(3);
    m_manager.sendLedState(1, true);
    m_manager.sendLedState(2, true);
    ASSERT_TRUE(waitForLines(before + 5));
    EXPECT_EQ(linesAfter(m_panel, before), (Lines{"L1,1", "L1,1", "L1,1", "L1,1", "L2,1"}));
    EXPECT_TRUE(QTest::qWaitFor([this] { return m_panel.leds().count(2) == 1; }, DEADLINE_MS));
    EXPECT_EQ(m_panel.leds().count(1), 1u);
}

TEST_F(FrontPanelTest, AnUnansweredCommandTimesOutLikeARefusal)
{
    start();
    const std::size_t before = m_panel.lineCount();
    m_manager.setReplyTimeout(10);
    m_panel.setReply(FrontPanelSimulator::Reply::SILENT);
    // The panel answers again from the third command on; switched on the
    // panel's side, as the test may only look after the third has gone out.
    m_panel.setLineObserver([this, before](std::string const&) {
        // Two commands of four tries each make eight lines, after which the panel acknowledges
        // again.
        if (m_panel.lineCount() == before + 8)
            m_panel.setReply(FrontPanelSimulator::Reply::ACKNOWLEDGE);
    });
    m_manager.sendLedState(1, true);
    m_manager.sendLedState(2, true);
    m_manager.sendLedState(3, true);
    // Eight lines for the two unanswered commands and the first of the third.
    ASSERT_TRUE(waitForLines(before + 9));
    // A fourth command goes out once the third is done with: what came before
    // it is all that the third was ever sent.
    m_manager.sendLedState(4, true);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.lines().back() == "L4,1"; }, DEADLINE_MS));
    Lines lines = linesAfter(m_panel, before);
    // Cuts the list at the closing command, so what is left belongs to the first three.
    lines.erase(std::find(lines.begin(), lines.end(), "L4,1"), lines.end());
    // On a busy machine the third command's answer can come after its short
    // time-out: it is then sent again, as often as an unanswered one at most,
    // and nothing else is.
    for (int resent = 0; resent < 3 && lines.size() > 9 && lines.back() == "L3,1"; ++resent)
        lines.pop_back();
    EXPECT_EQ(lines, (Lines{"L1,1", "L1,1", "L1,1", "L1,1", "L2,1", "L2,1", "L2,1", "L2,1", "L3,1"}));
}

// The warnings the manager logs, for a test that can see nothing else once
// the line is gone.
QStringList s_warnings;
// Qt takes a plain function as message handler, one that cannot capture anything, hence the list
// at file scope. Messages other than warnings are dropped while it is installed.
void recordWarning(QtMsgType type, QMessageLogContext const&, QString const& text)
{
    if (type == QtWarningMsg)
        s_warnings.append(text);
}

// A retry whose write fails is treated like an unanswered one: its time-out
// still runs, so the commands queued behind it are not left waiting.
TEST_F(FrontPanelTest, AFailedRetryWriteDoesNotStallTheQueue)
{
    // Losing the line raises a fatal error, which this screen takes up.
    Testing::RecordingScreen screen;
    Kestrune::InstrumentException::attach(&screen);
    start();
    const std::size_t before = m_panel.lineCount();
    // Long enough for the first command to be still among its tries when the line is hung up.
    m_manager.setReplyTimeout(100);
    m_panel.setReply(FrontPanelSimulator::Reply::SILENT);
    m_manager.sendLedState(1, true);
    m_manager.sendLedState(2, true);
    // The first command's first write has to succeed, so that the writes failing after the hang-up
    // are its retries.
    ASSERT_TRUE(waitForLines(before + 1));
    s_warnings.clear();
    const QtMessageHandler previous = qInstallMessageHandler(recordWarning);
    m_panel.hangUp(); // every later write fails
    // The first command has been written already, so a failure in onSendCommand can only come from
    // the second. Seeing it proves that the queue moved on.
    const bool isNextTried = QTest::qWaitFor(
        [] { return s_warnings.filter(QStringLiteral("onSendCommand: Write failed")).size() == 1; }, DEADLINE_MS);
    qInstallMessageHandler(previous);
    Kestrune::InstrumentException::detach();
    EXPECT_TRUE(isNextTried) << s_warnings.join(QLatin1Char('\n')).toStdString();
    // Without a failed retry the test would not have reached the case it is about.
    EXPECT_FALSE(s_warnings.filter(QStringLiteral("onRetryCommand: Write failed")).isEmpty());
}

TEST_F(FrontPanelTest, StrayRepliesDoNotResendOrSkipCommands)
{
    start();
    const std::size_t before = m_panel.lineCount();
    // Nothing awaits a reply: neither may do anything.
    sendAndSettle("+-");
    m_manager.sendLedState(5, true);
    ASSERT_TRUE(waitForLines(before + 1));
    // LED 5 has been answered by now. A refusal that was still acted on would send "L5,1" again or
    // be charged to the next command.
    sendAndSettle("-");
    m_manager.sendLedState(6, true);
    ASSERT_TRUE(waitForLines(before + 2));
    EXPECT_EQ(linesAfter(m_panel, before), (Lines{"L5,1", "L6,1"}));
}

TEST_F(FrontPanelTest, AFullQueueDropsTheNewCommand)
{
    start();
    const std::size_t before = m_panel.lineCount();
    // Sending waits for the event loop, so all 70 meet a queue of 63 places.
    for (int i = 0; i < 70; ++i)
        m_manager.sendLedState(uint8_t(i % 14 + 1), true);
    // Command 63 has i = 62, and 62 % 14 + 1 is LED 7. Had the queue dropped its oldest entries
    // instead, the last line would be LED 14, from i = 69.
    ASSERT_TRUE(waitForLines(before + 63));
    m_manager.updateVersion();
    ASSERT_TRUE(waitForLines(before + 64));
    const Lines sent = linesAfter(m_panel, before);
    EXPECT_EQ(sent.at(62), "L7,1"); // the 63rd command
    EXPECT_EQ(sent.at(63), "V0,0");
    EXPECT_EQ(sent.size(), 64u);
}

TEST_F(FrontPanelTest, TheBacklightDimsAfterTheTimeOutAndAKeyRestoresIt)
{
    start();
    // Level 20 is 50 + 20 × 5.5 = 160 on the panel's scale.
    m_manager.setDimmingLevel(20);
    m_manager.setInactivityCheckInterval(5);
    m_manager.setScreenTimeoutUnit(5);
    // The time-out is counted in units, so 2 units of 5 are over after 10. The shortened unit and
    // check interval keep the test quick.
    m_manager.setScreenTimeout(2);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() == 2; }, DEADLINE_MS));
    EXPECT_EQ(m_panel.backlightLevels(), (std::vector<int>{325, 160}));

    // A brightness change while dimmed waits for the next key.
    m_manager.setBackLightBrightness(100);
    // Locking the keys must not keep a key press from lighting the screen.
    FrontPanelManager::lockFrontPanelKeys();
    sendAndSettle("A");
    // At least three, as the screen may have dimmed again before the test looks; the levels are
    // therefore checked by position.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() >= 3; }, DEADLINE_MS));
    EXPECT_EQ(m_panel.backlightLevels().at(2), 600);
    // It dims again, once, when left alone.
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() >= 4; }, DEADLINE_MS));
    EXPECT_EQ(m_panel.backlightLevels().at(3), 160);
}

TEST_F(FrontPanelTest, ANewScreenTimeOutLightsADimmedScreen)
{
    start();
    m_manager.setInactivityCheckInterval(5);
    m_manager.setScreenTimeoutUnit(5);
    m_manager.setScreenTimeout(1);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() == 2; }, DEADLINE_MS));
    // The new time-out has to light the screen by itself, without a key press, and bring back 325,
    // the level before dimming. No dimming level was set here, so the dimmed level is 50, the
    // lowest of the scale.
    m_manager.setScreenTimeout(0);
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() == 3; }, DEADLINE_MS));
    EXPECT_EQ(m_panel.backlightLevels(), (std::vector<int>{325, 50, 325}));
}

TEST_F(FrontPanelTest, SettersFromAnotherThreadArriveInOrder)
{
    start();
    const std::size_t before = m_panel.lineCount();
    std::thread ioThread([this] {
        m_manager.setDimmingLevel(100);
        m_manager.setBackLightBrightness(0);
        m_manager.sendLedState(4, true);
        m_manager.setScreenTimeout(0);
    });
    // All four calls have been made before the test's event loop runs again, so their effects must
    // wait in order until then.
    ioThread.join();
    ASSERT_TRUE(waitForLines(before + 2));
    // The dimming level and the time-out change settings and send no line of their own.
    EXPECT_EQ(linesAfter(m_panel, before), (Lines{"P3,50", "L4,1"}));
}

TEST_F(FrontPanelTest, EndOfFileIsReportedOnceAndReadingStops)
{
    Testing::RecordingScreen screen;
    Kestrune::InstrumentException::attach(&screen);
    Kestrune::InstrumentException::flushPendingFatalErrors();
    start();
    m_panel.hangUp();
    ASSERT_TRUE(QTest::qWaitFor([this] { return !m_manager.isReading(); }, DEADLINE_MS));
    // Lets a second report, if there were one, reach the screen before it is detached.
    QCoreApplication::processEvents();
    Kestrune::InstrumentException::detach();
    // An assertion that ends the test, because first() must not be called on an empty list.
    ASSERT_EQ(screen.fatalErrors.size(), 1);
    EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("0xa836")));
    EXPECT_TRUE(screen.fatalErrors.first().contains(QStringLiteral("Read failed for port: ")));
}

TEST_F(FrontPanelTest, TheActiveFunctionLightsItsKey)
{
    using Kestrune::FunctionManager;
    start();
    const std::size_t before = m_panel.lineCount();
    // The function manager reaches the panel and the access control through these instance
    // pointers. They are set by hand to the test's own objects and must be cleared before those
    // go.
    FrontPanelManager::m_pInstance = &m_manager;
    Kestrune::AccessControl accessControl;
    Kestrune::AccessControl::m_pInstance = &accessControl;
    {
        // The inner scope ends the function manager first, while the other two instance pointers
        // are still set.
        FunctionManager functions;
        FunctionManager::m_pInstance = &functions;
        functions.initialize();
        functions.unlockFunctionChanges();
        functions.gotoLastPrimaryFunction();
        ASSERT_TRUE(QTest::qWaitFor([&] { return functions.activePrimaryFunction() == FunctionManager::FN_DCV; },
                                    DEADLINE_MS));
        // No inguard takes part, so the test itself reports the transaction as complete; that is
        // what opens the lock for setDci().
        functions.onIoTransactionComplete(true);
        ASSERT_TRUE(QTest::qWaitFor([&] { return !functions.isFunctionInterfaceLocked(); }, DEADLINE_MS));

        ASSERT_EQ(functions.setDci(), Kestrune::MR_PENDING);
        ASSERT_TRUE(QTest::qWaitFor([&] { return functions.activePrimaryFunction() == FunctionManager::FN_DCI; },
                                    DEADLINE_MS));
        // Indexing gives false as long as the panel has no entry for LED 3, so this waits for the
        // entry as well as for its value.
        ASSERT_TRUE(QTest::qWaitFor([&] { return m_panel.leds()[3]; }, DEADLINE_MS));
        // DC volts went dark before DC current lit; nothing else touched the
        // function keys.
        Lines functionKeys;
        // Keeps the two function keys involved and passes over the other lines, so that a repeated
        // or misplaced change of either would fail the comparison.
        for (std::string const& line : linesAfter(m_panel, before)) {
            if (line == "L1,1" || line == "L1,0" || line == "L3,1" || line == "L3,0")
                functionKeys.push_back(line);
        }
        EXPECT_EQ(functionKeys, Lines({"L1,1", "L1,0", "L3,1"}));
        FunctionManager::m_pInstance = nullptr;
    }
    Kestrune::AccessControl::m_pInstance = nullptr;
    FrontPanelManager::m_pInstance = nullptr;
}
