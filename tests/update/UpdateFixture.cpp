/*
 * Gives each test a fresh folder as its root and the means to fill it. The constructor makes the
 * folder and points KESTRUNE_ROOT at it, so child processes inherit it; the destructor puts the
 * variable back and deletes the folder. Names of files to write go through path(), which places
 * them under that folder. The key and signature helpers run openssl through output(), which marks
 * the test as failed when the tool fails.
 */
#include "UpdateFixture.h"

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace UpdateTesting {

UpdateFixture::UpdateFixture()
{
    // An array of its own, not a pointer to a literal: mkdtemp writes the chosen name over the six
    // X.
    char folder[] = "/tmp/kestrune-update-XXXXXX";
    if (::mkdtemp(folder) == nullptr)
        throw std::runtime_error("no temporary folder");
    m_root = folder;
    char const* previous = std::getenv("KESTRUNE_ROOT");
    // Kept apart from the value because a variable set to an empty string must come back as empty,
    // not unset.
    m_hadPreviousRoot = previous != nullptr;
    m_previousRoot = m_hadPreviousRoot ? previous : "";
    ::setenv("KESTRUNE_ROOT", m_root.c_str(), 1);
}

UpdateFixture::~UpdateFixture()
{
    if (m_hadPreviousRoot)
        ::setenv("KESTRUNE_ROOT", m_previousRoot.c_str(), 1);
    else
        ::unsetenv("KESTRUNE_ROOT");
    // The overload with an error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_root, ignored);
}

std::string UpdateFixture::path(std::string const& name) const
{
    return m_root + "/" + name;
}

std::string UpdateFixture::write(std::string const& name, std::string const& content) const
{
    std::filesystem::create_directories(std::filesystem::path(path(name)).parent_path());
    std::ofstream file(path(name), std::ios::binary | std::ios::trunc);
    file << content;
    file.close();
    EXPECT_TRUE(file) << name;
    return path(name);
}

std::string UpdateFixture::read(std::string const& name) const
{
    // A leading slash means a full path, such as one returned by write(); the name must not be
    // empty. A file that can't be opened reads as an empty string, the same as an empty file.
    std::string const full = name.front() == '/' ? name : path(name);
    std::ifstream file(full, std::ios::binary);
    std::ostringstream content;
    content << file.rdbuf();
    return content.str();
}

void UpdateFixture::makeFolder(std::string const& name) const
{
    std::filesystem::create_directories(path(name));
}

void UpdateFixture::makeLink(std::string const& target, std::string const& name) const
{
    std::filesystem::create_symlink(target, path(name));
}

std::string UpdateFixture::makeKey(std::string const& name, std::string const& kind) const
{
    std::string const key = path(name);
    if (kind == "ec")
        output({ "/usr/bin/openssl", "genpkey", "-quiet", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256",
            "-out", key });
    else
        output({ "/usr/bin/openssl", "genpkey", "-quiet", "-algorithm", "RSA", "-pkeyopt",
            "rsa_keygen_bits:" + std::string(kind == "rsa1024" ? "1024" : "2048"), "-out", key });
    output({ "/usr/bin/openssl", "pkey", "-in", key, "-pubout", "-out", key + ".pub" });
    return key;
}

std::string UpdateFixture::sign(std::string const& file, std::string const& privateKey,
    std::vector<std::string> const& options, std::string const& digest) const
{
    // The ending stays .sha256 whatever digest is used, and signing the same file again replaces
    // its signature.
    std::string const signature = file + ".sha256";
    std::vector<std::string> argv { "/usr/bin/openssl", "dgst", digest, "-sign", privateKey };
    argv.insert(argv.end(), options.begin(), options.end());
    argv.insert(argv.end(), { "-out", signature, file });
    output(argv);
    return signature;
}

bool UpdateFixture::withFileSizeLimit(std::size_t bytes, std::function<bool()> const& action)
{
    // Past the limit a write fails with EFBIG instead of raising SIGXFSZ.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit previous {};
    ::getrlimit(RLIMIT_FSIZE, &previous);
    // Only the soft limit is lowered; the hard one stays, so the old value can be restored without
    // privileges.
    rlimit limited = previous;
    limited.rlim_cur = bytes;
    EXPECT_EQ(0, ::setrlimit(RLIMIT_FSIZE, &limited));
    bool const result = action();
    ::setrlimit(RLIMIT_FSIZE, &previous);
    return result;
}

std::string UpdateFixture::output(std::vector<std::string> const& argv)
{
    int pipeEnds[2];
    if (::pipe(pipeEnds) != 0)
        throw std::runtime_error("no pipe");
    pid_t const child = ::fork();
    if (child == 0) {
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        std::vector<char*> arguments;
        for (std::string const& argument : argv)
            arguments.push_back(const_cast<char*>(argument.c_str()));
        arguments.push_back(nullptr);
        ::execv(arguments[0], arguments.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    // Reads to the end of the pipe before waiting: a child with more output than the pipe holds
    // would otherwise block in write while the parent waits for it. The end is seen only because
    // the parent has closed its own writing end.
    std::string text;
    char block[4096];
    ssize_t got = 0;
    while ((got = ::read(pipeEnds[0], block, sizeof block)) > 0)
        text.append(block, static_cast<std::size_t>(got));
    ::close(pipeEnds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << argv[0] << " " << argv[1];
    return text;
}

} // namespace UpdateTesting
