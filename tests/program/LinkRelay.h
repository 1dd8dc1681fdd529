// A pseudo-terminal between the program and the simulated inguard that passes
// every byte on, except that on request it damages the next frame of a kind
// the inguard sends (one bit of its payload flipped, so that its check bytes
// fail) or drops it whole.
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
    // A frame: its payload, the type (least significant byte first), 2 check
    // bytes.
    struct Frame
    {
        std::size_t payload;
        std::uint16_t type;
    };
    // One reading: 8 bytes of value.
    static constexpr Frame SINGLE_READING{8, 0x18F8};
    // The inguard's answer to a trigger: one word.
    static constexpr Frame TRIGGER_RESPONSE{2, 0x39F3};
    // The inguard's answer to the begin of a settings list: two version words.
    static constexpr Frame RESPONSE_BEGIN{8, 0x28F3};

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

    void damageNext(Frame frame) { arm(frame, false); }
    void dropNext(Frame frame) { arm(frame, true); }
    // Damaged or dropped.
    int framesDamaged() const { return m_damaged; }

private:
    void arm(Frame frame, bool isDropping)
    {
        m_frame = frame;
        m_isDropping = isDropping;
        m_isArmed = true;
    }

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
                passed = damageFrame(fromInguard, ready == 0);
            writeAll(m_programSide, fromInguard.data(), passed);
            fromInguard.erase(0, passed);
        }
    }

    // The bytes that may pass.
    std::size_t damageFrame(std::string& bytes, bool isQuiet)
    {
        const Frame frame = m_frame;
        const std::size_t frameSize = frame.payload + 4;
        for (std::size_t at = 0; at + frameSize <= bytes.size(); ++at) {
            const std::size_t typeAt = at + frame.payload;
            const auto type = std::uint16_t(std::uint8_t(bytes[typeAt]) | std::uint8_t(bytes[typeAt + 1]) << 8);
            if (type == frame.type) {
                if (m_isDropping)
                    bytes.erase(at, frameSize);
                else
                    bytes[at] = char(bytes[at] ^ 0x01);
                m_isArmed = false;
                ++m_damaged;
                return bytes.size();
            }
        }
        if (isQuiet)
            return bytes.size();
        return bytes.size() >= frameSize - 1 ? bytes.size() - (frameSize - 1) : 0;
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
    // Read by the relay once it sees m_isArmed.
    Frame m_frame = SINGLE_READING;
    bool m_isDropping = false;
    std::atomic<bool> m_isArmed{false};
    std::atomic<int> m_damaged{0};
    std::thread m_thread;
};

} // namespace Testing
