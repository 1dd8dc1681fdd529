// The program's start-up on the test's event loop: the simulated inguard and
// front panel on ptys, the UI manager's state machine driving the managers.
#include "support/ui/InstrumentFixture.h"

#include "Errors.h"
#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "MainScreen.h"
#include "RemoteStorage.h"
#include "UiManager.h"
#include "setup/Capabilities.h"
#include "guardcrossing/MessageTypes.h"

#include <QAbstractState>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMessageBox>

using namespace Kestrune;

namespace {

class PowerOn : public Testing::InstrumentFixture
{
protected:
    void SetUp() override
    {
        InstrumentFixture::SetUp();
        for (QAbstractState* state : uiManager()->findChildren<QAbstractState*>()) {
            QObject::connect(state, &QAbstractState::entered, &recorder,
                             [this, state] { entered << state->objectName(); });
        }
    }

    QString promptText() const { return screen()->findChild<QLabel*>(QStringLiteral("m_pPromptLabel"))->text(); }

    QObject recorder;
    QStringList entered;
};

// A fatal and a non-fatal error of the classes the error reporting knows.
constexpr short FATAL_ERROR_CODE = -22536;
constexpr short NON_FATAL_ERROR_CODE = short(0x9A02);

} // namespace

TEST_F(PowerOn, RunsItsStatesInOrderToTheMainScreen)
{
    powerOn();
    ASSERT_TRUE(waitFor([this] { return entered.contains(QStringLiteral("runningState")); }));
    EXPECT_EQ(entered, (QStringList{"powerOnState", "splashState", "ioPendingState", "hardwarePendingState",
                                    "hardwareReadyState", "powerUpCompleteState", "runningState"}));
    EXPECT_FALSE(uiManager()->splashScreen().isVisible());
    EXPECT_TRUE(screen()->isVisible());
    EXPECT_EQ(uiManager()->splashMessage(), QStringLiteral("Setting up system…"));
    // The inguard was asked for its model before the model areas were set up.
    const QVector<unsigned short> commands = inguardCommands();
    ASSERT_TRUE(commands.contains(MODEL_NUMBER_QUERY));
}

TEST_F(PowerOn, WaitsOnTheSplashWhileTheInguardIsSilent)
{
    inguard.setSilent(true);
    startPowerOn();
    // The I/O side has started talking to the inguard, which never answers.
    ASSERT_TRUE(waitFor([this] { return !inguardCommands().isEmpty(); }));
    EXPECT_TRUE(uiManager()->splashScreen().isVisible());
    EXPECT_EQ(uiManager()->splashMessage(), QStringLiteral("Setting up interface…"));
    EXPECT_FALSE(screen()->isVisible());
    EXPECT_EQ(entered.last(), QStringLiteral("ioPendingState"));
    // The I/O side may end its start-up when the instrument goes.
    inguard.setSilent(false);
}

TEST_F(PowerOn, AFatalErrorRaisedBeforeShowsItsBoxWithTheKeysLocked)
{
    postError(FATAL_ERROR_CODE);
    startPowerOn();

    QMessageBox* box = screen()->fatalErrorBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(waitFor([box] { return box->isVisible(); }));
    EXPECT_TRUE(box->buttons().isEmpty());
    EXPECT_TRUE(box->text().contains(toErrorString(FATAL_ERROR_CODE)));
    EXPECT_TRUE(box->informativeText().startsWith(QStringLiteral("Please contact service center:\n")));
    EXPECT_EQ(box->windowModality(), Qt::WindowModal);
    EXPECT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());
    // No nested event loop: the start-up goes on behind the box.
    EXPECT_TRUE(waitFor([this] { return entered.contains(QStringLiteral("runningState")); }));
}

TEST_F(PowerOn, ANonFatalErrorRaisedBeforeShowsOnlyOnceTheSplashHasClosed)
{
    postError(NON_FATAL_ERROR_CODE, QStringLiteral("early trouble"));
    startPowerOn();

    // Seen right after the running state's own entry action has run.
    QString promptAtSplash;
    QString promptWhenRunning;
    bool isSplashShownWhenRunning = true;
    QObject::connect(uiManager()->findChild<QAbstractState*>(QStringLiteral("powerUpCompleteState")),
                     &QAbstractState::entered, &recorder, [&] {
                         promptAtSplash = promptText();
                         QObject::connect(
                             uiManager()->findChild<QAbstractState*>(QStringLiteral("runningState")),
                             &QAbstractState::entered, &recorder,
                             [&] {
                                 promptWhenRunning = promptText();
                                 isSplashShownWhenRunning = uiManager()->splashScreen().isVisible();
                             },
                             Qt::QueuedConnection);
                     });
    ASSERT_TRUE(waitFor([&] { return !isSplashShownWhenRunning; }));
    EXPECT_FALSE(promptAtSplash.contains(QStringLiteral("early trouble")));
    EXPECT_TRUE(promptWhenRunning.contains(QStringLiteral("early trouble"))) << promptWhenRunning.toStdString();
}

namespace {

class KeyPresses : public QObject
{
public:
    QVector<QPair<int, Qt::KeyboardModifiers>> presses;

protected:
    // Installed on the application after the key filter, so it sees the keys
    // sent to the key filter first.
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched == FrontPanelEvents::instance() && event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            presses.append({key->key(), key->modifiers()});
        }
        return false;
    }
};

} // namespace

TEST_F(PowerOn, PanelKeysPressedByNameReachTheKeyFilter)
{
    powerOn();
    KeyPresses keys;
    QCoreApplication::instance()->installEventFilter(&keys);
    ASSERT_TRUE(pressKey(QStringLiteral("DCV")));
    ASSERT_TRUE(pressKey(QStringLiteral("TRIG SETUP")));
    EXPECT_FALSE(pressKey(QStringLiteral("NO SUCH KEY")));
    ASSERT_TRUE(waitFor([&] { return keys.presses.size() == 2; }));
    EXPECT_EQ(keys.presses.at(0), qMakePair(int(Qt::Key_F13), Qt::KeyboardModifiers(Qt::ShiftModifier)));
    EXPECT_EQ(keys.presses.at(1), qMakePair(int(Qt::Key_F31), Qt::KeyboardModifiers(Qt::ControlModifier)));
    // TRIG SETUP reached the screen: the trigger summary's keys.
    EXPECT_TRUE(waitFor([&] {
        return softkeyTexts() == QStringList{"Reset to\nDefaults", "", "", "", "Extended\nSettings"};
    })) << softkeyTexts().join(QLatin1Char('/')).toStdString();
}

TEST_F(PowerOn, AFatalErrorWhileRunningLocksTheKeysBeforeItsBoxShows)
{
    powerOn();
    ASSERT_FALSE(FrontPanelManager::areFrontPanelKeysLocked());
    KeyPresses keys;
    QCoreApplication::instance()->installEventFilter(&keys);

    postError(FATAL_ERROR_CODE);
    // The box opens from the event loop, never inside the report.
    ASSERT_TRUE(waitFor([this] { return screen()->fatalErrorBox() != nullptr; }));
    QMessageBox* box = screen()->fatalErrorBox();
    EXPECT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());
    EXPECT_TRUE(box->isVisible());
    EXPECT_TRUE(box->buttons().isEmpty());

    // A key pressed now is dropped, also after the function change that
    // power-on restored completes or a later list unlocks the keys. A new
    // version digit from the panel marks that the bytes before it have been
    // handled.
    FrontPanelManager::unlockFrontPanelKeys();
    EXPECT_TRUE(FrontPanelManager::areFrontPanelKeysLocked());
    ASSERT_TRUE(pressKey(QStringLiteral("DCV")));
    ASSERT_TRUE(panel.send("7"));
    ASSERT_TRUE(waitFor([] { return Capabilities::instance()->frontPanelVersion().contains(QLatin1Char('7')); }));
    EXPECT_TRUE(keys.presses.isEmpty()) << "a key pressed under the box got through";
}

// The step that finds the hardware pending reads the instrument's identity
// before the model areas start: the stored serial number and the FPGA's
// build stamp.
TEST_F(PowerOn, ReadsTheCapabilitiesBeforeTheModelStarts)
{
    root.write(Capabilities::FPGA_TIMESTAMP_FILE, "1600000000 stamped\n");
    ASSERT_EQ(RemoteStorage::instance()->setSerialNumber(QStringLiteral("4711234")), 1);
    ASSERT_EQ(Capabilities::instance()->serialNumber(), QStringLiteral("000000"));
    powerOn();
    EXPECT_EQ(Capabilities::instance()->serialNumber(), QStringLiteral("4711234"));
    EXPECT_FALSE(Capabilities::instance()->devOrizeFpgaVersion().isEmpty());
}
