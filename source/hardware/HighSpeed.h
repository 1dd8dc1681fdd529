#pragma once

#include "Singleton.h"

#include <QObject>

#include <atomic>
#include <bitset>
#include <mutex>

namespace Kestrune {

// Gate of the inguard's fast binary reading mode: the mode is on only while
// every one of its conditions allows it. Called from the GUI, I/O and remote
// threads.
class HighSpeed : public QObject, public Quarl::Singleton<HighSpeed>
{
    Q_OBJECT
public:
    // Each bit is set while its condition allows the mode.
    enum HIGHSPEED_FLAG {
        HS_FUNCTION = 0,           // active function is DCV to digitize
        HS_NOT_TRUE_OHMS = 1,      // ohms sense mode is not true ohms
        HS_AUTO_RANGING_OFF = 2,   // inguard auto-ranging is off
        HS_INPUT_STATUS = 3,       // input signal status allows it
        HS_ALWAYS = 4,             // set at construction, never cleared
        HS_TIME_STAMPS_OFF = 5,    // memory setup stores no time stamps
        HS_STORE_TARGET = 6,       // readings stored to target 0
        HS_DISPLAY_OFF = 7,        // display is off
        HS_STATISTICS_OFF = 8,     // statistics are off
        HS_BINARY_FORMAT = 9,      // remote data format is binary
        HS_REMOTE_CONTROL = 10,    // instrument is under remote control
    };
    Q_ENUM(HIGHSPEED_FLAG)

    static constexpr std::size_t FLAG_COUNT = 11;

    explicit HighSpeed(QObject* parent = nullptr);
    ~HighSpeed() override;

    // Throws std::out_of_range for a flag above HS_REMOTE_CONTROL.
    void set(HIGHSPEED_FLAG flag, bool value);
    void set16Bit(bool is16Bit);
    void setLittleEndian(bool isLittleEndian);

    bool isHighSpeedActivated() const;
    bool is16Bit() const;
    bool is32Bit() const;
    bool isLittleEndian() const;
    bool isBigEndian() const;

signals:
    void highSpeed(bool enable, bool is16bit, bool isLittleEndian);

private:
    void emitHighSpeed();

    // Recursive, because the signal is emitted under the lock so that its
    // receivers see the changes in order, and a direct receiver may read back.
    mutable std::recursive_mutex m_mutex;
    std::bitset<FLAG_COUNT> m_conditions;
    std::atomic<bool> m_isActivated{false};
    std::atomic<bool> m_is16Bit{true};
    std::atomic<bool> m_isLittleEndian{true};
};

} // namespace Kestrune
