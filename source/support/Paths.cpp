#include "Paths.h"

#include <QDir>

namespace Quarl {

QString Paths::root()
{
    QString root = qEnvironmentVariable("KESTRUNE_ROOT");
    while (root.endsWith(QLatin1Char('/')))
        root.chop(1);
    return root;
}

QString Paths::resolve(QString const& fixedPath)
{
    return root() + fixedPath;
}

} // namespace Quarl
