#pragma once

#include "language/InternationalString.h"

#include <QString>
#include <QVector>

namespace Kestrune {

// A menu path, outermost level first, shown as the screen title with its
// levels joined by ">".
class Breadcrumb
{
public:
    explicit Breadcrumb(INTERNATIONAL_STRING id);
    explicit Breadcrumb(QVector<INTERNATIONAL_STRING> path);

    int size() const { return m_path.size(); }
    QVector<INTERNATIONAL_STRING> breadcrumbTitle() const { return m_path; }
    void setBreadcrumbTitle(QVector<INTERNATIONAL_STRING> const& path) { m_path = path; }
    void clearBreadcrumb() { m_path.resize(0); }
    // Translated into the language in force when called.
    QString formattedTitle() const;

private:
    QVector<INTERNATIONAL_STRING> m_path;
};

} // namespace Kestrune
