#pragma once

#include <chrono>
#include <string>

namespace Quarl::update {

// What the updater asks of the operating system beyond files and programs:
// mounting the stick and waiting. The program holds the real one; tests
// hold their own, so that no test mounts on its host.
class System
{
public:
    virtual ~System() = default;
    // 0 or the errno of the failure.
    virtual int mount(std::string const& device, std::string const& target, std::string const& type,
        unsigned long flags) = 0;
    virtual int unmount(std::string const& target) = 0;
    virtual void sleep(std::chrono::seconds duration) = 0;
};

// How long outside programs may run before they are killed as failed.
struct Limits
{
    std::chrono::milliseconds command = std::chrono::minutes(10);
};

} // namespace Quarl::update
