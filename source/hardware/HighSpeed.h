#pragma once

#include "HighSpeedGate.h"
#include "Singleton.h"

#include <QObject>

#include <atomic>
#include <bitset>
#include <mutex>

namespace Kestrune {

// Gate of the inguard's fast binary reading mode: the mode is on only while
// every one of its conditions allows it. Called from the GUI, I/O and remote
// threads.
class HighSpeed : public QObject, public HighSpeedGate, public Quarl::Singleton<HighSpeed>
{
    Q_OBJECT
public:
    explicit HighSpeed(QObject* parent = nullptr);
    ~HighSpeed() override;

    void set(HIGHSPEED_FLAG flag, bool value) override;
    void set16Bit(bool is16Bit) override;
    void setLittleEndian(bool isLittleEndian) override;

    bool isHighSpeedActivated() const override;
    bool is16Bit() const override;
    bool is32Bit() const;
    bool isLittleEndian() const override;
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
