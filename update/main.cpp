// The updater program: the real operating system behind the run.
#include "Update.h"

#include <cerrno>
#include <sys/mount.h>
#include <thread>

namespace {

class RealSystem : public Quarl::update::System
{
public:
    int mount(std::string const& device, std::string const& target, std::string const& type,
        unsigned long flags) override
    {
        // Failure is returned as the errno value, so 0 means mounted.
        return ::mount(device.c_str(), target.c_str(), type.c_str(), flags, nullptr) == 0 ? 0 : errno;
    }
    int unmount(std::string const& target) override
    {
        // With no flags the unmount is neither forced nor lazy, so a target still in use gives
        // EBUSY.
        return ::umount2(target.c_str(), 0) == 0 ? 0 : errno;
    }
    void sleep(std::chrono::seconds duration) override { std::this_thread::sleep_for(duration); }
};

} // namespace

int main(int argc, char** argv)
{
    // Lives on the stack of main, so it outlasts the run that uses it.
    RealSystem system;
    return Quarl::update::runUpdate(argc, argv, system, Quarl::update::Limits());
}
