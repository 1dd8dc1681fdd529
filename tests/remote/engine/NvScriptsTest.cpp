/*
 * Checks the two shell scripts that hold the network settings and the MAC address between starts.
 * The tests set items in the store, save them and compare the script with the expected text, then
 * restart with nv::init() and read the items back, so that writer and parser are held to the same
 * format. Others plant a script by hand and look at what the load takes from it, skips or sets
 * aside. Values a shell would run must get neither into the store nor into a script.
 */
#include "NvFixture.h"
#include "NvGroup.h"

#include <cstring>
#include <sys/stat.h>

namespace {

// Changes the current value in memory only, as the last argument is false: the script stays as it
// was until nv::save() is called for the group.
void setText(nv::NV_ITEM item, const std::string& text)
{
    ASSERT_TRUE(nv::set(item, text.data(), unsigned(text.size()), nv::CURRENT, false));
}

// The exports come first because the later lines use their variables. The #static comment is data
// as well: it is the line from which a load learns the mode.
const std::string STATIC_WITH_GATEWAY = "#!/bin/sh\n"
                                        "export sh_ipaddr=192.168.1.10\n"
                                        "export sh_hostname=KESTRUNE\n"
                                        "export sh_netmask=255.255.255.0\n"
                                        "export sh_gateway=192.168.1.1\n"
                                        "/home/Kestrune/config/setmac\n"
                                        "#static\n"
                                        "hostname $sh_hostname\n"
                                        "/sbin/ifconfig eth0 $sh_ipaddr netmask $sh_netmask\n"
                                        "/sbin/route add default gw $sh_gateway\n";

class NvScriptsTest : public NvFixture
{
protected:
    std::string script() const { return path(nv::NetworkGroup::SCRIPT); }
    std::string macScript() const { return path(nv::MacAddrGroup::SCRIPT); }

    static mode_t modeOf(const std::string& file)
    {
        // A failed stat leaves the zeroed struct, so a missing file gives mode 0 and fails the
        // comparison with 0755. The mask drops the file type: 0100755 becomes 0755.
        struct stat info = {};
        stat(file.c_str(), &info);
        return info.st_mode & 07777;
    }

    static bool shellAccepts(const std::string& file)
    {
        // With -n the shell only parses the script. Without it the ifconfig and route lines would
        // run on the host of the test.
        return std::system(("sh -n '" + file + "'").c_str()) == 0;
    }
};

} // namespace

TEST_F(NvScriptsTest, NetworkScriptForEachModeAndGateway)
{
    struct Case
    {
        const char* name;
        int dhcp;
        const char* gateway;
        std::string text;
    };
    const Case cases[] = {
        {"static with gateway", 0, "192.168.1.1", STATIC_WITH_GATEWAY},
        {"static without gateway", 0, "000.000.000.000",
         "#!/bin/sh\nexport sh_ipaddr=192.168.1.10\nexport sh_hostname=KESTRUNE\nexport sh_netmask=255.255.255.0\n"
         "/home/Kestrune/config/setmac\n#static\nhostname $sh_hostname\n"
         "/sbin/ifconfig eth0 $sh_ipaddr netmask $sh_netmask\n"},
        {"dhcp with gateway", 1, "192.168.1.1",
         "#!/bin/sh\nexport sh_ipaddr=192.168.1.10\nexport sh_hostname=KESTRUNE\nexport sh_netmask=255.255.255.0\n"
         "export sh_gateway=192.168.1.1\n/home/Kestrune/config/setmac\n#dhcp\n"
         "/home/Kestrune/config/dhcp_or_static &\n/sbin/route add default gw $sh_gateway\n"},
        {"dhcp without gateway", 1, "000.000.000.000",
         "#!/bin/sh\nexport sh_ipaddr=192.168.1.10\nexport sh_hostname=KESTRUNE\nexport sh_netmask=255.255.255.0\n"
         "/home/Kestrune/config/setmac\n#dhcp\n/home/Kestrune/config/dhcp_or_static &\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The store outlives each round, so all the items that differ or were reloaded are set
        // anew.
        setText(nv::IPADDR, "192.168.1.10");
        setText(nv::NETMASK, "255.255.255.0");
        setText(nv::GATEWAY, c.gateway);
        ASSERT_TRUE(nv::set(nv::DHCP_OR_STATIC, c.dhcp, nv::CURRENT, false));
        // The set named does not matter: the script holds the current values.
        ASSERT_TRUE(nv::save(nv::NETWORK_GROUP, nv::PREVIOUS));
        EXPECT_EQ(read(script()), c.text);
        EXPECT_EQ(modeOf(script()), 0755u);
        EXPECT_TRUE(shellAccepts(script()));
        // No temporary is left beside it.
        for (const auto& entry : std::filesystem::directory_iterator(path("/home/Kestrune/config")))
            EXPECT_EQ(entry.path().filename().string().find("ipenet."), std::string::npos) << entry.path();

        nv::init();
        EXPECT_EQ(blockValue(nv::IPADDR), "192.168.1.10");
        EXPECT_EQ(blockValue(nv::NETMASK), "255.255.255.0");
        EXPECT_EQ(intValue(nv::DHCP_OR_STATIC), c.dhcp);
        // Without a gateway line the item keeps its value (here the default).
        EXPECT_EQ(blockValue(nv::GATEWAY), c.text.find("sh_gateway=") != std::string::npos ? c.gateway
                                                                                                : "192.168.1.1");
    }
}

TEST_F(NvScriptsTest, ValuesTheShellWouldRunAreRefused)
{
    ASSERT_TRUE(nv::save(nv::NETWORK_GROUP, nv::CURRENT));
    const std::string before = read(script());
    struct Case
    {
        nv::NV_ITEM item;
        const char* value;
    };
    // Besides shell characters these cover form: an empty name, one of 21 letters, an octet of 256
    // and an address with three octets.
    const Case cases[] = {
        {nv::HOSTNAME, "x;reboot"}, {nv::HOSTNAME, ""}, {nv::HOSTNAME, "abcdefghijklmnopqrstu"},
        {nv::HOSTNAME, "a b"},      {nv::IPADDR, "1.2.3.4;reboot"}, {nv::IPADDR, "256.1.1.1"},
        {nv::NETMASK, "$(reboot)"}, {nv::GATEWAY, "1.2.3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        // The restart gives each round the stored values to compare with. The set below asks for a
        // save, so an accepted value would show in memory and in the script.
        nv::init();
        const std::string stored = blockValue(c.item);
        EXPECT_FALSE(nv::set(c.item, c.value, unsigned(std::strlen(c.value)), nv::CURRENT, true));
        EXPECT_EQ(blockValue(c.item), stored) << "a refused value is not taken";
        EXPECT_EQ(read(script()), before);
    }
    // The counter-check: a name with a hyphen and a digit passes, so the refusals above come from
    // the values and not from a store that takes nothing.
    nv::init();
    setText(nv::HOSTNAME, "bench-7");
    EXPECT_TRUE(nv::save(nv::NETWORK_GROUP, nv::CURRENT));
    EXPECT_NE(read(script()).find("sh_hostname=bench-7\n"), std::string::npos);
}

TEST_F(NvScriptsTest, ScriptLinesAreParsedBack)
{
    struct Case
    {
        const char* line;
        int code;
        const char* value;
    };
    // Codes 1 to 4 name the exported setting and 5 the mode, whose value is 0 for #static and 1
    // for #dhcp. Code 0 means the line holds no setting: "hostname $sh_hostname" only uses the
    // variable, and macaddr belongs to the other script.
    const Case cases[] = {
        {"export sh_ipaddr=10.0.0.2", 1, "10.0.0.2"},    {"export sh_hostname=LAB", 2, "LAB"},
        {"export sh_netmask=255.0.0.0", 3, "255.0.0.0"}, {"export sh_gateway=10.0.0.1", 4, "10.0.0.1"},
        {"#static", 5, "0"},                             {"#dhcp", 5, "1"},
        {"export sh_other=1", 0, ""},                    {"hostname $sh_hostname", 0, ""},
        {"export macaddr=02:00:00:00:00:01", 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        std::string value;
        EXPECT_EQ(nv::NetworkGroup::parseLine(c.line, value), c.code);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(NvScriptsTest, LoadTakesTheLaterModeLineAndSkipsUnsafeValues)
{
    // Each line is judged by itself: the host name with a command behind it is passed over and
    // keeps its default, while the lines around it are still taken.
    write(script(), "#!/bin/sh\nexport sh_ipaddr=10.0.0.2\nexport sh_hostname=x;reboot\n#static\n#dhcp\n"
                    "export sh_netmask=255.0.0.0");
    nv::init();
    EXPECT_EQ(intValue(nv::DHCP_OR_STATIC), 1);
    EXPECT_EQ(blockValue(nv::IPADDR), "10.0.0.2");
    EXPECT_EQ(blockValue(nv::HOSTNAME), "KESTRUNE");
    // A last line without line feed keeps its whole value.
    EXPECT_EQ(blockValue(nv::NETMASK), "255.0.0.0");
}

// The system's tools read an octet with a leading zero as octal, or refuse
// it: the store keeps and hands on addresses without them, a new
// instrument's defaults and an older script's padded values alike.
TEST_F(NvScriptsTest, AddressesAreKeptWithoutLeadingZeros)
{
    nv::init();
    // The default mode is 1, dhcp, which would leave the ifconfig line out of the text below.
    ASSERT_TRUE(nv::set(nv::DHCP_OR_STATIC, 0, nv::CURRENT, false));
    ASSERT_TRUE(nv::save(nv::NETWORK_GROUP, nv::CURRENT));
    EXPECT_EQ(read(script()),
        "#!/bin/sh\nexport sh_ipaddr=127.0.0.1\nexport sh_hostname=KESTRUNE\nexport sh_netmask=255.255.255.0\n"
        "export sh_gateway=192.168.1.1\n/home/Kestrune/config/setmac\n#static\nhostname $sh_hostname\n"
        "/sbin/ifconfig eth0 $sh_ipaddr netmask $sh_netmask\n/sbin/route add default gw $sh_gateway\n");

    // Read as octal, the last octet 010 would be 8 instead of 10, and 008 would be no number at
    // all. The load must give 10 and 8.
    write(script(), "#!/bin/sh\nexport sh_ipaddr=192.168.001.010\nexport sh_netmask=255.255.000.000\n"
                    "export sh_gateway=010.000.000.008\n#static\n");
    nv::init();
    EXPECT_EQ(blockValue(nv::IPADDR), "192.168.1.10");
    EXPECT_EQ(blockValue(nv::NETMASK), "255.255.0.0");
    EXPECT_EQ(blockValue(nv::GATEWAY), "10.0.0.8");
}

TEST_F(NvScriptsTest, MacScriptIsWrittenAndReadBack)
{
    const std::string address = "00:1A:2b:3C:4d:5E";
    // The last argument writes the script at once, without nv::save(). The mixed case of the hex
    // digits must be kept as given.
    ASSERT_TRUE(nv::set(nv::MACADDR, address.data(), unsigned(address.size()), nv::CURRENT, true));
    EXPECT_EQ(read(macScript()), "#!/bin/sh\nexport macaddr=00:1A:2b:3C:4d:5E\n/sbin/ifconfig eth0 down\n"
                                 "/sbin/ifconfig eth0 hw ether $macaddr\n");
    EXPECT_EQ(modeOf(macScript()), 0755u);
    EXPECT_TRUE(shellAccepts(macScript()));
    nv::init();
    EXPECT_EQ(blockValue(nv::MACADDR), address);

    // Three pairs instead of six are refused, and the script keeps the address written before.
    EXPECT_FALSE(nv::set(nv::MACADDR, "00:1A:2b", 8, nv::CURRENT, true));
    EXPECT_NE(read(macScript()).find(address), std::string::npos);

    // The value reaches to the end of the line, so the command spoils all of it. The default
    // address returns, not the sound part in front of the semicolon.
    write(macScript(), "#!/bin/sh\nexport macaddr=00:11:22:33:44:55;reboot\n");
    EXPECT_FALSE(nv::init());
    EXPECT_EQ(blockValue(nv::MACADDR), MAC);
}

// A script that holds none of what this program writes into it is kept aside
// and reported; the defaults stay in use.
TEST_F(NvScriptsTest, AScriptWithoutItsSettingsIsKeptAsideWithAnError)
{
    const char* const damaged[] = {"", "#!/bin/sh\n", "- 1\n- 2\n", "\x9c\x01=\xff"};
    for (const char* text : damaged) {
        SCOPED_TRACE(text);
        for (const std::string& file : {script(), macScript()}) {
            // Clears the copy of the round before, so that the one read below can only come from
            // this round.
            std::filesystem::remove(file + ".damaged");
            write(file, text);
        }
        nv::init();
        // One error for each of the two scripts. Reading them empties the queue for the next
        // round. The scripts missing at the fixture's own start have queued none.
        EXPECT_EQ(queuedErrors(), (std::vector<std::string>{"Data corrupt or stale", "Data corrupt or stale"}));
        for (const std::string& file : {script(), macScript()}) {
            EXPECT_EQ(read(file + ".damaged"), text);
            EXPECT_FALSE(std::filesystem::exists(file));
        }
        EXPECT_EQ(blockValue(nv::IPADDR), "127.0.0.1");
        EXPECT_EQ(blockValue(nv::MACADDR), MAC);
    }
}
