/*
 * Checks drawing and geometry by result: widgets are rendered to images and single pixels or
 * columns are compared, while the editor factory and the text rectangle helpers are checked
 * through the values they return. The tests that paint widgets run under a fixture that installs
 * the style first; the helper tests need no style and use plain TEST.
 */
#include "MainScreen.h"
#include "UiHelpers.h"
#include "WidgetStyle.h"
#include "support/ui/GrabHelpers.h"

#include <QApplication>
#include <QIntValidator>
#include <QLineEdit>
#include <QPainter>
#include <QProgressBar>
#include <QStandardItemModel>

#include <gtest/gtest.h>

#include <memory>

using namespace Kestrune;

namespace {

class WidgetStyleTest : public testing::Test
{
protected:
    // QApplication takes ownership of the style and deletes the one it replaces, so a fresh style
    // per test needs no clean-up.
    void SetUp() override { QApplication::setStyle(new WidgetStyle); }
};

// Whether the edit's left edge shows a frame: a column that is not the base.
bool hasFrame(QLineEdit& edit)
{
    // The base is forced to white so that an unframed edge counts as whitish. For a height of 24
    // the column covers rows 2 to 21, 20 pixels; fewer than 20 whitish ones mean a frame. Two rows
    // at each end are left out.
    QPalette palette = edit.palette();
    palette.setColor(QPalette::Base, Qt::white);
    edit.setPalette(palette);
    const QImage image = Testing::grabImage(&edit);
    return Testing::countPixels(image, QRect(0, 2, 1, image.height() - 4), Testing::isWhitish) < image.height() - 4;
}

} // namespace

TEST_F(WidgetStyleTest, LineEditsLoseTheirFrameOnlyInsideTheMainScreen)
{
    MainScreen screen;
    // The parent is what makes the difference: both edits have the same size, but only this one
    // has the main screen above it.
    auto* inside = new QLineEdit(&screen);
    inside->setFixedSize(100, 24);
    QLineEdit outside;
    outside.setFixedSize(100, 24);

    EXPECT_TRUE(isInsideMainScreen(inside));
    EXPECT_FALSE(isInsideMainScreen(&outside));
    EXPECT_FALSE(hasFrame(*inside));
    EXPECT_TRUE(hasFrame(outside));
}

TEST_F(WidgetStyleTest, ProgressFillsGoldUntilDoneThenGreen)
{
    const struct
    {
        int value;
        QColor colour;
    } cases[] = {{99, QColor(255, 215, 0)}, {100, QColor(42, 223, 85)}};
    for (auto const& row : cases) {
        SCOPED_TRACE(row.value);
        QProgressBar bar;
        bar.setTextVisible(false);
        bar.setFixedSize(200, 20);
        bar.setRange(0, 100);
        bar.setValue(row.value);
        const QImage image = Testing::grabImage(&bar);
        EXPECT_EQ(image.pixelColor(100, 10), row.colour);
        // A pixel close to the left end must have the same colour as the middle, so the fill has
        // to start near the edge.
        EXPECT_EQ(image.pixelColor(3, 10), row.colour);
    }
    // No span, no fill: the groove stays white.
    QProgressBar empty;
    empty.setTextVisible(false);
    empty.setFixedSize(200, 20);
    empty.setRange(0, 0);
    EXPECT_EQ(Testing::grabImage(&empty).pixelColor(100, 10), QColor(Qt::white));
    EXPECT_EQ(WidgetStyle::progressColor(99, 100), QColor(255, 215, 0));
}

TEST(UiHelpersEditor, LengthComesFromTheMaskAndColoursFromTheLightFlag)
{
    // Row 0 carries a mask, row 1 a validator and row 2 neither, which gives the default length.
    // The six mask characters before the semicolon give the length 6.
    QStandardItemModel model(3, 1);
    model.setData(model.index(0, 0), QStringLiteral("999999; "), UiHelpers::USER_MASK_ROLE);
    // The model holds only a pointer, so this owner must outlive the editors that use it.
    auto validator = std::make_unique<QIntValidator>(0, 10);
    model.setData(model.index(1, 0), QVariant::fromValue<QObject*>(validator.get()), UiHelpers::USER_VALIDATION_ROLE);

    const struct
    {
        int row;
        bool isLight;
        int maxLength;
        QColor base;
        bool hasValidator;
    } cases[] = {
        {0, true, 6, Qt::white, false},
        {1, false, UiHelpers::DEFAULT_EDIT_LENGTH, Qt::black, true},
        {2, true, UiHelpers::DEFAULT_EDIT_LENGTH, Qt::white, false},
    };
    QWidget parent;
    for (auto const& row : cases) {
        SCOPED_TRACE(row.row);
        QLineEdit* editor = UiHelpers::editorFactory(model.index(row.row, 0), &parent, row.isLight);
        EXPECT_EQ(editor->parent(), &parent);
        EXPECT_EQ(editor->maxLength(), row.maxLength);
        EXPECT_EQ(editor->palette().color(QPalette::Base), row.base);
        EXPECT_EQ(editor->validator() != nullptr, row.hasValidator);
        EXPECT_FALSE(editor->hasFrame());
        EXPECT_EQ(editor->alignment(), Qt::AlignLeft | Qt::AlignVCenter);
    }
}

TEST(UiHelpersText, RightAlignmentOverrunsWhenTheTextIsWider)
{
    // Nothing is drawn; the canvas only gives the painter font metrics.
    QImage canvas(10, 10, QImage::Format_RGB32);
    QPainter painter(&canvas);
    const int width = painter.fontMetrics().horizontalAdvance(QStringLiteral("Reading"));
    const struct
    {
        QRect rect;
        QRect right;
        QRect arrow;
    } cases[] = {
        {QRect(QPoint(10, 0), QPoint(10 + width + 20, 9)),
         QRect(QPoint(10 + 20, 0), QPoint(10 + width + 20, 9)),
         QRect(QPoint(10 + 20, 0), QPoint(10 + width + 20, 9))},
        {QRect(QPoint(10, 0), QPoint(10 + width - 5, 9)),
         QRect(QPoint(10, 0), QPoint(10 + width, 9)),
         QRect(QPoint(10, 0), QPoint(10 + width - 5, 9))},
    };
    // In a rectangle 20 wider than the text, the left side moves from 10 to 30. In one 5 too
    // narrow, the left side stays at 10 and the right side overruns by 5, except for the arrow
    // variant, which keeps the given right side.
    for (auto const& row : cases) {
        EXPECT_EQ(UiHelpers::textPositionAndSizeWithRightAlignment(QStringLiteral("Reading"), painter, row.rect),
                  row.right);
        EXPECT_EQ(UiHelpers::textPositionAndSizeArrow(QStringLiteral("Reading"), painter, row.rect), row.arrow);
        EXPECT_EQ(UiHelpers::textPositionAndSize(QStringLiteral("Reading"), painter, row.rect).right(),
                  row.rect.left() + width);
    }
}
