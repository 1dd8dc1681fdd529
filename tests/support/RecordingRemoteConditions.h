#pragma once

#include "RemoteManager.h"

#include <mutex>
#include <utility>
#include <vector>

namespace Testing {

// Stands in for the remote status registers: records every condition change
// the remote manager is told of while it is alive. The I/O thread records,
// the test thread reads.
class RecordingRemoteConditions : public Kestrune::RemoteConditionSink
{
public:
    using Change = std::pair<Kestrune::CONDITION_REGISTER_EVENTS, bool>;

    RecordingRemoteConditions() { Kestrune::RemoteManager::setConditionSink(this); }
    ~RecordingRemoteConditions() override { Kestrune::RemoteManager::setConditionSink(nullptr); }

    void setOperationalCondition(Kestrune::CONDITION_REGISTER_EVENTS event, bool set) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_operational.emplace_back(event, set);
    }
    void setQuestionableCondition(Kestrune::CONDITION_REGISTER_EVENTS event, bool set) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_questionable.emplace_back(event, set);
    }

    std::vector<Change> operational() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_operational;
    }
    std::vector<Change> questionable() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_questionable;
    }
    std::vector<Change> operationalChanges(Kestrune::CONDITION_REGISTER_EVENTS event) const
    {
        return changesOf(operational(), event);
    }
    std::vector<Change> questionableChanges(Kestrune::CONDITION_REGISTER_EVENTS event) const
    {
        return changesOf(questionable(), event);
    }
    void clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_operational.clear();
        m_questionable.clear();
    }

private:
    static std::vector<Change> changesOf(std::vector<Change> const& changes, Kestrune::CONDITION_REGISTER_EVENTS event)
    {
        std::vector<Change> result;
        for (Change const& change : changes)
            if (change.first == event)
                result.push_back(change);
        return result;
    }

    mutable std::mutex m_mutex;
    std::vector<Change> m_operational;
    std::vector<Change> m_questionable;
};

} // namespace Testing
