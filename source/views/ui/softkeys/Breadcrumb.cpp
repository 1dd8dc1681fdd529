/*
 * Stores a menu path as string ids and builds its title only on request.
 */
#include "Breadcrumb.h"

#include "language/Language.h"

namespace Kestrune {

namespace {

const QString BREADCRUMB_SEPARATOR = QStringLiteral(">");

} // namespace

Breadcrumb::Breadcrumb(INTERNATIONAL_STRING id)
    : m_path{id}
{
}

Breadcrumb::Breadcrumb(QVector<INTERNATIONAL_STRING> path)
    : m_path(std::move(path))
{
}

QString Breadcrumb::formattedTitle() const
{
    QString title;
    for (INTERNATIONAL_STRING id : m_path)
        title += language::translateToString(id) + BREADCRUMB_SEPARATOR;
    // The loop leaves one separator too many, as in "A>B>"; an empty path stays empty.
    title.chop(BREADCRUMB_SEPARATOR.size());
    return title;
}

} // namespace Kestrune
