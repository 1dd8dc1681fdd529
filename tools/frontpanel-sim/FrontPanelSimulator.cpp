#include "FrontPanelSimulator.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <stdexcept>
#include <unistd.h>

namespace Kestrune::simulation {

namespace {

constexpr char ACKNOWLEDGE = '+';
constexpr char REFUSE = '-';
constexpr char const* VERSION_REQUEST = "V0,0";

std::runtime_error systemError(std::string const& what)
{
    return std::runtime_error(what + ": " + std::strerror(errno));
}

// A decimal number filling the whole text; false for anything else.
bool parseNumber(std::string const& text, int& number)
{
    if (text.empty() || text.size() > 6 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    number = std::stoi(text);
    return true;
}

// "L<n>,<digits>": LED n, or with several digits the terminal LEDs from n on.
void recordLeds(std::string const& line, std::map<int, bool>& leds)
{
    const auto comma = line.find(',');
    int first = 0;
    if (comma == std::string::npos || !parseNumber(line.substr(1, comma - 1), first))
        return;
    const std::string states = line.substr(comma + 1);
    for (std::size_t i = 0; i < states.size(); ++i)
        leds[first + int(i)] = states[i] == '1';
}

} // namespace

FrontPanelSimulator::FrontPanelSimulator()
{
    char name[128] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0)
        throw systemError("openpty");
    m_slavePath = name;
    // Raw from the start, so that nothing the far end has not configured yet
    // echoes or translates bytes.
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    ::cfmakeraw(&settings);
    ::tcsetattr(m_slave, TCSANOW, &settings);
    if (::pipe2(m_wake, O_CLOEXEC) != 0)
        throw systemError("pipe");
}

FrontPanelSimulator::~FrontPanelSimulator()
{
    stop();
    for (int fd : {m_master, m_slave, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            ::close(fd);
    }
}

std::string FrontPanelSimulator::slavePath() const
{
    return m_slavePath;
}

void FrontPanelSimulator::linkTo(std::string const& path) const
{
    ::unlink(path.c_str());
    if (::symlink(m_slavePath.c_str(), path.c_str()) != 0)
        throw systemError("symlink " + path);
}

void FrontPanelSimulator::start()
{
    if (!m_thread.joinable() && m_master >= 0)
        m_thread = std::thread(&FrontPanelSimulator::run, this);
}

void FrontPanelSimulator::stop()
{
    if (!m_thread.joinable())
        return;
    const char wake = 0;
    (void)!::write(m_wake[1], &wake, 1);
    m_thread.join();
    char drain = 0;
    while (::read(m_wake[0], &drain, 1) < 0 && errno == EINTR) {
    }
}

void FrontPanelSimulator::hangUp()
{
    stop();
    std::lock_guard<std::mutex> lock(m_writeMutex);
    if (m_master >= 0)
        ::close(m_master);
    m_master = -1;
}

void FrontPanelSimulator::setReply(Reply reply)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_reply = reply;
}

void FrontPanelSimulator::refuseNext(int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_refusals = count;
}

void FrontPanelSimulator::setVersion(char digit)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_version = digit;
}

void FrontPanelSimulator::setVersionAcknowledged(bool isAcknowledged)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_isVersionAcknowledged = isAcknowledged;
}

void FrontPanelSimulator::setLineObserver(std::function<void(std::string const&)> observer)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_observer = std::move(observer);
}

bool FrontPanelSimulator::send(std::string const& bytes)
{
    return writeAll(bytes);
}

std::vector<std::string> FrontPanelSimulator::lines() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines;
}

std::size_t FrontPanelSimulator::lineCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_lines.size();
}

std::map<int, bool> FrontPanelSimulator::leds() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_leds;
}

std::vector<int> FrontPanelSimulator::backlightLevels() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_backlight;
}

termios FrontPanelSimulator::slaveSettings() const
{
    termios settings{};
    ::tcgetattr(m_slave, &settings);
    return settings;
}

void FrontPanelSimulator::run()
{
    std::string pending;
    char buffer[256];
    for (;;) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        if (fds[1].revents != 0)
            return;
        if ((fds[0].revents & POLLIN) == 0) {
            if (fds[0].revents != 0)
                return;
            continue;
        }
        const ssize_t count = ::read(m_master, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return;
        pending.append(buffer, std::size_t(count));
        for (auto end = pending.find('\n'); end != std::string::npos; end = pending.find('\n')) {
            const std::string line = pending.substr(0, end);
            pending.erase(0, end + 1);
            handleLine(line);
        }
    }
}

void FrontPanelSimulator::handleLine(std::string const& line)
{
    std::string answer;
    std::function<void(std::string const&)> observer;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        observer = m_observer;
        if (m_refusals > 0) {
            --m_refusals;
            answer = REFUSE;
        } else if (m_reply == Reply::REFUSE) {
            answer = REFUSE;
        } else if (m_reply == Reply::ACKNOWLEDGE) {
            record(line);
            if (line != VERSION_REQUEST)
                answer = ACKNOWLEDGE;
            else if (m_isVersionAcknowledged)
                answer = std::string(1, ACKNOWLEDGE) + m_version;
            else
                answer = std::string(1, m_version);
        }
        m_lines.push_back(line);
    }
    if (observer)
        observer(line);
    if (!answer.empty())
        writeAll(answer);
}

// Only accepted commands change the LEDs and the backlight. Caller holds m_mutex.
void FrontPanelSimulator::record(std::string const& line)
{
    int level = 0;
    if (line.rfind('L', 0) == 0)
        recordLeds(line, m_leds);
    else if (line.rfind("P3,", 0) == 0 && parseNumber(line.substr(3), level))
        m_backlight.push_back(level);
}

bool FrontPanelSimulator::writeAll(std::string const& bytes)
{
    std::lock_guard<std::mutex> lock(m_writeMutex);
    std::size_t done = 0;
    while (m_master >= 0 && done < bytes.size()) {
        const ssize_t count = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            return false;
        done += std::size_t(count);
    }
    return done == bytes.size();
}

} // namespace Kestrune::simulation
