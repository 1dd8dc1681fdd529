#pragma once

#include "MeasurementStatus.h"
#include "SharedImages.h"

#include <QFont>
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QStaticText>
#include <QString>
#include <QWidget>

#include <array>
#include <memory>

namespace CustomWidget {

// Shows a formatted reading in large tiles: each character is a pre-rendered
// pixmap, drawn right-aligned on the bottom of the area, so a repaint only
// copies pixmaps. Statuses other than valid and infinite are written in the
// text font instead.
class DigitalMeter : public QWidget
{
    Q_OBJECT
public:
    static constexpr int TILE_COUNT = 14;
    static constexpr int DASH_TILE = 13;
    static constexpr int SPACE = 14;

    explicit DigitalMeter(QWidget* parent = nullptr);
    ~DigitalMeter() override;

    // Tiles from the digit images of the primary display.
    void initializeLargeDisplay();
    // Tiles rendered from the font, for the secondary display.
    void initializeSmallDisplay();
    void initialize(int tileWidth, int tileHeight, int narrowWidth, QPoint offset, int dashMargin, QFont const& font);

    void setText(QString const& text, Kestrune::MeasurementStatus::MEASUREMENT_STATUS status);
    void clear();
    QString text() const { return m_text; }
    Kestrune::MeasurementStatus::MEASUREMENT_STATUS status() const { return m_status; }
    int toTileIndex(int position) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    static int blankWidthOf(int digitWidth) { return digitWidth - digitWidth / 4 + 1; }
    void createTile(QFont const& font, QSize size, QPoint offset, int index, QStaticText const& text);
    void createDashTile(QSize size, int index);
    QPixmap const& tile(int index) const;

    int m_digitWidth = 0;
    int m_blankWidth = 0;
    int m_dashMargin = 0;
    QString m_text;
    Kestrune::MeasurementStatus::MEASUREMENT_STATUS m_status = Kestrune::MeasurementStatus::VALID;
    QFont m_textFont;
    QSize m_tileSize;
    QSize m_narrowTileSize;
    QRect m_area;
    QRect m_blankRect;
    // Tiles of a small display; a large display draws the shared digit images.
    std::array<QPixmap, TILE_COUNT> m_tiles;
    std::unique_ptr<SharedImages::User> m_pLargeTiles;
};

} // namespace CustomWidget
