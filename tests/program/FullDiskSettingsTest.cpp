#include "RemoteControlFixture.h"

#include <QTime>

#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// The program on a disk that has run full: every write of a file fails, as
// the file-size limit makes it, while reading and the network go on.
class FullDisk : public Testing::NativeCommandSet
{
protected:
    void SetUp() override
    {
        // Ignored here and so in the program started: a write beyond the
        // limit fails instead of ending the program.
        std::signal(SIGXFSZ, SIG_IGN);
        NativeCommandSet::SetUp();
    }
    void TearDown() override
    {
        NativeCommandSet::TearDown();
        std::signal(SIGXFSZ, SIG_DFL);
    }

    bool fillDisk()
    {
        rlimit limit{};
        if (::prlimit(instrument.processId(), RLIMIT_FSIZE, nullptr, &limit) != 0)
            return false;
        limit.rlim_cur = 0;
        return ::prlimit(instrument.processId(), RLIMIT_FSIZE, &limit, nullptr) == 0;
    }
};

TEST_F(FullDisk, ASettingTheStoreCannotKeepIsRefusedAndTheStoredOneStaysInForce)
{
    // With power-on status clear off the enable masks are stored settings too.
    ASSERT_EQ(query("*PSC 0;*OPC?\n"), "1\n");
    struct Case {
        const char* set;
        const char* query;
    };
    const Case cases[] = {
        {"CONF:VOLT:AC", "FUNC?"},
        {"SYST:COMM:LAN:SMAS 255.255.0.0", "SYST:COMM:LAN:SMAS?"},
        {"SYST:COMM:LAN:DHCP OFF", "SYST:COMM:LAN:DHCP?"},
        {"SYST:COMM:LAN:IPAD 10.1.2.3", "SYST:COMM:LAN:IPAD?"},
        {"SYST:COMM:GPIB:ADDR 13", "SYST:COMM:GPIB:ADDR?"},
        {"*SRE 16", "*SRE?"},
        {"*ESE 36", "*ESE?"},
        {"*PSC 1", "*PSC?"},
        {"SYST:DATE 2031,1,2", "SYST:DATE?"},
        {"SYST:LFR 50", "SYST:LFR:AUTO?"},
        {"DISP:BRIG 80", "DISP:BRIG?"},
        {"DISP:CMAP:SCH 1", "DISP:CMAP:SCH?"},
        {"ROUT:INP:GUAR ON", "ROUT:INP:GUAR?"},
        {"VOLT:RANG 0.1", "VOLT:RANG?"},
        {"VOLT:RANG:AUTO ON", "VOLT:RANG:AUTO?"},
        {"CONF:VOLT 10", "VOLT:RANG?"},
    };
    std::vector<std::string> stored;
    for (const Case& c : cases)
        stored.push_back(query(std::string(c.query) + "\n"));
    ASSERT_TRUE(fillDisk());
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].set);
        m_client.send(std::string(cases[i].set) + "\n");
        EXPECT_EQ(query("SYST:ERR?\n"), "-250,\"Mass storage error;Could not save setting\"\n");
        EXPECT_EQ(query(std::string(cases[i].query) + "\n"), stored[i]);
    }
}

// The clock the store cannot set keeps the time it has: a time twelve hours
// off is refused and the clock runs on.
TEST_F(FullDisk, ATimeTheClockCannotKeepIsRefusedAndTheClockRunsOn)
{
    const QTime elsewhere = QTime::currentTime().addSecs(12 * 3600);
    ASSERT_TRUE(fillDisk());
    m_client.send(QStringLiteral("SYST:TIME %1,%2,%3\n")
                      .arg(elsewhere.hour())
                      .arg(elsewhere.minute())
                      .arg(elsewhere.second())
                      .toStdString());
    EXPECT_EQ(query("SYST:ERR?\n"), "-250,\"Mass storage error;Could not save setting\"\n");
    int hour = -1, minute = -1, second = -1;
    const std::string shown = query("SYST:TIME?\n");
    ASSERT_EQ(std::sscanf(shown.c_str(), "%d,%d,%d", &hour, &minute, &second), 3) << shown;
    const int apart = std::abs(QTime(hour, minute, second).secsTo(QTime::currentTime()));
    constexpr int DAY_S = 24 * 3600;
    EXPECT_LT(std::min(apart, DAY_S - apart), 600) << shown;
}

} // namespace
