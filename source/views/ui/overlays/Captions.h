#pragma once

#include "language/InternationalString.h"
#include "language/Language.h"

#include <QString>

namespace Kestrune {

// The caption of a page's value line: the translated text and a colon.
inline QString captionText(INTERNATIONAL_STRING id)
{
    return language::translateToString(id) + QLatin1Char(':');
}

} // namespace Kestrune
