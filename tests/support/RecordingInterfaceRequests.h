#pragma once

#include "network/Network.h"

#include <mutex>
#include <string>
#include <vector>

namespace Testing {

// Stands where the machine's interface requests would go: records each one
// ("request <code>" or "dhcp <interface>") and lets none through. Put in
// place for its own life.
class RecordingInterfaceRequests : public Quarl::network::InterfaceRequests
{
public:
    RecordingInterfaceRequests() { InterfaceRequests::setHost(this); }
    ~RecordingInterfaceRequests() override { InterfaceRequests::setHost(nullptr); }

    bool request(unsigned long code, void*) override { return record("request " + std::to_string(code)); }
    bool runDhcpClient(std::string const& interface) override { return record("dhcp " + interface); }

    std::vector<std::string> calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }

private:
    bool record(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
        return true;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

} // namespace Testing
