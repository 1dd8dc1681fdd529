// Calibration adjustment from the model to the simulated inguard and back.
#include "IoManagerFixture.h"

#include "CalibrationScript.h"
#include "InguardSimulator.h"
#include "primary/AdjustOperation.h"
#include "setup/AccessControl.h"
#include "support/Passcodes.h"

#include <QSignalSpy>

#include <algorithm>
#include <cstring>
#include <memory>

using namespace Kestrune;
using Testing::commandBytes;

namespace {

class CalibrationRelays : public Testing::IoManagerRelays
{
protected:
    void SetUp() override
    {
        IoManagerRelays::SetUp();
        script = std::make_unique<simulation::CalibrationScript>(simulator);
        restoreLastFunction();
    }

    void TearDown() override
    {
        IoManagerRelays::TearDown();
        script.reset();
    }

    bool wasSent(QByteArray const& command) const
    {
        return waitFor([&] {
            const QVector<InGuardMessage> sent = received();
            return std::any_of(sent.cbegin(), sent.cend(),
                               [&](InGuardMessage const& message) { return message.bytes() == command; });
        });
    }

    bool prompted(QString const& text)
    {
        return waitFor([&] { return screen.prompts.contains(text); });
    }

    std::unique_ptr<simulation::CalibrationScript> script;
};

} // namespace

TEST_F(CalibrationRelays, AUserAdjustsOnePointAndLeaves)
{
    root.write(AccessControl::PASSWORD_FILE, "User:" + Testing::passcodeDigest(QStringLiteral("1234")) + "\n");
    accessControl.readPasswords(root.file(AccessControl::PASSWORD_FILE));
    InGuardMessage::ADJUST_INFO point{};
    point.target = 10.0;
    point.targetMinimum = 9.0;
    point.targetMaximum = 11.0;
    point.pointId = 201;
    point.mode = AdjustOperation::DCV_MODE;
    std::strcpy(point.pointName, "10 V");
    script->setPointList({201, 202});
    script->addPoint(point);

    AdjustOperation* pAdjust = AdjustOperation::instance();
    QSignalSpy ready(pAdjust, &AdjustOperation::adjustReady);
    const FunctionManager::ADJUST_ENTRY entry = functions.setAdjust(QStringLiteral("1234"));
    EXPECT_GE(entry.accessResult, 0);
    ASSERT_EQ(entry.functionChangeResult, MR_PENDING);
    EXPECT_TRUE(wasSent(commandBytes(FUNCTION_CHANGE_TOKEN, 17)));
    EXPECT_TRUE(wasSent(commandBytes(CAL_QUERY, 0)));
    EXPECT_TRUE(wasSent(commandBytes(ADJUST_STEPS_LIST_QUERY)));

    // The point list deselects every point and makes adjustment ready.
    ASSERT_TRUE(waitFor([&] { return ready.size() == 1; }));
    EXPECT_TRUE(lastListIs({commandBytes(ADJUST_POINT, 0)}));
    ASSERT_TRUE(waitFor([this] { return !functions.isFunctionInterfaceLocked(); }));

    pAdjust->setAdjustDefaultStep();
    EXPECT_TRUE(lastListIs({commandBytes(ADJUST_POINT, 201)}));
    ASSERT_TRUE(waitFor([&] { return pAdjust->getPoint() == 201; }));
    EXPECT_EQ(pAdjust->target(), 10.0);
    EXPECT_EQ(pAdjust->getPointName(), "10 V");

    ASSERT_EQ(pAdjust->setTarget(10.5), MR_OK);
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
