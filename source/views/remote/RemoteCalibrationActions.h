#pragma once

#include "CommandAction.h"
#include "primary/AdjustOperation.h"

#include <QString>

#include <string>

namespace Kestrune {

// The actions through which the remote side works on calibration adjustment,
// the calibration stores and the input zero. Each runs once on the GUI
// thread; the access level it needs is checked there, when it runs.

class RemoteAdjustDefaultsAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCalibrationActivationAction : public CommandAction
{
public:
    explicit RemoteCalibrationActivationAction(bool on)
        : m_on(on)
    {
    }
    MRESULT execute() override;

private:
    bool m_on;
};

class RemoteCalibrationActivationQueryAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCalibrationStoreAction : public CommandAction
{
public:
    explicit RemoteCalibrationStoreAction(AdjustOperation::ACTIVE_STORES store)
        : m_store(store)
    {
    }
    MRESULT execute() override;

private:
    AdjustOperation::ACTIVE_STORES m_store;
};

class RemoteCalibrationStoreDateAction : public CommandAction
{
public:
    MRESULT execute() override;
};

// Completes with the inguard's record of the item.
class RemoteCalibrationStoreDumpAction : public CommandAction
{
public:
    explicit RemoteCalibrationStoreDumpAction(unsigned item)
        : m_item(item)
    {
    }
    MRESULT execute() override;

private:
    unsigned m_item;
};

class RemoteCalibrationStorePointAction : public CommandAction
{
public:
    explicit RemoteCalibrationStorePointAction(unsigned short point)
        : m_point(point)
    {
    }
    MRESULT execute() override;

private:
    unsigned short m_point;
};

class RemoteCalibrationStoreQueryAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCalibrationTargetDescriptionAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCalibrationTargetInputQueryAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCalibrationTargetValueAction : public CommandAction
{
public:
    explicit RemoteCalibrationTargetValueAction(double target)
        : m_target(target)
    {
    }
    MRESULT execute() override;

private:
    double m_target;
};

class RemoteCalibrationTargetValueQueryAction : public CommandAction
{
public:
    MRESULT execute() override;
};

// Completes when the inguard reports how the adjustment went.
class RemoteCalibrationTriggerAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteClearCalibrationStoresAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCopyToBaseCalibrationStoreAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteCountCalibrationStoresAction : public CommandAction
{
public:
    MRESULT execute() override;
};

class RemoteSetSerialNumberAction : public CommandAction
{
public:
    explicit RemoteSetSerialNumberAction(std::string const& serialNumber)
        : m_serialNumber(QString::fromStdString(serialNumber))
    {
    }
    MRESULT execute() override;

private:
    QString m_serialNumber;
};

// Zeroes or clears the zero of the active range or the whole active function.
class RemoteZeroAction : public CommandAction
{
public:
    enum ACTION_ZERO { ZERO = 0, CLEAR_ZERO = 1 };

    RemoteZeroAction(ACTION_ZERO action, unsigned char selector)
        : m_action(action)
        , m_selector(selector)
    {
    }
    MRESULT execute() override;

private:
    ACTION_ZERO m_action;
    unsigned char m_selector;
};

// Enters adjustment with a passcode, or leaves it with an empty one. A new
// passcode while adjustment is on leaves it first and enters again once the
// previous function is back.
class RemoteEnterAdjustmentAction : public CommandAction
{
public:
    explicit RemoteEnterAdjustmentAction(std::string const& passcode)
        : m_passcode(QString::fromStdString(passcode))
    {
    }
    MRESULT execute() override;

private:
    QString m_passcode;
    bool m_isLeavingFirst = false;
};

} // namespace Kestrune
