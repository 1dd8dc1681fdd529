// Paints the instrument's images and writes them as PNG files into the folder
// given on the command line (assets_480x272 of the source tree). The PNGs are
// checked in; run this again only when a drawing here changes.
#include <QColor>
#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

const QColor BLACK(0, 0, 0);
const QColor WHITE(255, 255, 255);
const QColor YELLOW(255, 194, 14);
const QColor RED(230, 40, 30);
const QColor GREEN(42, 223, 85);
const QColor TEAL(42, 159, 170);

// Sizes are given in pixels, not points, so a glyph takes the same room in a tile whatever screen
// resolution the platform reports.
QFont font(int pixelSize, int weight)
{
    QFont face(QStringLiteral("DejaVu Sans"));
    face.setPixelSize(pixelSize);
    face.setWeight(weight);
    return face;
}

using Drawing = std::function<void(QPainter&, QRect const&)>;

// Tiles and faces are opaque on black; icons drawn over other widgets start
// transparent.
bool write(QDir const& folder, QString const& name, QSize size, Drawing const& draw, QColor const& ground = BLACK)
{
    // A QImage made from a size and format starts with undefined pixels, so the fill has to come
    // before any drawing. The alpha channel lets a transparent ground survive into the PNG.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(ground);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    draw(painter, image.rect());
    // The painter is ended before saving, so that nothing is still painting on the image when it
    // is read.
    painter.end();
    const QString path = folder.filePath(name);
    // The format is named outright and does not depend on the suffix of the file name. A failure
    // is reported here and returned, which leaves main free to go on with the other images.
    if (!image.save(path, "PNG")) {
        std::fprintf(stderr, "mkassets: cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

Drawing centredText(QString const& text, QFont const& face, QColor const& colour)
{
    // The lambda copies text, face and colour, so the Drawing stays usable after the arguments it
    // was built from are gone.
    return [=](QPainter& painter, QRect const& area) {
        painter.setFont(face);
        painter.setPen(colour);
        // The text is centred both ways but not scaled, so the pixel size of the face has to suit
        // the tile.
        painter.drawText(area, Qt::AlignCenter, text);
    };
}

void splash(QPainter& painter, QRect const& area)
{
    // Both end points share the same x, so the colour changes from top to bottom only.
    QLinearGradient sky(area.topLeft(), area.bottomLeft());
    sky.setColorAt(0.0, QColor(20, 40, 70));
    sky.setColorAt(1.0, QColor(5, 10, 20));
    painter.fillRect(area, sky);
    painter.setFont(font(44, QFont::Bold));
    painter.setPen(WHITE);
    // The text rows are fixed for a height of 272: title at 70 to 130, subtitle at 130 to 154. The
    // light band is measured from the bottom edge and starts at 248.
    painter.drawText(QRect(0, 70, area.width(), 60), Qt::AlignCenter, QStringLiteral("Kestrune"));
    painter.setFont(font(14, QFont::Normal));
    painter.setPen(YELLOW);
    painter.drawText(QRect(0, 130, area.width(), 24), Qt::AlignCenter, QStringLiteral("Precision bench multimeter"));
    // The splash messages are written in black along the bottom.
    painter.fillRect(QRect(0, area.height() - 24, area.width(), 24), QColor(225, 228, 232));
}

// A grey face with a lighter rim: black labels and yellow values both keep a
// contrast of at least 3:1 on it.
Drawing softkeyFace(QColor const& face, bool isPressed)
{
    return [=](QPainter& painter, QRect const& area) {
        // Keeps the corners outside the rounded key black, whatever ground write was given.
        painter.fillRect(area, BLACK);
        // A pen of width 2 reaches 1 pixel to each side of its path. With the path 1.5 pixels in,
        // the rim ends half a pixel inside the image and is not cut off.
        const QRectF key = QRectF(area).adjusted(1.5, 1.5, -1.5, -1.5);
        // The rim tells the two states apart: an idle face of 100 gets a rim of 150 (times 1.5), a
        // pressed face of 104 gets one of 65 (divided by 1.6).
        painter.setPen(QPen(isPressed ? face.darker(160) : face.lighter(150), 2));
        painter.setBrush(face);
        painter.drawRoundedRect(key, 5, 5);
    };
}

// Drawn for the radio lists' white background: a black ring, open on the
// white for every choice and filled with a black dot on the current one; the
// cursor row's ring is filled with the yellow of its highlighted text.
Drawing radio(bool isSelected, bool isFocused)
{
    return [=](QPainter& painter, QRect const& area) {
        painter.setPen(QPen(BLACK, 2));
        // The inside is painted even when not focused, because the image itself starts
        // transparent.
        painter.setBrush(isFocused ? YELLOW : WHITE);
        painter.drawEllipse(QRectF(area).adjusted(1.5, 1.5, -1.5, -1.5));
        if (isSelected) {
            // Without a pen the dot keeps its exact size: 16 less 5 on both sides leaves 6 pixels
            // across, well inside the ring.
            painter.setPen(Qt::NoPen);
            painter.setBrush(BLACK);
            painter.drawEllipse(QRectF(area).adjusted(5, 5, -5, -5));
        }
    };
}

Drawing arrow(QColor const& colour)
{
    return [=](QPainter& painter, QRect const& area) {
        // The points are fixed for the 16 x 18 image, with the tip at half height (y = 9). Another
        // image size would not scale the arrow.
        Q_UNUSED(area);
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        painter.drawPolygon(QPolygonF({QPointF(4, 2), QPointF(13, 9), QPointF(4, 16)}));
    };
}

// A limit marker: a bar with a triangle pointing up (upper) or down (lower).
Drawing limit(bool isUpper, QColor const& colour)
{
    return [=](QPainter& painter, QRect const& area) {
        // Everything is a fraction of the area, so one drawing serves both the 28 x 26 and the 13
        // x 12 markers.
        const qreal w = area.width();
        const qreal h = area.height();
        painter.setPen(Qt::NoPen);
        painter.setBrush(colour);
        // The bar lies beyond the tip, with a gap of 0.05 h between them. At h = 26 the upper bar
        // spans 3.9 to 6.5 and its tip is at 7.8; the lower bar spans 19.5 to 22.1 and its tip is
        // at 18.2.
        const qreal bar = isUpper ? h * 0.15 : h * 0.75;
        painter.drawRect(QRectF(w * 0.15, bar, w * 0.7, h * 0.1));
        const qreal tip = isUpper ? h * 0.3 : h * 0.7;
        const qreal base = isUpper ? h * 0.85 : h * 0.15;
        painter.drawPolygon(QPolygonF({QPointF(w * 0.5, tip), QPointF(w * 0.25, base), QPointF(w * 0.75, base)}));
    };
}

void warning(QPainter& painter, QRect const& area)
{
    const qreal w = area.width();
    const qreal h = area.height();
    painter.setPen(QPen(BLACK, 1));
    painter.setBrush(YELLOW);
    // The corners stay 1 pixel inside the image to leave room for the outline.
    painter.drawPolygon(QPolygonF({QPointF(w / 2, 1), QPointF(w - 1, h - 1), QPointF(1, h - 1)}));
    painter.setFont(font(int(h * 0.6), QFont::Bold));
    painter.setPen(BLACK);
    // The mark is centred in the lower three quarters, where the triangle is wide enough for it.
    // At a height of 27 the font is 16 pixels and the text area starts at 6.75.
    painter.drawText(QRectF(0, h * 0.25, w, h * 0.75), Qt::AlignCenter, QStringLiteral("!"));
}

// The trigger-state icons of the status line, 26 x 12.
struct TriggerIcon
{
    char const* file;
    char const* text;
    QColor colour;
};

} // namespace

int main(int argc, char** argv)
{
    // Lets the tool run without a display, while a platform chosen by the caller is kept. It has
    // to be set before the application object is built, which reads it.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // Painting text needs a QGuiApplication. It also removes Qt's own options from argc and argv,
    // so the arguments are counted only afterwards.
    QGuiApplication application(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkassets OUTPUT_FOLDER\n");
        return 2;
    }
    QDir folder(QString::fromLocal8Bit(argv[1]));
    // Creates the folder itself with any missing parents, and succeeds if it is already there.
    if (!folder.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "mkassets: cannot create %s\n", argv[1]);
        return 1;
    }

    // The results are gathered with &=, which does not short-circuit: after one failed write the
    // remaining images are still made, and the exit code reports the failure.
    bool ok = write(folder, QStringLiteral("KestruneSplash.png"), QSize(480, 272), splash);

    // Digit tiles of the large meter: white on black, 32 x 56; point and comma 12 x 56.
    const QFont digitFont = font(54, 63);
    const QSize digit(32, 56);
    const QSize narrow(12, 56);
    for (int i = 0; i <= 9; ++i)
        ok &= write(folder, QStringLiteral("primary_%1.png").arg(i), digit, centredText(QString::number(i), digitFont, WHITE));
    ok &= write(folder, QStringLiteral("primary_MINUS.png"), digit, centredText(QStringLiteral("-"), digitFont, WHITE));
    // In the 12 x 56 tile the dot covers x 3 to 9 and y 42 to 48.
    ok &= write(folder, QStringLiteral("primary_DECIMAL.png"), narrow, [&](QPainter& painter, QRect const& area) {
        painter.fillRect(QRect(area.width() / 2 - 3, area.height() - 14, 6, 6), WHITE);
    });
    ok &= write(folder, QStringLiteral("primary_COMMA.png"), narrow, [&](QPainter& painter, QRect const& area) {
        painter.fillRect(QRect(area.width() / 2 - 3, area.height() - 14, 6, 6), WHITE);
        // The tail begins at y 48, where the dot ends, and runs to 54, so the two join without a
        // gap.
        painter.fillRect(QRect(area.width() / 2 - 1, area.height() - 8, 3, 6), WHITE);
    });
    ok &= write(folder, QStringLiteral("primary_DASH.png"), digit, [&](QPainter& painter, QRect const& area) {
        // A drawn bar rather than a glyph: 22 x 4 pixels starting at (5, 26) in the 32 x 56 tile.
        painter.fillRect(QRect(5, area.height() / 2 - 2, area.width() - 10, 4), WHITE);
    });

    // Each row yields one file and the order does not matter. The strings are literals, so the
    // plain pointers stay valid.
    const TriggerIcon icons[] = {
        {"idle.png", "IDLE", QColor(150, 150, 150)},   {"waiting.png", "WAIT", WHITE},
        {"ready.png", "RDY", GREEN},                   {"waiting_A1.png", "A1", WHITE},
        {"waiting_A2.png", "A2", WHITE},               {"waiting_trig.png", "TRIG", WHITE},
        {"arm1_delay.png", "D A1", YELLOW},            {"arm2_delay.png", "D A2", YELLOW},
        {"trigger_delay.png", "D TR", YELLOW},         {"trigger_fast.png", "FAST", RED},
        {"holdoff.png", "HOLD", TEAL},
    };
    for (TriggerIcon const& icon : icons) {
        ok &= write(folder, QString::fromLatin1(icon.file), QSize(26, 12),
                    centredText(QString::fromLatin1(icon.text), font(8, QFont::Bold), icon.colour));
    }

    // The two flags are independent, so four images cover their combinations. Outside the ring the
    // pixels stay transparent.
    ok &= write(folder, QStringLiteral("RadioSelected.png"), QSize(16, 16), radio(true, false), Qt::transparent);
    ok &= write(folder, QStringLiteral("RadioUnselected.png"), QSize(16, 16), radio(false, false), Qt::transparent);
    ok &= write(folder, QStringLiteral("RadioFocused.png"), QSize(16, 16), radio(false, true), Qt::transparent);
    ok &= write(folder, QStringLiteral("RadioSelectedAndFocused.png"), QSize(16, 16), radio(true, true), Qt::transparent);
    ok &= write(folder, QStringLiteral("Arrow_navigation.png"), QSize(16, 18), arrow(WHITE), Qt::transparent);
    ok &= write(folder, QStringLiteral("greyed_ARROW.png"), QSize(16, 18), arrow(QColor(110, 110, 110)), Qt::transparent);

    ok &= write(folder, QStringLiteral("SoftkeyIdle_0.png"), QSize(96, 41), softkeyFace(QColor(100, 100, 100), false));
    ok &= write(folder, QStringLiteral("SoftkeyIdle_1.png"), QSize(96, 41), softkeyFace(QColor(92, 100, 118), false));
    ok &= write(folder, QStringLiteral("SoftkeyPressed.png"), QSize(96, 41), softkeyFace(QColor(104, 104, 104), true));

    ok &= write(folder, QStringLiteral("Upper_Limit_ON.png"), QSize(28, 26), limit(true, WHITE), Qt::transparent);
    ok &= write(folder, QStringLiteral("Lower_Limit_ON.png"), QSize(28, 26), limit(false, WHITE), Qt::transparent);
    ok &= write(folder, QStringLiteral("Upper_Limit_EXCEEDED.png"), QSize(28, 26), limit(true, RED), Qt::transparent);
    ok &= write(folder, QStringLiteral("Lower_Limit_EXCEEDED.png"), QSize(28, 26), limit(false, RED), Qt::transparent);
    ok &= write(folder, QStringLiteral("SMALL_Upper_Limit_ON.png"), QSize(13, 12), limit(true, WHITE), Qt::transparent);
    ok &= write(folder, QStringLiteral("SMALL_Lower_Limit_ON.png"), QSize(13, 12), limit(false, WHITE), Qt::transparent);
    ok &= write(folder, QStringLiteral("SMALL_Upper_Limit_EXCEEDED.png"), QSize(13, 12), limit(true, RED), Qt::transparent);
    ok &= write(folder, QStringLiteral("SMALL_lower limit_EXCEEDED.png"), QSize(13, 12), limit(false, RED), Qt::transparent);
    ok &= write(folder, QStringLiteral("warning.png"), QSize(30, 27), warning, Qt::transparent);
    // 1 means that at least one image could not be written; wrong usage returns 2 earlier.
    return ok ? 0 : 1;
}
