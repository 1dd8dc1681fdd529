#pragma once

#include "CommandAction.h"
#include "QueuedType.h"
#include "RemoteHelpers.h"

#include <functional>
#include <string>

namespace Kestrune {

// A bound model setter; its result decides whether the sender wakes at once
// or with the measuring side's acknowledgement of operation complete.
class RemoteAction : public CommandAction
{
public:
    explicit RemoteAction(std::function<short()> setter)
        : m_setter(std::move(setter))
    {
    }
    MRESULT execute() override
    {
        synchronize(PENDING_OPERATION_COMPLETE, m_setter());
        return MR_OK;
    }

private:
    std::function<short()> m_setter;
};

// A bound model getter: its value goes to the sender at once.
template <typename T>
class RemoteQueryAction : public CommandAction
{
public:
    explicit RemoteQueryAction(std::function<T()> getter)
        : m_getter(std::move(getter))
    {
    }
    MRESULT execute() override
    {
        synchronize(PENDING_IMMEDIATE, QVariant::fromValue<T>(m_getter()), MR_OK);
        return MR_OK;
    }

private:
    std::function<T()> m_getter;
};

// Selects a measurement function; completes when the change is done.
class RemoteFunctionAction : public CommandAction
{
public:
    explicit RemoteFunctionAction(REMOTE_FUNCTION function);
    MRESULT execute() override;

private:
    REMOTE_FUNCTION m_function;
};

// Completes once every action before it has run and the measuring side has
// acknowledged operation complete.
class RemoteOperationCompleteAction : public CommandAction
{
public:
    MRESULT execute() override;
};

// *RST of the model.
class RemoteResetAction : public CommandAction
{
public:
    MRESULT execute() override;
};

// The trigger system back to its remote defaults.
class RemoteTriggerResetAction : public CommandAction
{
public:
    MRESULT execute() override;
};

} // namespace Kestrune

// Texts travel from query actions as they are.
KESTRUNE_DECLARE_QUEUED_TYPE(std::string)
