#pragma once

#include "MainScreen.h"
#include "language/InternationalString.h"
#include "language/Language.h"

#include <QString>
#include <QStringList>

#include <initializer_list>

namespace Testing {

// A label id as the two lines of a soft key ("Reset\nInstrument"); none for
// STR_NULL.
inline QString keyText(INTERNATIONAL_STRING id)
{
    return id == STR_NULL ? QString()
                          : language::translateToString(id).replace(QLatin1Char('|'), QLatin1Char('\n'));
}

// The texts of the five keys; keys past the ids given are blank.
inline QStringList keyTexts(std::initializer_list<INTERNATIONAL_STRING> ids)
{
    QStringList texts;
    for (INTERNATIONAL_STRING id : ids)
        texts << keyText(id);
    while (texts.size() < Kestrune::MainScreen::SOFTKEY_COUNT)
        texts << QString();
    return texts;
}

} // namespace Testing
