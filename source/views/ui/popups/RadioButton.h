#pragma once

#include "widgets/SharedImages.h"

#include <QRect>

class QModelIndex;
class QPainter;
class QStyleOptionViewItem;

namespace CustomWidget {

// The radio button in front of a radio-list row: which image, and where.
namespace RadioButton {

enum IMAGE { SELECTED = 0, UNSELECTED, FOCUSED, SELECTED_AND_FOCUSED };

// The four images, shared by every radio-list delegate.
SharedImages& images();
// The button's area in a cell: 16 pixels wide at its left edge, vertically
// centred.
QRect area(QRect const& cell);
// The focus ring on the row under the cursor, filled on the current value.
IMAGE imageFor(bool hasFocus, bool isCurrentValue);
// Draws the row's button; true when it is the focused current value.
bool draw(QPainter* painter, QStyleOptionViewItem const& option, QModelIndex const& index);

} // namespace RadioButton

} // namespace CustomWidget
