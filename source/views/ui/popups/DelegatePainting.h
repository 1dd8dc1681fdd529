#pragma once

#include <QColor>
#include <QPen>

class QModelIndex;
class QPainter;
class QRect;
class QString;

namespace CustomWidget {

// Reading the colour roles of a setting adapter and the strokes that several
// popup delegates draw.
namespace DelegatePainting {

// The text pen of a cell: adapters answer a pen, and some a colour or a
// brush; nothing gives a black pen.
QPen foregroundPen(QModelIndex const& index);
// The cell's fill, invalid when the adapter answers none.
QColor backgroundColor(QModelIndex const& index);
void fillBackground(QPainter* painter, QRect const& area, QModelIndex const& index);
bool isGreyed(QPen const& pen);
// Draws a one-line text as QPainter::drawText does, but with its baseline
// where the painter's own font puts it for that alignment. A text that takes
// glyphs from a fallback font (the Chinese, Japanese and Korean ones) gets
// that font's taller ascent from Qt and would sit lower than a Latin text on
// the same row; a text in the painter's font alone is drawn exactly as before.
void drawText(QPainter* painter, QRect const& area, int flags, QString const& text);
// The text as wide as the width at most in the painter's font: a wider one
// is shortened in the middle, so that it still reads from its start.
QString fitted(QPainter const* painter, QString const& text, int width);
// drawText of the text fitted to the area's width.
void drawFittedText(QPainter* painter, QRect const& area, int flags, QString const& text);
// A grey dotted line across the area at its vertical middle, in place of text.
void drawDottedLine(QPainter* painter, QRect const& area);

} // namespace DelegatePainting

} // namespace CustomWidget
