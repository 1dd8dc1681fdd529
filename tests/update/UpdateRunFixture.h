#pragma once

#include "System.h"
#include "UpdateFixture.h"

#include <chrono>
#include <string>
#include <vector>

namespace UpdateTesting {

// Mounting and waiting as a test sees them: the stick's files already lie
// under <root>/mnt, and the device node goes away after a number of sleeps.
class FakeSystem : public Quarl::update::System
{
public:
    int mount(std::string const& device, std::string const& target, std::string const& type,
        unsigned long flags) override;
    int unmount(std::string const& target) override;
    void sleep(std::chrono::seconds duration) override;

    int mountResult = 0;
    std::vector<std::string> mounts; // "device target type flags"
    int unmounts = 0;
    std::vector<long> sleeps;
    int unplugAfter = 2; // sleeps after each mount
    int sleepsSinceMount = 0;
    std::string deviceNode;
};

// A whole instrument under the temporary root: the stick's interface and
// device node, a signed package on the stick, the public key and the outside
// tools as shell scripts that log what they are given to calls.log.
class UpdateRunFixture : public UpdateFixture
{
protected:
    void SetUp() override;
    void TearDown() override;

    // A main program that tells the test it was started, and under which root.
    std::string mainProgram(std::string const& version) const;

    // A tool script under <root>/tools logging "<name> <arguments>".
    std::string tool(std::string const& name, std::string const& extra = "") const;
    void script(std::string const& name, std::string const& body) const;
    // A file on the stick under /mnt/firmware; returns "MD5Hash = ..." and
    // "SHA256Hash = ..." lines for its section.
    std::string stickFile(std::string const& name, std::string const& content) const;
    // Writes and signs the package description.
    void package(std::string const& description) const;
    int run(std::vector<std::string> const& arguments = {});

    std::string calls() const { return read("calls.log"); }
    // Whether the main program was started, waiting up to `wait` for it.
    bool mainStarted(std::chrono::milliseconds wait = std::chrono::seconds(5)) const;

    FakeSystem system;
    Quarl::update::Limits limits;
    std::string signer;

private:
    int m_started = -1;
    int m_keepOpen = -1;
};

} // namespace UpdateTesting
