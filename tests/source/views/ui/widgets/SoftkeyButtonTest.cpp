#include "widgets/SoftkeyButton.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "support/ui/GrabHelpers.h"

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <utility>

using CustomWidget::SoftkeyButton;
using namespace Testing;

namespace {

constexpr int WIDTH = 96;
constexpr int HEIGHT = 41;
constexpr int MIDDLE = HEIGHT / 2;

// Text pixels are counted inside the face, clear of its rim.
QRect inner(int top, int bottom)
{
    return QRect(QPoint(4, top), QPoint(WIDTH - 5, bottom));
}

// The mean row of the pixels that match, or -1.
double meanRow(QImage const& image, std::function<bool(QColor const&)> const& match)
{
    double sum = 0;
    int count = 0;
    for (int y = 3; y < HEIGHT - 3; ++y) {
        const int row = countPixels(image, QRect(4, y, WIDTH - 8, 1), match);
        sum += double(row) * y;
        count += row;
    }
    return count > 0 ? sum / count : -1;
}

class SoftkeyButtonLook : public testing::Test
{
protected:
    void SetUp() override { button.setFixedSize(WIDTH, HEIGHT); }
    QImage look() { return grabImage(&button); }

    SoftkeyButton button;
};

} // namespace

TEST_F(SoftkeyButtonLook, LabelsValuesAndTheirBands)
{
    struct Case
    {
        char const* name;
        std::function<void(SoftkeyButton&)> set;
        QString line1;
        QString line2;
        bool isValueShown;
        // Where black and yellow text lies: -1 none, else its mean row range.
        double blackFrom, blackTo, yellowFrom, yellowTo;
    };
    const Case cases[] = {
        {"two-part label", [](SoftkeyButton& b) { b.setLabel(STR_SK_SCHEME_0); }, "Scheme 0", "(legacy)", false,
         MIDDLE - 3, MIDDLE + 3, -1, -1},
        {"label and value",
         [](SoftkeyButton& b) {
             b.setLabel(STR_SK_SCHEME_0);
             b.setValue(STR_DCV);
         },
         "Scheme 0", "DCV", true, 4, MIDDLE - 1, MIDDLE, HEIGHT - 4},
        {"value emptied after a two-part label",
         [](SoftkeyButton& b) {
             b.setLabel(STR_SK_SCHEME_0);
             b.setValue(STR_NULL);
         },
         "Scheme 0", "", false, (MIDDLE + 14) / 2.0 - 2, (MIDDLE + 14) / 2.0 + 2, -1, -1},
        {"a value's bar becomes a blank",
         [](SoftkeyButton& b) {
             b.setLabel(STR_DCV);
             b.setValue(STR_SK_SCHEME_0);
         },
         "DCV", "Scheme 0 (legacy)", true, 4, MIDDLE - 1, MIDDLE, HEIGHT - 4},
        {"single-part label keeps line 2 and the value flag",
         [](SoftkeyButton& b) {
             b.setValue(STR_DCV);
             b.setLabel(STR_SK_SCHEME_0);
             b.setLabel(STR_DCV);
         },
         "DCV", "(legacy)", false, MIDDLE - 3, MIDDLE + 3, -1, -1},
        {"highlighted one-line label",
         [](SoftkeyButton& b) {
             b.setValue(STR_NULL);
             b.setLabel(STR_DCV);
             b.setButtonHilighted(true);
         },
         "DCV", "", false, -1, -1, (MIDDLE + 14) / 2.0 - 2, (MIDDLE + 14) / 2.0 + 2},
    };
    for (Case const& row : cases) {
        SCOPED_TRACE(row.name);
        SoftkeyButton key;
        key.setFixedSize(WIDTH, HEIGHT);
        row.set(key);
        EXPECT_EQ(key.line1(), row.line1);
        EXPECT_EQ(key.line2(), row.line2);
        EXPECT_EQ(key.isValueShown(), row.isValueShown);

        const QImage image = grabImage(&key);
        const double black = meanRow(image, isBlackish);
        const double yellow = meanRow(image, isYellowish);
        if (row.blackFrom < 0) {
            EXPECT_EQ(black, -1);
        } else {
            EXPECT_GE(black, row.blackFrom);
            EXPECT_LE(black, row.blackTo);
        }
        if (row.yellowFrom < 0) {
            EXPECT_EQ(yellow, -1);
        } else {
            EXPECT_GE(yellow, row.yellowFrom);
            EXPECT_LE(yellow, row.yellowTo);
        }
    }
}

TEST_F(SoftkeyButtonLook, DisabledKeysShowOnlyTheirFace)
{
    const QImage face = look();
    button.setLabel(STR_SK_SCHEME_0);
    button.setValue(STR_DCV);
    EXPECT_NE(look(), face);

    button.setButtonDisabled(true);
    EXPECT_FALSE(button.isEnabled());
    EXPECT_EQ(look(), face);
    button.setDown(true);
    const QImage pressed = look();
    EXPECT_EQ(countPixels(pressed, inner(3, HEIGHT - 4), isYellowish), 0);

    button.setButtonDisabled(false);
    button.setDown(false);
    EXPECT_NE(look(), face);
}

TEST_F(SoftkeyButtonLook, HighlightFollowsOnlyHilightableKeys)
{
    // A one-line label: a key starts with a value line until told otherwise.
    button.setValue(STR_NULL);
    button.setLabel(STR_DCV);
    button.onLabelHilightChanged(true);
    EXPECT_TRUE(button.isLabelHilighted());

    button.setHilightable(false);
    EXPECT_FALSE(button.isLabelHilighted()) << "switching it off clears the highlight";
    button.onLabelHilightChanged(true);
    EXPECT_FALSE(button.isLabelHilighted());
    EXPECT_EQ(countPixels(look(), inner(3, HEIGHT - 4), isYellowish), 0);

    button.setButtonHilighted(true);
    EXPECT_TRUE(button.isLabelHilighted());
    EXPECT_GT(countPixels(look(), inner(3, HEIGHT - 4), isYellowish), 0);

    button.clear();
    EXPECT_EQ(button.line1(), QString());
    EXPECT_EQ(button.line2(), QString());
}

namespace {

// The columns where a key differs from its bare face: its text's.
std::pair<int, int> inkedColumns(QImage const& key, QImage const& face)
{
    int first = -1;
    int last = -1;
    for (int x = 0; x < key.width(); ++x) {
        for (int y = 0; y < key.height(); ++y) {
            if (key.pixel(x, y) != face.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
        }
    }
    return {first, last};
}

} // namespace

// A long name, as labels and as values, is shortened in the middle to fit
// inside the face's rim, not drawn over it from edge to edge.
TEST_F(SoftkeyButtonLook, LongNamesAreFittedInsideTheRim)
{
    const QImage face = look();
    const struct
    {
        INTERNATIONAL_STRING language;
        INTERNATIONAL_STRING name;
        bool isValue;
    } cases[] = {
        {STR_GERMAN, STR_SK_RESET_TO_DEFAULTS, false},
        {STR_GERMAN, STR_SK_RESET_TO_DEFAULTS, true},
        {STR_ENGLISH, STR_SK_RESET_TO_DEFAULTS, false},
    };
    for (auto const& row : cases) {
        language::setDictionary(row.language);
        SCOPED_TRACE(language::translateToString(row.name).toStdString());
        SoftkeyButton key;
        key.setFixedSize(WIDTH, HEIGHT);
        if (row.isValue) {
            key.setLabel(STR_DCV);
            key.setValue(row.name);
        } else {
            key.setLabel(row.name);
        }
        const auto [first, last] = inkedColumns(grabImage(&key), face);
        EXPECT_GE(first, inner(0, 0).left());
        EXPECT_LE(last, inner(0, 0).right());
        EXPECT_GT(last - first, WIDTH / 2);
    }
    language::setDictionary(STR_ENGLISH);
}

// Black labels and yellow values keep a contrast of 3:1 against every face,
// measured under the label band and under the value band.
TEST(SoftkeyFaces, KeepTextContrastUnderBothBands)
{
    const QString faces[] = {SoftkeyButton::idleImagePath(0), SoftkeyButton::idleImagePath(1),
                             QStringLiteral(":/assets_480x272/SoftkeyPressed.png")};
    for (QString const& path : faces) {
        SCOPED_TRACE(path.toStdString());
        const QImage face = QImage(path).convertToFormat(QImage::Format_RGB32);
        ASSERT_EQ(face.size(), QSize(WIDTH, HEIGHT));
        for (QRect const& band : {inner(4, MIDDLE - 1), inner(MIDDLE, HEIGHT - 5)}) {
            double darkest = 1.0;
            double lightest = 0.0;
            for (int y = band.top(); y <= band.bottom(); ++y) {
                for (int x = band.left(); x <= band.right(); ++x) {
                    const double l = luminance(face.pixelColor(x, y));
                    darkest = std::min(darkest, l);
                    lightest = std::max(lightest, l);
                }
            }
            // The worst pixel of the band against each text colour.
            EXPECT_GE((darkest + 0.05) / 0.05, 3.0) << "black label";
            EXPECT_GE((luminance(Kestrune::UiHelpers::getQuarlYellowColor()) + 0.05) / (lightest + 0.05), 3.0)
                << "yellow value";
        }
    }
}
