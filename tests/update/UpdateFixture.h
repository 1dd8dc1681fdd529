#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace UpdateTesting {

// A throw-away folder that KESTRUNE_ROOT points at for the test's life, with
// helpers to lay out files and to run the host's tools on them.
class UpdateFixture : public ::testing::Test
{
protected:
    UpdateFixture();
    ~UpdateFixture() override;

    std::string const& root() const { return m_root; }
    // The real location of a name inside the folder.
    std::string path(std::string const& name) const;
    std::string write(std::string const& name, std::string const& content) const;
    std::string read(std::string const& name) const;
    void makeFolder(std::string const& name) const;
    void makeLink(std::string const& target, std::string const& name) const;

    // A private key made by openssl ("rsa2048", "rsa1024" or "ec"), with its
    // public half beside it as <name>.pub; both in the folder.
    std::string makeKey(std::string const& name, std::string const& kind) const;
    // Signs a file with a private key; `options` are extra openssl dgst
    // arguments. Returns the signature file's path.
    std::string sign(std::string const& file, std::string const& privateKey,
        std::vector<std::string> const& options = {}, std::string const& digest = "-sha256") const;

    // Runs `action` while files may grow to `bytes` only, so that writes
    // past it come up short.
    static bool withFileSizeLimit(std::size_t bytes, std::function<bool()> const& action);

    // Standard output of a host tool; the test fails when it exits non-zero.
    static std::string output(std::vector<std::string> const& argv);

private:
    std::string m_root;
    std::string m_previousRoot;
    bool m_hadPreviousRoot;
};

} // namespace UpdateTesting
