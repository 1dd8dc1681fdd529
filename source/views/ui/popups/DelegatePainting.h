#pragma once

#include <QColor>
#include <QPen>

class QModelIndex;
class QPainter;
class QRect;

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
// A grey dotted line across the area at its vertical middle, in place of text.
void drawDottedLine(QPainter* painter, QRect const& area);

} // namespace DelegatePainting

} // namespace CustomWidget
