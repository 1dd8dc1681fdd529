#pragma once

#include "widgets/SharedImages.h"

namespace Kestrune::LimitImages {

// The limit icons of the reading pages, in this order.
enum IMAGE {
    UPPER_ARMED,
    LOWER_ARMED,
    UPPER_EXCEEDED,
    LOWER_EXCEEDED,
    SMALL_UPPER_ARMED,
    SMALL_LOWER_ARMED,
    SMALL_UPPER_EXCEEDED,
    SMALL_LOWER_EXCEEDED,
};

// One set for every page that draws limit icons: loaded by the first page
// that holds a user of it and released with the last.
CustomWidget::SharedImages& images();

} // namespace Kestrune::LimitImages
