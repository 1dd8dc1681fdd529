#pragma once

#include <termios.h>

#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Kestrune::simulation {

// Plays the front-panel controller on the master side of a pseudo-terminal:
// answers each command line with "+" or "-", answers the version request,
// sends key codes on request and records the LED and backlight commands.
// Runs on a thread of its own; every public call is safe from any thread.
class FrontPanelSimulator
{
public:
    enum class Reply {
        ACKNOWLEDGE, // "+"
        REFUSE,      // "-"
        SILENT,      // no answer at all
    };

    // Opens the pty; throws std::runtime_error when none can be had.
    FrontPanelSimulator();
    ~FrontPanelSimulator();

    FrontPanelSimulator(FrontPanelSimulator const&) = delete;
    FrontPanelSimulator& operator=(FrontPanelSimulator const&) = delete;

    std::string slavePath() const;
    // Makes path a symbolic link to the slave, replacing what was there.
    void linkTo(std::string const& path) const;

    void start();
    void stop();
    // Closes the master side: the far end sees end of file.
    void hangUp();

    void setReply(Reply reply);
    // The next count commands are refused whatever the reply mode.
    void refuseNext(int count);
    void setVersion(char digit);
    // Whether the version digit follows a "+" or comes alone.
    void setVersionAcknowledged(bool isAcknowledged);
    // Called on the simulator's thread with every command line received.
    void setLineObserver(std::function<void(std::string const&)> observer);

    // Writes raw bytes (key codes or anything else) towards the far end.
    bool send(std::string const& bytes);

    std::vector<std::string> lines() const;
    std::size_t lineCount() const;
    // Last state commanded for each LED number.
    std::map<int, bool> leds() const;
    // Every backlight level commanded, in order.
    std::vector<int> backlightLevels() const;
    // The line settings the far end has set on its side.
    termios slaveSettings() const;

private:
    void run();
    void handleLine(std::string const& line);
    void record(std::string const& line);
    bool writeAll(std::string const& bytes);

    int m_master = -1;
    int m_slave = -1;
    int m_wake[2] = {-1, -1};
    std::string m_slavePath;
    std::thread m_thread;

    mutable std::mutex m_mutex;
    Reply m_reply = Reply::ACKNOWLEDGE;
    int m_refusals = 0;
    char m_version = '1';
    bool m_isVersionAcknowledged = true;
    std::function<void(std::string const&)> m_observer;
    std::vector<std::string> m_lines;
    std::map<int, bool> m_leds;
    std::vector<int> m_backlight;
    std::mutex m_writeMutex;
};

} // namespace Kestrune::simulation
