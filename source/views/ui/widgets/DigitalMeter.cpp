/*
 * Draws a reading as a row of fixed pixmaps, one per character, on a black area. One of the
 * initialize methods has to run before the first paint: it chooses where the tiles come from,
 * either the shared digit images or pixmaps rendered here from a font, and takes the tile sizes
 * and the area. After that setText and clear store the text and status and ask for a repaint when
 * something changed. paintEvent turns each character into an index with toTileIndex and fetches
 * its pixmap through tile, which hides the source.
 */
#include "DigitalMeter.h"

#include "UiHelpers.h"

#include <QImage>
#include <QPaintEvent>
#include <QPainter>

using Kestrune::MeasurementStatus;
using Kestrune::UiHelpers;

namespace CustomWidget {

namespace {

// The characters of the tiles in index order; the last is the space.
const QString TILE_CHARACTERS = QStringLiteral("0123456789-.,\u2012 ");
// These indices must match the positions in TILE_CHARACTERS and in the list of largeTiles, because
// both kinds of tiles are looked up by the same index.
constexpr int MINUS_TILE = 10;
constexpr int POINT_TILE = 11;
constexpr int COMMA_TILE = 12;

SharedImages& largeTiles()
{
    // The order is the tile index: digits 0 to 9, then minus, point, comma and dash. The object
    // stays from the first call on, but it holds pixmaps only while a SharedImages::User exists.
    static SharedImages images({
        QStringLiteral(":/assets_480x272/primary_0.png"), QStringLiteral(":/assets_480x272/primary_1.png"),
        QStringLiteral(":/assets_480x272/primary_2.png"), QStringLiteral(":/assets_480x272/primary_3.png"),
        QStringLiteral(":/assets_480x272/primary_4.png"), QStringLiteral(":/assets_480x272/primary_5.png"),
        QStringLiteral(":/assets_480x272/primary_6.png"), QStringLiteral(":/assets_480x272/primary_7.png"),
        QStringLiteral(":/assets_480x272/primary_8.png"), QStringLiteral(":/assets_480x272/primary_9.png"),
        QStringLiteral(":/assets_480x272/primary_MINUS.png"), QStringLiteral(":/assets_480x272/primary_DECIMAL.png"),
        QStringLiteral(":/assets_480x272/primary_COMMA.png"), QStringLiteral(":/assets_480x272/primary_DASH.png"),
    });
    return images;
}

QFont meterFont(int pixelSize)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setWeight(63);
    return font;
}

} // namespace

DigitalMeter::DigitalMeter(QWidget* parent)
    : QWidget(parent)
    , m_textFont(QStringLiteral("DejaVu Sans"))
{
    setAutoFillBackground(false);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
}

DigitalMeter::~DigitalMeter() = default;

void DigitalMeter::initializeLargeDisplay()
{
    m_textFont = meterFont(42);
    // The user loads the images and also switches tile() over to them, so it must exist before the
    // sizes are read from tile 0 below.
    if (!m_pLargeTiles)
        m_pLargeTiles = std::make_unique<SharedImages::User>(largeTiles());
    m_digitWidth = tile(0).width();
    m_tileSize = tile(0).size();
    m_narrowTileSize = tile(POINT_TILE).size();
    m_blankWidth = blankWidthOf(m_digitWidth);
    // The area is the widget's size at this moment. After a later resize paintEvent still draws in
    // these coordinates and the painter scales them.
    m_area = rect();
}

void DigitalMeter::initializeSmallDisplay()
{
    m_textFont = meterFont(24);
    QFont tileFont = meterFont(30);
    tileFont.setStyleStrategy(QFont::PreferAntialias);
    initialize(21, 30, 6, QPoint(0, -2), 3, tileFont);
}

void DigitalMeter::initialize(int tileWidth, int tileHeight, int narrowWidth, QPoint offset, int dashMargin,
                              QFont const& font)
{
    // Without the user tile() reads m_tiles. If this was the last user, the shared images are
    // released as well.
    m_pLargeTiles.reset();
    m_tileSize = QSize(tileWidth, tileHeight);
    m_narrowTileSize = QSize(narrowWidth, tileHeight);
    m_digitWidth = tileWidth;
    m_blankWidth = blankWidthOf(tileWidth);
    m_dashMargin = dashMargin;
    m_area = rect();
    for (int index = 0; index < TILE_COUNT; ++index) {
        // The dash is a drawn line, not a glyph. createDashTile reads m_dashMargin, which
        // therefore has to be set before this loop.
        if (index == DASH_TILE) {
            createDashTile(m_tileSize, index);
            continue;
        }
        QStaticText text(TILE_CHARACTERS.at(index));
        text.setTextFormat(Qt::PlainText);
        text.prepare(QTransform(), font);
        const bool isNarrow = index == POINT_TILE || index == COMMA_TILE;
        createTile(font, isNarrow ? m_narrowTileSize : m_tileSize, offset, index, text);
    }
}

void DigitalMeter::createTile(QFont const& font, QSize size, QPoint offset, int index, QStaticText const& text)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    // A new QImage has undefined contents, so the background must be filled before the glyph is
    // drawn on it.
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setRenderHint(QPainter::TextAntialiasing, false);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawStaticText(offset, text);
    painter.end();
    m_tiles[index] = QPixmap::fromImage(image, Qt::NoFormatConversion);
}

void DigitalMeter::createDashTile(QSize size, int index)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setPen(QPen(Qt::white, 4));
    // A tile of 21 by 30 with a margin of 3 gets a line from x 3 to x 18 at y 13.
    const int y = size.height() / 2 - 2;
    painter.drawLine(m_dashMargin, y, size.width() - m_dashMargin, y);
    painter.end();
    m_tiles[index] = QPixmap::fromImage(image, Qt::NoFormatConversion);
}

QPixmap const& DigitalMeter::tile(int index) const
{
    return m_pLargeTiles ? largeTiles().at(index) : m_tiles.at(index);
}

void DigitalMeter::setText(QString const& text, MeasurementStatus::MEASUREMENT_STATUS status)
{
    if (text == m_text && status == m_status)
        return;
    m_text = text;
    m_status = status;
    update();
}

void DigitalMeter::clear()
{
    // With no text there is nothing on the screen to erase, so the status is left alone too.
    if (m_text.isEmpty())
        return;
    m_status = MeasurementStatus::VALID;
    m_text.clear();
    update();
}

int DigitalMeter::toTileIndex(int position) const
{
    const QChar character = m_text.at(position);
    // isDigit also accepts the digits of other scripts; the limit of 128 keeps the result within 0
    // to 9.
    if (character.isDigit() && character.unicode() < 128)
        return character.unicode() - '0';
    switch (character.unicode()) {
    case '-':
        return MINUS_TILE;
    case '.':
        return POINT_TILE;
    case ',':
        return COMMA_TILE;
    case ' ':
        return SPACE;
    default:
        // Any other character shows as a dash, so the result is either an index with a tile or
        // SPACE, which has none.
        return DASH_TILE;
    }
}

void DigitalMeter::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setWindow(m_area);
    // WA_OpaquePaintEvent promises Qt that this method paints every pixel, so the area is cleared
    // before anything else.
    painter.fillRect(m_area, UiHelpers::getBlackBrush());

    if (m_status == MeasurementStatus::VALID || m_status == MeasurementStatus::INFINITE) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        // QRect::right() is the last column inside the area, so the edge starts one beyond it. The
        // loop goes from the last character to the first and moves this edge left.
        int left = m_area.right() + 1;
        const int bandTop = m_area.top() + (m_area.height() - m_tileSize.height());
        int lastWidth = 0;
        for (int position = m_text.size() - 1; position >= 0; --position) {
            const int index = toTileIndex(position);
            if (index == SPACE) {
                m_blankRect.setRight(left);
                // A space is narrower than a digit. Beside a digit 21 wide m_blankWidth is 21 - 5
                // + 1 = 17, so the edge moves left by 21 - 17 = 4 pixels. lastWidth stays as it
                // is, so a second space moves it by 4 again.
                m_blankRect.setLeft(left - lastWidth + m_blankWidth);
                m_blankRect.setTop(bandTop);
                m_blankRect.setBottom(m_area.bottom());
                painter.fillRect(m_blankRect, UiHelpers::getBlackBrush());
                left = m_blankRect.left();
                continue;
            }
            QPixmap const& pixmap = tile(index);
            left -= pixmap.width();
            painter.drawPixmap(left, bandTop, pixmap);
            lastWidth = pixmap.width();
        }
    } else if (!m_text.isEmpty()) {
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.setFont(m_textFont);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignHCenter | Qt::AlignBottom, m_text);
    }
}

} // namespace CustomWidget
