#include "popups/DelegatePainting.h"

#include <QFont>
#include <QFontDatabase>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace CustomWidget;

namespace {

constexpr int CELL_WIDTH = 100;
constexpr int CELL_HEIGHT = 18;

// The lowest row holding dark ink within the columns, -1 for none.
int lowestInkRow(QImage const& image, int left, int right)
{
    for (int y = image.height() - 1; y >= 0; --y) {
        for (int x = left; x <= right; ++x) {
            if (qGray(image.pixel(x, y)) < 128)
                return y;
        }
    }
    return -1;
}

// The rightmost column holding dark ink, -1 for none.
int rightmostInkColumn(QImage const& image)
{
    for (int x = image.width() - 1; x >= 0; --x) {
        for (int y = 0; y < image.height(); ++y) {
            if (qGray(image.pixel(x, y)) < 128)
                return x;
        }
    }
    return -1;
}

// The display's font at the size of its lists.
QFont listFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(12);
    return font;
}

// One cell's text drawn in black on white.
QImage drawnCell(QString const& text, int flags)
{
    QImage image(CELL_WIDTH, CELL_HEIGHT, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setFont(listFont());
    painter.setPen(Qt::black);
    DelegatePainting::drawText(&painter, image.rect(), flags, text);
    return image;
}

} // namespace

// A name in Chinese, Japanese or Korean ends in a Latin colon, which sits on
// the baseline of its line, as the bottom of the digits of a value does. The
// ideographs come from a fallback font with a taller ascent, and the name
// must still sit on the line of the value in the next cell, whatever the
// vertical alignment the cell draws with.
TEST(DelegatePaintingTest, ANameInAnyScriptSharesTheBaselineOfALatinValue)
{
    if (!QFontDatabase().families().contains(QStringLiteral("Noto Sans CJK SC")))
        GTEST_SKIP() << "Noto Sans CJK is not installed (package fonts-noto-cjk): the test is skipped";
    struct Alignment
    {
        char const* name;
        int flags;
    };
    const Alignment alignments[] = {{"top", Qt::AlignLeft | Qt::AlignTop},
                                    {"middle", Qt::AlignLeft | Qt::AlignVCenter},
                                    {"bottom", Qt::AlignLeft | Qt::AlignBottom}};
    const QString names[] = {QStringLiteral("Date:"), QStringLiteral("日期:"), QStringLiteral("日付:"),
                             QStringLiteral("날짜:")};
    for (Alignment const& alignment : alignments) {
        const QImage value = drawnCell(QStringLiteral("121"), alignment.flags);
        const int valueBaseline = lowestInkRow(value, 0, CELL_WIDTH - 1);
        ASSERT_GT(valueBaseline, 0) << alignment.name;
        for (QString const& name : names) {
            SCOPED_TRACE(std::string(alignment.name) + " " + name.toStdString());
            const QImage label = drawnCell(name, alignment.flags);
            const int colon = rightmostInkColumn(label);
            ASSERT_GT(colon, 0);
            EXPECT_EQ(lowestInkRow(label, colon - 1, colon), valueBaseline);
        }
    }
}
