#include "DelegatePainting.h"

#include <QBrush>
#include <QModelIndex>
#include <QPainter>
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
    return pen.color() == QColor(Qt::gray);
}

void drawDottedLine(QPainter* painter, QRect const& area)
{
    painter->setPen(QPen(QBrush(Qt::gray), 2, Qt::DotLine));
    const int y = area.top() + area.height() / 2;
    painter->drawLine(area.left() + 2, y, area.right() - 1, y);
}

} // namespace DelegatePainting

} // namespace CustomWidget
