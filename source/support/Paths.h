#pragma once

#include <QString>

namespace Quarl {

// Every fixed path of the instrument ("/home/Kestrune/...", "/dev/ttyS2",
// "/media", "/proc/...") goes through here, so that a whole run can be
// redirected below the folder named by KESTRUNE_ROOT (unset or empty: the
// real root).
class Paths
{
public:
    static QString root();
    static QString resolve(QString const& fixedPath);
};

} // namespace Quarl
