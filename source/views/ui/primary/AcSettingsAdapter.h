#pragma once

#include "ModelAdapterBase.h"

namespace Kestrune {

class AcSettings;

// The settings lists of the AC functions, over one operation's AC settings.
class AcSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    AcSettings* settings() const { return m_pSettings; }

protected:
    AcSettingsAdapter(AcSettings* pSettings, QObject* parent);

private:
    AcSettings* m_pSettings;
};

class AcvSettingsAdapter : public AcSettingsAdapter
{
    Q_OBJECT
public:
    AcvSettingsAdapter(AcSettings* pSettings, QObject* parent);
};

class AciSettingsAdapter : public AcSettingsAdapter
{
    Q_OBJECT
public:
    AciSettingsAdapter(AcSettings* pSettings, QObject* parent);
};

} // namespace Kestrune
