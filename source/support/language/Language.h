#pragma once

#include "language/InternationalString.h"

#include <QList>
#include <QString>

class QStringListModel;

namespace language {

// Chooses the active table by the id of a language's own name (STR_GERMAN,
// ...); any other id selects English.
void setDictionary(INTERNATIONAL_STRING languageName);

// Throw std::out_of_range for an id outside the table.
QString translateToString(INTERNATIONAL_STRING id);
QString translateToDefaultString(INTERNATIONAL_STRING id);

QString translateBoolToString(bool value);
QList<QString> translateList(QList<INTERNATIONAL_STRING> const& ids);
QStringListModel* stringListModelFactory(QList<INTERNATIONAL_STRING> const& ids);
QList<INTERNATIONAL_STRING> const& nullList();

} // namespace language

namespace StringHelpers {

QString& labelBreakToSpace(QString& text);

} // namespace StringHelpers
