#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

// Every image the display draws is compiled in at the size its widget expects.
TEST(Assets, EveryImageIsThereAtItsSize)
{
    const struct
    {
        QStringList names;
        QSize size;
    } groups[] = {
        {{"KestruneSplash"}, QSize(480, 272)},
        {{"primary_0", "primary_1", "primary_2", "primary_3", "primary_4", "primary_5", "primary_6", "primary_7",
          "primary_8", "primary_9", "primary_MINUS", "primary_DASH"},
         QSize(32, 56)},
        {{"primary_DECIMAL", "primary_COMMA"}, QSize(12, 56)},
        {{"idle", "waiting", "ready", "waiting_A1", "waiting_A2", "waiting_trig", "arm1_delay", "arm2_delay",
          "trigger_delay", "trigger_fast", "holdoff"},
         QSize(26, 12)},
        {{"RadioSelected", "RadioUnselected", "RadioFocused", "RadioSelectedAndFocused"}, QSize(16, 16)},
        {{"Arrow_navigation", "greyed_ARROW"}, QSize(16, 18)},
        {{"SoftkeyIdle_0", "SoftkeyIdle_1", "SoftkeyPressed"}, QSize(96, 41)},
        {{"Upper_Limit_ON", "Lower_Limit_ON", "Upper_Limit_EXCEEDED", "Lower_Limit_EXCEEDED"}, QSize(28, 26)},
        {{"SMALL_Upper_Limit_ON", "SMALL_Lower_Limit_ON", "SMALL_Upper_Limit_EXCEEDED", "SMALL_lower limit_EXCEEDED"},
         QSize(13, 12)},
        {{"warning"}, QSize(30, 27)},
    };
    for (auto const& group : groups) {
        for (QString const& name : group.names) {
            SCOPED_TRACE(name.toStdString());
            const QImage image(QStringLiteral(":/assets_480x272/%1.png").arg(name));
            EXPECT_EQ(image.size(), group.size);
        }
    }
    // The splash messages are written in black on its light bottom strip.
    const QImage splash(QStringLiteral(":/assets_480x272/KestruneSplash.png"));
    EXPECT_GT(qGray(splash.pixel(240, 262)), 200);
}

// The radio lists are white: on that background the current choice's button
// is the one with a dark centre, and every button shows a dark ring.
TEST(Assets, RadioButtonsReadOnTheWhiteList)
{
    const struct
    {
        const char* name;
        bool isCurrentChoice;
    } buttons[] = {{"RadioSelected", true},
                   {"RadioUnselected", false},
                   {"RadioFocused", false},
                   {"RadioSelectedAndFocused", true}};
    for (auto const& button : buttons) {
        SCOPED_TRACE(button.name);
        QImage shown(16, 16, QImage::Format_RGB32);
        shown.fill(Qt::white);
        QPainter painter(&shown);
        painter.drawImage(0, 0, QImage(QStringLiteral(":/assets_480x272/%1.png").arg(button.name)));
        painter.end();
        const int centre = qGray(shown.pixel(8, 8));
        if (button.isCurrentChoice) {
            EXPECT_LT(centre, 80);
        } else {
            EXPECT_GT(centre, 150);
        }
        EXPECT_LT(qGray(shown.pixel(1, 8)), 80) << "the ring";
    }
}
