// A pseudo-terminal between the program and the simulated inguard that passes
// every byte on, except that on request it damages a frame of a kind the
// inguard sends (one bit of its payload flipped, so that its check bytes
// fail), drops one whole, or drops every frame of the kind until the link is
// repaired.
#pragma once

#include "guardcrossing/Fletcher16Sum.h"

#include <QString>

#include <pty.h>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

namespace Testing {

class LinkRelay
{
public:
    // A message of the inguard: 8 bytes of payload, its type (least
    // significant byte first) and 2 check bytes over them.
    struct Frame
    {
        std::uint16_t type;
    };
    static constexpr std::size_t FRAME_SIZE = 12;
    static constexpr std::size_t TYPE_OFFSET = 8;
    // One reading.
    static constexpr Frame SINGLE_READING{0x18F8};
    // The inguard's answer to a trigger.
    static constexpr Frame TRIGGER_RESPONSE{0x39F3};
    // The inguard's answer to the begin of a settings list.
    static constexpr Frame RESPONSE_BEGIN{0x28F3};
    // The ranges the inguard reports after the end of a settings list.
    static constexpr Frame RANGE_REPORT{0x38F6};
    // The start of a new function's readings, after a function change's list.
    static constexpr Frame FUNCTION_START{0x19F4};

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

    void damageNext(Frame frame) { arm(frame, DAMAGE_ONE, 0); }
    // Passes `passed` frames of the kind first.
    void dropNext(Frame frame, int passed = 0) { arm(frame, DROP_ONE, passed); }
    // Every frame of the kind, until repair().
    void dropEvery(Frame frame) { arm(frame, DROP_EVERY, 0); }
    void repair()
    {
        std::lock_guard<std::mutex> lock(m_armMutex);
        m_isArmed = false;
    }
    // Damaged or dropped.
    int framesDamaged() const { return m_damaged; }

private:
    enum DAMAGE { DAMAGE_ONE, DROP_ONE, DROP_EVERY };

    void arm(Frame frame, DAMAGE damage, int passed)
    {
        std::lock_guard<std::mutex> lock(m_armMutex);
        m_frame = frame;
        m_damage = damage;
        m_toPass = passed;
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
                passed = damageFrames(fromInguard, ready == 0);
            writeAll(m_programSide, fromInguard.data(), passed);
            fromInguard.erase(0, passed);
        }
    }

    // A whole frame of the kind at `at`: its type and its check bytes.
    bool isFrame(std::string const& bytes, std::size_t at, Frame frame) const
    {
        const auto byte = [&bytes](std::size_t i) { return std::uint8_t(bytes[i]); };
        if ((byte(at + TYPE_OFFSET) | byte(at + TYPE_OFFSET + 1) << 8) != frame.type)
            return false;
        Kestrune::Fletcher16Sum sum;
        sum.accumulate(reinterpret_cast<unsigned char const*>(bytes.data() + at), FRAME_SIZE);
        return sum.finalize() == 0;
    }

    // Damages frames in place; the bytes that may pass.
    std::size_t damageFrames(std::string& bytes, bool isQuiet)
    {
        std::lock_guard<std::mutex> lock(m_armMutex);
        const Frame frame = m_frame;
        std::size_t at = 0;
        while (m_isArmed && at + FRAME_SIZE <= bytes.size()) {
            if (!isFrame(bytes, at, frame)) {
                ++at;
                continue;
            }
            if (m_toPass > 0) {
                --m_toPass;
                at += FRAME_SIZE;
                continue;
            }
            ++m_damaged;
            if (m_damage == DAMAGE_ONE) {
                bytes[at] = char(bytes[at] ^ 0x01);
                at += FRAME_SIZE;
            } else {
                bytes.erase(at, FRAME_SIZE);
            }
            if (m_damage != DROP_EVERY)
                m_isArmed = false;
        }
        return !m_isArmed || isQuiet ? bytes.size() : at;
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
    // What to damage, set by the test while the relay reads it.
    std::mutex m_armMutex;
    Frame m_frame = SINGLE_READING;
    DAMAGE m_damage = DAMAGE_ONE;
    int m_toPass = 0;
    std::atomic<bool> m_isArmed{false};
    std::atomic<int> m_damaged{0};
    std::thread m_thread;
};

} // namespace Testing
