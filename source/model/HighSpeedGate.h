#pragma once

#include <QObject>

#include <cstddef>

namespace Kestrune {

// The gate of the inguard's fast binary reading mode as the model sees it:
// the operations set its conditions and read its state. The I/O side's
// HighSpeed is the gate and installs the getter of its single instance.
class HighSpeedGate
{
    Q_GADGET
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

    virtual ~HighSpeedGate() = default;

    // Throws std::out_of_range for a flag above HS_REMOTE_CONTROL.
    virtual void set(HIGHSPEED_FLAG flag, bool value) = 0;
    virtual void set16Bit(bool is16Bit) = 0;
    virtual void setLittleEndian(bool isLittleEndian) = 0;

    virtual bool isHighSpeedActivated() const = 0;
    virtual bool is16Bit() const = 0;
    virtual bool isLittleEndian() const = 0;

    using InstanceGetter = HighSpeedGate* (*)();
    static bool installGate(InstanceGetter getter);
    // The gate, or null while it does not exist.
    static HighSpeedGate* gate();
};

} // namespace Kestrune
