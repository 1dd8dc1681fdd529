// The program powered on with the GPIB port in an emulation's language, and a
// controller on the far end of the board's bus socket.
#pragma once

#include "PowerOnFixture.h"
#include "support/StoreFile.h"

#include "GpibBoard.h"
#include "GpibBus.h"

#include <memory>
#include <string>

namespace Testing {

class EmulationOnTheBus : public PowerOn
{
protected:
    static constexpr unsigned READ_WAIT_MS = EVENT_DEADLINE_MS;

    // Powers on in language (its stored number) at address 22 and waits
    // until probe is answered.
    void powerOnInLanguage(const char* language, const std::string& probe)
    {
        root.write(QStringLiteral("/home/Kestrune/nv/REMSETUP.yml"),
                   storeFile(QByteArray("REM_PORT: 0\nREM_LANG: ") + language + "\nREM_ADDR: 22\n"));
        const QByteArray log = powerOn();
        ASSERT_TRUE(log.contains("Power-on complete")) << log.toStdString();
        m_bus = std::make_unique<gpibio::GpibBusClient>(gpibio::busSocketPath());
        // The port drops what the bus held while it came up.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                m_bus->write(probe + "\n", true, 1000);
                return m_bus->read(256, 1000).end;
            },
            30000));
        // Answers to the tries that came late are dropped.
        while (!m_bus->read(256, 300).bytes.empty()) {
        }
    }

    void TearDown() override
    {
        m_bus.reset();
        PowerOn::TearDown();
    }

    void send(const std::string& line)
    {
        ASSERT_EQ(m_bus->write(line + "\n", true, READ_WAIT_MS), long(line.size() + 1)) << line;
    }

    // What the instrument says up to END, its line end taken off.
    std::string read()
    {
        std::string text = gpibio::readToEnd(*m_bus, READ_WAIT_MS).bytes;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        return text;
    }

    std::string query(const std::string& line)
    {
        send(line);
        return read();
    }

    std::unique_ptr<gpibio::GpibBusClient> m_bus;
};

} // namespace Testing
