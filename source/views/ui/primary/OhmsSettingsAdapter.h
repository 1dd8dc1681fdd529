#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

// The settings list of the resistance function; it opens on its entry row.
class OhmsSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    OhmsSettingsAdapter(int entry, QObject* parent);

    int entry() const { return m_entry; }

private:
    int m_entry;
};

} // namespace Kestrune
