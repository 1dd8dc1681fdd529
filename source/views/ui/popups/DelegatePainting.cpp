/*
 * Turns the colour roles of a cell into pens and fills, and draws one-line texts so that their
 * baselines agree whichever font the glyphs come from. Fitted text is shortened first and then
 * takes the same path through drawText(), which lays the line out only to measure it. Nothing is
 * kept between calls, but a pen set on the painter stays set.
 */
#include "DelegatePainting.h"

#include <QBrush>
#include <QFontMetricsF>
#include <QModelIndex>
#include <QPainter>
#include <QTextLayout>
#include <QVariant>

namespace CustomWidget {

namespace DelegatePainting {

QPen foregroundPen(QModelIndex const& index)
{
    const QVariant value = index.data(Qt::ForegroundRole);
    switch (value.userType()) {
    case QMetaType::QPen:
        return qvariant_cast<QPen>(value);
    case QMetaType::QColor:
        return QPen(qvariant_cast<QColor>(value));
    case QMetaType::QBrush:
        // Only the brush's colour survives; its pattern is dropped.
        return QPen(qvariant_cast<QBrush>(value).color());
    default:
        return QPen(Qt::black);
    }
}

QColor backgroundColor(QModelIndex const& index)
{
    const QVariant value = index.data(Qt::BackgroundRole);
    if (value.userType() == QMetaType::QBrush)
        return qvariant_cast<QBrush>(value).color();
    // A value that does not convert to a colour gives an invalid one, which fillBackground() takes
    // as no fill.
    return qvariant_cast<QColor>(value);
}

void fillBackground(QPainter* painter, QRect const& area, QModelIndex const& index)
{
    const QColor colour = backgroundColor(index);
    if (colour.isValid())
        painter->fillRect(area, colour);
}

bool isGreyed(QPen const& pen)
{
    // The match is exact: Qt::darkGray or Qt::lightGray does not count as greyed.
    return pen.color() == QColor(Qt::gray);
}

namespace {

// Where a text line's baseline lies below the top of its box, for the
// vertical alignment of the flags, given the line's ascent and descent.
qreal baselineOffset(int flags, qreal boxHeight, qreal ascent, qreal descent)
{
    // In a box 18 high with ascent 10 and descent 3, the baseline lies at 15 for bottom, 12.5 for
    // centre and 10 for top.
    if (flags & Qt::AlignBottom)
        return boxHeight - descent;
    if (flags & Qt::AlignVCenter)
        return (boxHeight - ascent - descent) / 2 + ascent;
    return ascent;
}

} // namespace

void drawText(QPainter* painter, QRect const& area, int flags, QString const& text)
{
    // The line as Qt lays it out, fallback fonts included.
    QTextLayout layout(text, painter->font(), painter->device());
    layout.beginLayout();
    QTextLine line = layout.createLine();
    // The line was given no width, so endLayout() lays it out; its metrics are read only after
    // this.
    layout.endLayout();
    if (!line.isValid()) {
        painter->drawText(area, flags, text);
        return;
    }
    const QFontMetricsF own(painter->font(), painter->device());
    // Centred in a box 18 high, an own font of 10 and 3 puts the baseline at 12.5 and a line of 14
    // and 4 at 14, so the text moves up by 1.5.
    const qreal shift = baselineOffset(flags, area.height(), own.ascent(), own.descent())
        - baselineOffset(flags, area.height(), line.ascent(), line.descent());
    if (shift == 0.0)
        painter->drawText(area, flags, text);
    else
        painter->drawText(QRectF(area).translated(0.0, shift), flags, text);
}

QString fitted(QPainter const* painter, QString const& text, int width)
{
    return painter->fontMetrics().elidedText(text, Qt::ElideMiddle, width);
}

void drawFittedText(QPainter* painter, QRect const& area, int flags, QString const& text)
{
    drawText(painter, area, flags, fitted(painter, text, area.width()));
}

void drawDottedLine(QPainter* painter, QRect const& area)
{
    // The grey pen stays on the painter for whatever is drawn next.
    painter->setPen(QPen(QBrush(Qt::gray), 2, Qt::DotLine));
    const int y = area.top() + area.height() / 2;
    painter->drawLine(area.left() + 2, y, area.right() - 1, y);
}

} // namespace DelegatePainting

} // namespace CustomWidget
