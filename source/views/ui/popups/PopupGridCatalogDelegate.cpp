/*
 * Paints the whole cell itself instead of calling the styled base delegate, laying the selection
 * colour down before the text.
 */
#include "PopupGridCatalogDelegate.h"

#include "DelegatePainting.h"
#include "UiHelpers.h"

#include <QPainter>

namespace CustomWidget {

void PopupGridCatalogDelegate::paint(QPainter* painter, QStyleOptionViewItem const& option,
                                     QModelIndex const& index) const
{
    if (painter == nullptr || !index.isValid())
        return;
    // The view uses one painter for many cells, so the pen set here must not carry over.
    painter->save();
    painter->setPen(Qt::black);
    if (option.state & QStyle::State_Selected)
        painter->fillRect(option.rect, Kestrune::UiHelpers::getQuarlYellowBrush());
    DelegatePainting::drawText(painter, option.rect, Qt::AlignCenter, index.data().toString());
    painter->restore();
}

} // namespace CustomWidget
