// A pseudo-terminal between the program and the simulated inguard that passes
// every byte on, except that on request it damages the next reading frame the
// inguard sends: one bit of its value flipped, so that its check bytes fail.
#pragma once

#include <QString>

#include <pty.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

namespace Testing {

class LinkRelay
{
public:
    // The inguard's frame of one reading: 8 bytes of value, the type (least
    // significant byte first), 2 check bytes.
    static constexpr std::size_t FRAME_SIZE = 12;
    static constexpr std::size_t TYPE_AT = 8;
    static constexpr std::uint16_t SINGLE_READING = 0x18F8;

    LinkRelay()
    {
        char name[256] = {};
        termios raw{};
        cfmakeraw(&raw);
        if (openpty(&m_programSide, &m_programSlave, name, &raw, nullptr) == 0)
            m_programPath = QString::fromLocal8Bit(name);
    }

    ~LinkRelay()
    {
        m_isStopping = true;
        if (m_thread.joinable())
            m_thread.join();
        for (int fd : {m_programSide, m_programSlave, m_inguardSide})
            if (fd >= 0)
                ::close(fd);
    }

    // The terminal the program is to open.
    QString programPath() const { return m_programPath; }

    // Starts relaying to the inguard's terminal.
    bool connect(QString const& inguardPath)
    {
        m_inguardSide = ::open(inguardPath.toLocal8Bit().constData(), O_RDWR | O_NOCTTY);
        if (m_inguardSide < 0 || m_programSide < 0)
            return false;
        termios raw{};
        cfmakeraw(&raw);
        tcsetattr(m_inguardSide, TCSANOW, &raw);
        m_thread = std::thread([this] { relay(); });
        return true;
    }

    void damageNextReading() { m_isArmed = true; }
    int readingsDamaged() const { return m_damaged; }

private:
    void relay()
    {
        std::string fromInguard;
        while (!m_isStopping) {
            pollfd ends[2] = {{m_programSide, POLLIN, 0}, {m_inguardSide, POLLIN, 0}};
            const int ready = ::poll(ends, 2, 20);
            if (ready < 0)
                return;
            char bytes[4096];
            if ((ends[0].revents & POLLIN) != 0) {
                const ssize_t n = ::read(m_programSide, bytes, sizeof bytes);
                if (n > 0)
                    writeAll(m_inguardSide, bytes, std::size_t(n));
            }
            if ((ends[1].revents & POLLIN) != 0) {
                const ssize_t n = ::read(m_inguardSide, bytes, sizeof bytes);
                if (n > 0)
                    fromInguard.append(bytes, std::size_t(n));
            }
            // A frame may arrive in pieces: while armed, the tail that could
            // begin one waits for the rest, but never beyond a quiet poll.
            std::size_t passed = fromInguard.size();
            if (m_isArmed)
                passed = damageReading(fromInguard, ready == 0);
            writeAll(m_programSide, fromInguard.data(), passed);
            fromInguard.erase(0, passed);
        }
    }

    // The bytes that may pass.
    std::size_t damageReading(std::string& bytes, bool isQuiet)
    {
        for (std::size_t at = 0; at + FRAME_SIZE <= bytes.size(); ++at) {
            const auto type = std::uint16_t(std::uint8_t(bytes[at + TYPE_AT]) | std::uint8_t(bytes[at + TYPE_AT + 1]) << 8);
            if (type == SINGLE_READING) {
                bytes[at] = char(bytes[at] ^ 0x01);
                m_isArmed = false;
                ++m_damaged;
                return bytes.size();
            }
        }
        if (isQuiet)
            return bytes.size();
        return bytes.size() >= FRAME_SIZE - 1 ? bytes.size() - (FRAME_SIZE - 1) : 0;
    }

    static void writeAll(int fd, const char* bytes, std::size_t count)
    {
        while (count > 0) {
            const ssize_t n = ::write(fd, bytes, count);
            if (n <= 0)
                return;
            bytes += n;
            count -= std::size_t(n);
        }
    }

    int m_programSide = -1;
    // Held open so that the program side never reads as hung up.
    int m_programSlave = -1;
    int m_inguardSide = -1;
    QString m_programPath;
    std::atomic<bool> m_isStopping{false};
    std::atomic<bool> m_isArmed{false};
    std::atomic<int> m_damaged{0};
    std::thread m_thread;
};

} // namespace Testing
