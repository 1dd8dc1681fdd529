// Calibration adjustment from the model to the simulated inguard and back.
#include "IoManagerFixture.h"

#include "CalibrationScript.h"
#include "InguardSimulator.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "primary/SelfTestOperation.h"
#include "setup/GlobalSetupOperation.h"
#include "support/Passcodes.h"
#include "support/RecordingMountLayer.h"
#include "usb/UsbDevice.h"

#include <QDir>
#include <QRegularExpression>

#include <QSignalSpy>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Kestrune;
using Testing::commandBytes;

namespace {

// Adds a script of calibration and self-test answers to the simulated inguard of the base fixture,
// with helpers that poll, since commands and prompts arrive some time after the call that causes
// them.
class CalibrationRelays : public Testing::IoManagerRelays
{
protected:
    void SetUp() override
    {
        IoManagerRelays::SetUp();
        // Needs the simulator, so it comes after the base SetUp, and it is in place before the
        // last function is restored.
        script = std::make_unique<simulation::CalibrationScript>(simulator);
        restoreLastFunction();
    }

    void TearDown() override
    {
        // The base shuts down first, while the script built on its simulator still exists; the
        // script goes last.
        IoManagerRelays::TearDown();
        script.reset();
    }

    bool wasSent(QByteArray const& command) const
    {
        // Searches everything received so far, so a command sent earlier in the test also matches.
        // Use lastListIs() where position or grouping matters.
        return waitFor([&] {
            const QVector<InGuardMessage> sent = received();
            return std::any_of(sent.cbegin(), sent.cend(),
                               [&](InGuardMessage const& message) { return message.bytes() == command; });
        });
    }

    bool prompted(QString const& text)
    {
        // Matches the whole text against all prompts so far; it cannot tell a repeated prompt from
        // the first one.
        return waitFor([&] { return screen.prompts.contains(text); });
    }

    std::unique_ptr<simulation::CalibrationScript> script;
};

// The self test with a stick in the temporary root, mounted by a recording layer.
class SelfTestRelays : public CalibrationRelays
{
protected:
    void SetUp() override
    {
        CalibrationRelays::SetUp();
        QDir().mkpath(root.file("/mnt"));
        root.write("/dev/sdb1", {});
        // The mount layer is shared by the whole class UsbDevice, so it is replaced before the
        // stick is announced below, and no real mount can take place.
        Quarl::usb::UsbDevice::setMountLayer(mountLayer);
        Quarl::usb::UsbDeviceInfo stick;
        stick.deviceNode = "/dev/sdb1";
        GlobalSetupOperation::instance()->onDeviceAdded(stick);

        script->setSelfTestSteps({5, 6, 7});
        for (quint16 id : {5, 6, 7}) {
            InGuardMessage::SELF_TEST_POINT_INFO info{};
            // All steps share these limits, 0.1 either side of 1.0. Step 5 measures 1.25, which is
            // 0.25 off or 2.5 times the allowed deviation, hence its 250 percent.
            info.nominalValue = 1.0;
            info.lowLimit = 0.9;
            info.highLimit = 1.1;
            info.stepId = id;
            // Links the steps into a chain, 5 to 6 to 7, with 0 as its end.
            info.nextStepId = id < 7 ? quint16(id + 1) : 0;
            // The quotes in the first description exercise the escaping in the log file.
            std::strcpy(info.description, id == 5 ? "DC \"zero\"" : "AC gain");
            // The first step fails.
            script->addSelfTestStep(info, {id == 5 ? 1.25 : 1.0, id == 5 ? 250.0 : 0.0, quint8(id == 5 ? 0 : 1)});
        }
        ASSERT_EQ(functions.setSelfTest(), MR_PENDING);
        // The change is only pending when setSelfTest() returns. Both conditions are needed: the
        // function must be active and its interface unlocked before the steps are requested.
        ASSERT_TRUE(waitFor([this] {
            return functions.activePrimaryFunction() == FunctionManager::FN_SELF_TEST
                && !functions.isFunctionInterfaceLocked();
        }));
        selfTest()->getSelfTestStepsList();
        ASSERT_TRUE(waitFor([this] { return selfTest()->stepList().size() == 3; }));
    }
    void TearDown() override
    {
        // Static state outlives the fixture, so without this the next test would still use this
        // recording layer.
        Quarl::usb::UsbDevice::setMountLayer(nullptr);
        CalibrationRelays::TearDown();
    }

    SelfTestOperation* selfTest() const { return SelfTestOperation::instance(); }

    // Runs to its end and answers whether it ended.
    bool run()
    {
        // The spy has to exist before the start, or an early signal would be lost. Despite its
        // name the signal also marks a run that reaches its normal end.
        QSignalSpy ended(selfTest(), &SelfTestOperation::runSelfTestAborted);
        selfTest()->startSelfTest();
        return waitFor([&] { return ended.size() == 1; });
    }

    // Hidden files are included so that a temporary file left behind cannot go unnoticed.
    QStringList logFiles() const { return QDir(root.file("/mnt")).entryList(QDir::Files | QDir::Hidden); }

    // The step numbers in the order they were sent, repeats included, which shows both the loops
    // and the point where a run stopped.
    QVector<quint32> stepsSent() const
    {
        QVector<quint32> steps;
        for (InGuardMessage const& message : received()) {
            if (message.type() == SELF_TEST_STEP)
                steps.append(message.payloadAsLong());
        }
        return steps;
    }

    // Shared with UsbDevice, so the test can read the recorded calls and turn on refusal after
    // handing it over.
    std::shared_ptr<Testing::RecordingMountLayer> mountLayer = std::make_shared<Testing::RecordingMountLayer>();
};

} // namespace

TEST_F(CalibrationRelays, AUserAdjustsOnePointAndLeaves)
{
    // The file holds a digest, not the passcode, and must be read in before setAdjust() can grant
    // access.
    root.write(AccessControl::PASSWORD_FILE, "User:" + Testing::passcodeDigest(QStringLiteral("1234")) + "\n");
    accessControl.readPasswords(root.file(AccessControl::PASSWORD_FILE));
    InGuardMessage::ADJUST_INFO point{};
    point.target = 10.0;
    point.targetMinimum = 9.0;
    point.targetMaximum = 11.0;
    point.pointId = 201;
    point.mode = AdjustOperation::DCV_MODE;
    std::strcpy(point.pointName, "10 V");
    // Two points are listed but just the first is described, since the test never selects the
    // second.
    script->setPointList({201, 202});
    script->addPoint(point);

    AdjustOperation* pAdjust = AdjustOperation::instance();
    // Watches from before the function change, because readiness can follow at any moment after
    // it.
    QSignalSpy ready(pAdjust, &AdjustOperation::adjustReady);
    const FunctionManager::ADJUST_ENTRY entry = functions.setAdjust(QStringLiteral("1234"));
    EXPECT_GE(entry.accessResult, 0);
    ASSERT_EQ(entry.functionChangeResult, MR_PENDING);
    EXPECT_TRUE(wasSent(commandBytes(FUNCTION_CHANGE_TOKEN, 17)));
    EXPECT_TRUE(wasSent(commandBytes(CAL_QUERY, 0)));
    EXPECT_TRUE(wasSent(commandBytes(ADJUST_STEPS_LIST_QUERY)));

    // The point list deselects every point and makes adjustment ready.
    ASSERT_TRUE(waitFor([&] { return ready.size() == 1; }));
    // Point 0 selects none.
    EXPECT_TRUE(lastListIs({commandBytes(ADJUST_POINT, 0)}));
    ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));

    pAdjust->setAdjustDefaultStep();
    EXPECT_TRUE(lastListIs({commandBytes(ADJUST_POINT, 201)}));
    // The model takes over the point's data once the inguard has answered, so target and name are
    // read only after this wait.
    ASSERT_TRUE(waitFor([&] { return pAdjust->getPoint() == 201; }));
    EXPECT_EQ(pAdjust->target(), 10.0);
    EXPECT_EQ(pAdjust->getPointName(), "10 V");

    // 10.5 lies within the point's 9 to 11.
    ASSERT_EQ(pAdjust->setTarget(10.5), MR_OK);
    // The script answers an adjustment with this code, so it is set before each adjust(): 1 ends
    // in Done, 6 in the limit message.
    script->setActivityCode(1);
    pAdjust->adjust();
    EXPECT_TRUE(wasSent(commandBytes(ADJUST_VALUE, 10.5)));
    EXPECT_TRUE(prompted("Adjust operation: Done"));
    script->setActivityCode(6);
    pAdjust->adjust();
    EXPECT_TRUE(prompted("Adjust operation: Signal outside limits"));

    pAdjust->onExitAdjust();
    EXPECT_TRUE(waitFor([this] {
        return functions.activePrimaryFunction() == FunctionManager::FN_DCV && !functions.isFunctionInterfaceLocked();
    }));
    EXPECT_FALSE(pAdjust->isEnabled());
}

TEST_F(SelfTestRelays, ARunOfTwoLoopsLogsEachLoopOnTheStick)
{
    ASSERT_EQ(selfTest()->setSelfTestLoopCount(2), MR_OK);
    ASSERT_EQ(selfTest()->setSelfTestSaveToUSBStatus(SelfTestOperation::SAVE_TO_USB_YES), MR_OK);
    ASSERT_TRUE(run());
    // Both loops send the three steps and a single 0 follows the last one. It is waited for
    // because it may arrive after the end signal.
    EXPECT_TRUE(waitFor([this] { return stepsSent() == QVector<quint32>({5, 6, 7, 5, 6, 7, 0}); }))
        << stepsSent().size();
    // Failures add up over the loops, step 5 failing once in each, while the total stays at the
    // three steps of one loop.
    EXPECT_EQ(selfTest()->statusText(), "2 of 3 tests failed.");

    // One whole file per loop, no temporary file left.
    const QStringList files = logFiles();
    ASSERT_EQ(files.size(), 2) << files.join(' ').toStdString();
    // Serial number, eight digits, six digits and the loop number. Anchoring both ends rejects
    // names with anything added, such as a temporary suffix.
    const QRegularExpression name(QStringLiteral("\\ASELFTEST_%1_\\d{8}_\\d{6}_[12]\\.csv\\z")
                                      .arg(QRegularExpression::escape(capabilities->serialNumber())));
    for (QString const& file : files) {
        EXPECT_TRUE(name.match(file).hasMatch()) << file.toStdString();
        const QStringList lines = QString::fromUtf8(root.read("/mnt/" + file)).split('\n', Qt::SkipEmptyParts);
        // The heading and one line for each of the three steps.
        ASSERT_EQ(lines.size(), 4);
        EXPECT_EQ(lines[0], "\"Test Id\",\"Description\",\"Nominal\",\"Limit - Low\",\"Limit - High\","
                            "\"Measured\",\"Percent\",\"Pass\"");
        // Quotes inside a field are doubled, and the measured value carries one decimal more than
        // the nominal value and limits.
        EXPECT_EQ(lines[1], "5,\"DC \"\"zero\"\"\",1.0000e+00,9.0000e-01,1.1000e+00,1.25000e+00,250.0,FAIL");
        EXPECT_EQ(lines[2], "6,\"AC gain\",1.0000e+00,9.0000e-01,1.1000e+00,1.00000e+00,0.0,OK");
    }
    // The stick is mounted and unmounted once per loop, not held for the whole run.
    EXPECT_EQ(mountLayer->mounts, std::vector<std::string>(2, "/dev/sdb1 /mnt vfat"));
    EXPECT_EQ(mountLayer->unmounts.size(), 2u);
    EXPECT_TRUE(prompted(QStringLiteral("USB device can be removed.")));
}

TEST_F(SelfTestRelays, AStickThatDoesNotMountGetsNoLogAndTheRunGoesOn)
{
    mountLayer->isRefusing = true;
    ASSERT_EQ(selfTest()->setSelfTestSaveToUSBStatus(SelfTestOperation::SAVE_TO_USB_YES), MR_OK);
    ASSERT_TRUE(run());
    EXPECT_TRUE(waitFor([this] {
        return std::any_of(screen.errors.begin(), screen.errors.end(),
                           [](QString const& e) { return e.endsWith(QStringLiteral("I/O operation failed")); });
    }));
    // One loop, one failure: all the steps were still run although the log could not be written.
    EXPECT_EQ(selfTest()->statusText(), "1 of 3 tests failed.");
    EXPECT_TRUE(logFiles().isEmpty());
    // A mount that failed must not be followed by an unmount, nor by the prompt that the stick can
    // be removed.
    EXPECT_TRUE(mountLayer->unmounts.empty());
    EXPECT_FALSE(screen.prompts.contains(QStringLiteral("USB device can be removed.")));
}

TEST_F(SelfTestRelays, AMountPointThatIsNoFolderGetsNoLog)
{
    // The recording layer accepts the mount without touching the folder, so the failure comes
    // later, when the log is to be written.
    ASSERT_TRUE(QDir(root.file("/mnt")).removeRecursively());
    ASSERT_EQ(selfTest()->setSelfTestSaveToUSBStatus(SelfTestOperation::SAVE_TO_USB_YES), MR_OK);
    ASSERT_TRUE(run());
    EXPECT_TRUE(waitFor([this] {
        return std::any_of(screen.errors.begin(), screen.errors.end(),
                           [](QString const& e) { return e.endsWith(QStringLiteral("I/O operation failed")); });
    }));
    EXPECT_FALSE(QFileInfo::exists(root.file("/mnt")));
    // What was mounted is unmounted again.
    EXPECT_EQ(mountLayer->unmounts.size(), 1u);
}

TEST_F(SelfTestRelays, AFactoryRunWithRunToFailStopsAtTheFirstFailure)
{
    ASSERT_EQ(selfTest()->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST), MR_OK);
    ASSERT_EQ(selfTest()->setSelfTestRunToFailStatus(SelfTestOperation::RUN_TO_FAIL_YES), MR_OK);
    ASSERT_TRUE(run());
    EXPECT_EQ(selfTest()->numberOfFailures(), 1);
    // Step 5 fails, so 6 and 7 are never sent.
    EXPECT_EQ(stepsSent(), QVector<quint32>({5}));
    EXPECT_TRUE(wasSent(commandBytes(SELF_TEST_LIMITS, 2)));
}
