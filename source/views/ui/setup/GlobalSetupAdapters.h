#pragma once

#include "KeyIndexes.h"
#include "ModelAdapterBase.h"

#include <QVariant>

namespace Kestrune {

// The screens of the instrument setup menus, created by the global setup
// operation on first use.

class DisplaySettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit DisplaySettingsAdapter(QObject* parent = nullptr);

    // The time entry field's text ("09:09;_" mask): true when the clock took it.
    bool setTime(QVariant const& value);

public slots:
    // The AM (value 0) and PM keys turn the shown time into that half of the day.
    void on12HrAmPmKeysAppend(Kestrune::KeyIndexes const& keyIndexes);
};

class LanguageSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit LanguageSettingsAdapter(QObject* parent = nullptr);
};

class InstrumentSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit InstrumentSettingsAdapter(QObject* parent = nullptr);
};

class RemoteSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit RemoteSettingsAdapter(QObject* parent = nullptr);
};

class RemoteEthernetSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit RemoteEthernetSettingsAdapter(QObject* parent = nullptr);
};

class CalibrationAdjustmentAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit CalibrationAdjustmentAdapter(QObject* parent = nullptr);

public slots:
    // The store dates changed: the rows are read again.
    void onCalInfoChanged();
};

class AdjustPasscodeAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit AdjustPasscodeAdapter(QObject* parent = nullptr);
};

} // namespace Kestrune
