#include "widgets/SharedImages.h"

#include "InstrumentException.h"
#include "support/RecordingScreen.h"

#include <QTest>

#include <gtest/gtest.h>

using CustomWidget::SharedImages;

TEST(SharedImages, LoadWithTheFirstUserGoWithTheLastAndReportAMissingImageOnce)
{
    Testing::RecordingScreen screen;
    Kestrune::InstrumentException::attach(&screen);
    Kestrune::InstrumentException::flushPendingNonFatalErrors();

    SharedImages images({QStringLiteral(":/assets_480x272/idle.png"), QStringLiteral(":/assets_480x272/none.png")});
    EXPECT_FALSE(images.isLoaded());
    {
        SharedImages::User first(images);
        SharedImages::User second(images);
        EXPECT_TRUE(images.isLoaded());
        EXPECT_EQ(images.at(0).size(), QSize(26, 12));
        EXPECT_TRUE(images.at(1).isNull());
        ASSERT_TRUE(QTest::qWaitFor([&] { return !screen.errors.isEmpty(); }, 5000));
    }
    EXPECT_FALSE(images.isLoaded());
    ASSERT_EQ(screen.errors.size(), 1);
    EXPECT_TRUE(screen.errors.first().endsWith(QStringLiteral("Missing image :/assets_480x272/none.png")))
        << screen.errors.first().toStdString();
    Kestrune::InstrumentException::detach();
}
