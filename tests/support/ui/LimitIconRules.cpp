#include "LimitIconRules.h"

#include "KeyIndexes.h"
#include "overlays/LimitImages.h"
#include "setup/GlobalSetupOperation.h"

#include <QCoreApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace Kestrune;

namespace Testing {

namespace {

qint64 iconKey(QLabel* icon)
{
    return icon->pixmap(Qt::ReturnByValue).cacheKey();
}

qint64 imageKey(LimitImages::IMAGE image)
{
    return LimitImages::images().at(image).cacheKey();
}

} // namespace

void expectTripsFollowBothSwitches(GlobalSetupOperation* setup, LimitIcons const& icons)
{
    const struct
    {
        char const* name;
        bool master;
        bool own;
        bool exceeded;
    } rows[] = {
        {"master off", false, true, false},
        {"own flag off", true, false, false},
        {"both on", true, true, true},
    };
    for (auto const& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts armed, as a function change leaves it.
        setup->setLimitsEnabled(false);
        setup->onClearAlarmRequested();
        setup->setPrimaryUpperLimitEnabled(row.own);
        setup->setPrimaryLowerLimitEnabled(true);
        setup->setLimitsEnabled(row.master);
        QSignalSpy tripped(setup, &GlobalSetupOperation::primaryUpperLimitTripped);
        setup->onPrimaryUpperLimitTripped();
        ASSERT_EQ(tripped.count(), 1);
        // The icon follows only once the queued notice arrives.
        EXPECT_NE(iconKey(icons.upper), imageKey(LimitImages::UPPER_EXCEEDED));
        QTest::qWait(0);
        QCoreApplication::processEvents();
        EXPECT_EQ(iconKey(icons.upper) == imageKey(LimitImages::UPPER_EXCEEDED), row.exceeded);
        EXPECT_EQ(icons.upper->isVisibleTo(icons.page), row.master && row.own);
    }
    // Clearing the alarm arms the icon again.
    emit setup->clearAlarm();
    EXPECT_EQ(iconKey(icons.upper), imageKey(LimitImages::UPPER_ARMED));
}

void expectLimitsOnWithNeitherEnableBoth(GlobalSetupOperation* setup, LimitIcons const& icons)
{
    setup->setLimitsEnabled(false);
    setup->setPrimaryUpperLimitEnabled(false);
    setup->setPrimaryLowerLimitEnabled(false);
    const QRect readingPlace = icons.reading->geometry();
    setup->onToggleLimitsStatusChanged(KeyIndexes());
    EXPECT_TRUE(setup->isPrimaryUpperLimitEnabled());
    EXPECT_TRUE(setup->isPrimaryLowerLimitEnabled());
    EXPECT_TRUE(icons.upper->isVisibleTo(icons.page));
    EXPECT_TRUE(icons.lower->isVisibleTo(icons.page));
    // The icons keep their space: the reading does not move.
    EXPECT_EQ(icons.reading->geometry(), readingPlace);
    setup->onToggleLimitsStatusChanged(KeyIndexes());
    EXPECT_FALSE(icons.upper->isVisibleTo(icons.page));
    EXPECT_FALSE(icons.lower->isVisibleTo(icons.page));
}

} // namespace Testing
