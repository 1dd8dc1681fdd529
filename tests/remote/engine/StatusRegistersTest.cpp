// Register behaviour through RemoteStatus: conditions, summaries, the 3458A
// error register, remote and lockout notifications and the line end.
#include "RemoteFixture.h"

#include "event.h"

namespace {

RemoteStatus& status()
{
    return RemoteStatus::instance();
}

// Watches the remote-change bit the hub listens for.
class RemoteChangeWatch
{
public:
    RemoteChangeWatch()
    {
        // Chosen before the group is registered, so that no change is missed in between.
        m_group.setPref(0, 0x200000);
        EVTnotifier.regGroup(&m_group);
    }
    // The notifier was given the address of a member, so the group has to be taken out before this
    // object goes.
    ~RemoteChangeWatch() { EVTnotifier.unRegGroup(&m_group); }
    // Accepting an event also consumes it, so each call tells only of changes since the last one.
    bool notified() { return m_group.accept(0); }

private:
    pthread_mutex_t m_mutex;
    pthread_cond_t m_cond;
    EVT m_events[EVT_COUNT];
    EVTGROUP m_group{"WATCH", &m_mutex, &m_cond, m_events};
};

} // namespace

TEST_F(RemoteFixture, OperationEventLatchesAndSummarisesWhileRemote)
{
    status().setOse(16);
    status().setOperationalConditionBit(COND_MEASUREMENT_COMPLETE, true);
    EXPECT_EQ(status().osr(), 0) << "local: no change";

    status().refreshRemoteAndLockoutState(true, false);
    status().setOperationalConditionBit(COND_MEASUREMENT_COMPLETE, true);
    // Setting a condition that is already set, or dropping it again, doesn't disturb the event
    // latched by the first rise: the condition reads 0 while the event still reads 16.
    status().setOperationalConditionBit(COND_MEASUREMENT_COMPLETE, true);
    status().setOperationalConditionBit(COND_MEASUREMENT_COMPLETE, false);
    EXPECT_EQ(status().osc(), 0);
    EXPECT_EQ(status().stb() & 128, 128);
    // Reading the event register empties it, and the summary bit 128 falls with it.
    EXPECT_EQ(status().osr(), 16);
    EXPECT_EQ(status().stb() & 128, 0);
    EXPECT_EQ(status().osr(), 0);
    // RemoteStatus is one shared instance, so the test puts it back to local.
    status().refreshRemoteAndLockoutState(false, false);
}

TEST_F(RemoteFixture, QuestionableAnd4470MeasurementEvents)
{
    status().refreshRemoteAndLockoutState(true, false);
    status().setQuestionableConditionBit(COND_OVER_RANGE, true);
    EXPECT_EQ(status().qsc(), 1024);
    EXPECT_EQ(status().qsr(), 1024);

    setLanguage(REMLANG_4470);
    status().setMese(16);
    status().setQuestionableConditionBit(COND_OVER_RANGE, true);
    // The condition is gone before the first check, so summary bit 1 can come only from the
    // latched event. Reading mesr() clears both.
    status().setQuestionableConditionBit(COND_OVER_RANGE, false);
    EXPECT_EQ(status().stb() & 1, 1);
    EXPECT_EQ(status().mesr(), 16);
    EXPECT_EQ(status().stb() & 1, 0);
    status().refreshRemoteAndLockoutState(false, false);
}

TEST_F(RemoteFixture, ErrorRegister3458)
{
    setLanguage(REMLANG_3458);
    status().refreshRemoteAndLockoutState(true, false);
    status().setErrorMaskFor3458(0);
    status().pushError(-32626);  // bit 4, masked out: the summary still rises
    EXPECT_EQ(status().stb() & 32, 32);
    // Reading returns the recorded bit in spite of the mask and takes the summary down.
    EXPECT_EQ(status().errorFor3458(), 4);
    EXPECT_EQ(status().stb() & 32, 0);

    status().setOperationalConditionBit(COND_MEASUREMENT_COMPLETE, true);
    EXPECT_EQ(status().stb() & 128, 128);
    // Besides the status byte, a clear in this language resets the masks: both enable masks go to
    // 0, and the error mask opens fully to 0xFFFF.
    status().clear();
    EXPECT_EQ(status().sre(), 0);
    EXPECT_EQ(status().ese(), 0);
    EXPECT_EQ(status().errorMaskFor3458(), 0xFFFF);
    EXPECT_EQ(status().stb(), 0);
    status().refreshRemoteAndLockoutState(false, false);
}

// Every later change of the 3458A status byte takes back the SRQ command's
// bit (4) before it sets its own, and the request for service (64) with it
// once no enabled bit is left; a change that sets an enabled bit raises a new
// request. The error available bit (32) does the same for an error.
TEST_F(RemoteFixture, LaterChangesTakeBackTheServiceRequestCommandBit3458)
{
    setLanguage(REMLANG_3458);
    // Each row starts from 64 + 4 = 68. In the first, 4 and 64 are taken back and 128, which isn't
    // enabled, is set alone. In the last, bit 2 is enabled, so a new request is raised and brings
    // bit 4 back with it: 64 + 4 + 2 = 70.
    const struct {
        unsigned char enabled;
        STATUS_REGISTER_EVENTS event;
        bool on;
        int after;
    } rows[] = {
        {4, STB_READING_COMPLETE, true, 128},  {4, STB_READING_COMPLETE, false, 0},
        {4, STB_MESSAGE_AVAILABLE, true, 128}, {4, STB_MESSAGE_AVAILABLE, false, 0},
        {4, STB_LIMIT_FAILED, true, 2},        {4, STB_ERROR_AVAILABLE, false, 0},
        {4 | 2, STB_LIMIT_FAILED, true, 64 | 4 | 2},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.event) + (row.on ? " on" : " off"));
        // The clear also zeroes the enable mask, so it has to come before setSre.
        status().clear();
        status().setSre(row.enabled);
        status().setStatusBit(STB_SERVICE_REQUEST_COMMAND, true);
        ASSERT_EQ(status().stb(), 64 | 4);
        status().setStatusBit(row.event, row.on);
        EXPECT_EQ(status().stb(), row.after);
    }

    // RQS 32 and an error; after the poll, reading the error leaves nothing.
    status().clear();
    status().setSre(32);
    status().pushError(-32626);
    EXPECT_EQ(status().stb(), 64 | 32 | 4);
    status().respondToServiceRequest();
    EXPECT_EQ(status().errorFor3458(), 4);
    EXPECT_EQ(status().stb(), 0);
    status().clear();
}

TEST_F(RemoteFixture, ClearIn3458LeavesTheNativeQueue)
{
    status().pushError(-31762);
    setLanguage(REMLANG_3458);
    status().pushError(-31762);
    // Acts on the queue of the language selected now. The native error pushed before the switch is
    // kept apart and is found again after switching back.
    status().clear();
    EXPECT_EQ(status().popError().code(), 0);
    setLanguage(REMLANG_NATIVE);
    EXPECT_EQ(status().popError().code(), -222);
}

TEST_F(RemoteFixture, RemoteAndLockoutNotifyTheHub)
{
    RemoteChangeWatch watch;
    status().setRemote(true);  // GPIB: the bus decides, the hub still hears
    EXPECT_FALSE(status().isRemote());
    EXPECT_TRUE(watch.notified());

    // Lockout is already off, so nothing changes and the hub isn't told.
    status().setLockout(false);
    EXPECT_FALSE(watch.notified());
    status().setLockout(true);
    EXPECT_TRUE(watch.notified());

    startPort(REMPORT_ETHERNET);
    status().setRemote(true);
    // On Ethernet there is no bus line to decide, so the call itself changes the state.
    EXPECT_TRUE(status().isRemote());
    status().setRemote(false);
    EXPECT_FALSE(status().isLockedOut());
    EXPECT_TRUE(watch.notified());
}

TEST_F(RemoteFixture, LineEndByPortAndLanguage)
{
    struct Case
    {
        ENUM_REMPORT port;
        ENUM_REMLANG language;
        nv::NV_ITEM item;
        int control;
        const char* eol;
    };
    // On GPIB the setting counts only for the 3458A, the native language keeping "\n" even with
    // 0x2000. USBTMC ignores it even for the 3458A. 0x3000, which leaves out the line end on
    // Ethernet, still gives "\n" on GPIB.
    const Case cases[] = {
        {REMPORT_ETHERNET, REMLANG_NATIVE, nv::ENET_CONTROL, 0x2000, "\r\n"},
        {REMPORT_ETHERNET, REMLANG_NATIVE, nv::ENET_CONTROL, 0x0000, "\r"},
        {REMPORT_ETHERNET, REMLANG_NATIVE, nv::ENET_CONTROL, 0x1000, "\n"},
        {REMPORT_GPIB, REMLANG_NATIVE, nv::PORT_CONTROL, 0x2000, "\n"},
        {REMPORT_GPIB, REMLANG_3458, nv::PORT_CONTROL, 0x2000, "\r\n"},
        {REMPORT_GPIB, REMLANG_3458, nv::PORT_CONTROL, 0x3000, "\n"},
        {REMPORT_USBTMC, REMLANG_3458, nv::PORT_CONTROL, 0x0000, "\n"},
    };
    for (const Case& entry : cases) {
        setLanguage(entry.language);
        m_settings.setValue(entry.item, entry.control, false);
        EXPECT_STREQ(status().eol(entry.port), entry.eol) << entry.port << " " << entry.control;
    }
}

TEST_F(RemoteFixture, VerboseModeOnlyOnEthernet)
{
    EXPECT_FALSE(status().setVerboseMode(REMPORT_GPIB, true));
    // The refused GPIB request must not have switched the mode on for Ethernet either.
    EXPECT_FALSE(status().isVerboseModeActive(REMPORT_ETHERNET));
    EXPECT_TRUE(status().setVerboseMode(REMPORT_ETHERNET, true));
    EXPECT_TRUE(status().isVerboseModeActive(REMPORT_ETHERNET));
    EXPECT_FALSE(status().isVerboseModeActive(REMPORT_GPIB));
    // Switched off again, because the shared status object outlives the test.
    status().setVerboseMode(REMPORT_ETHERNET, false);
}

namespace {

// Stands for a store that fails on just the two enable masks, and only when asked to save.
// Everything else, including unsaved writes of those masks, goes to memory as usual, so a test can
// prepare values first.
class RefusingSettings : public MemoryRemoteSettings
{
public:
    bool setValue(nv::NV_ITEM item, int value, bool save) override
    {
        if (save && (item == nv::REM_SRE || item == nv::REM_ESE))
            return false;
        return MemoryRemoteSettings::setValue(item, value, save);
    }
};

} // namespace

TEST_F(RemoteFixture, FailedSaveOfAMaskIsReportedAndTheMaskNotTaken)
{
    // These go through the working settings and give the masks a known value to fall back on.
    ASSERT_EQ(status().setEse(8), 0);
    ASSERT_EQ(status().setSre(16), 0);
    RefusingSettings refusing;
    // With power-on clear off, setting a mask has to save it, which is what makes the refusal
    // happen.
    refusing.setValue(nv::REM_PSC, 0, false);
    RemoteSettings::install(&refusing);
    EXPECT_EQ(status().setEse(4), -26672);
    EXPECT_EQ(status().setSre(32), -26672);
    // The mask may be taken only after the save succeeded, so the old 8 and 16 are still in force
    // and not the refused 4 and 32.
    EXPECT_EQ(status().ese(), 8);
    EXPECT_EQ(status().sre(), 16);
    // The refusing store is a local object, so the fixture's settings are installed again before
    // it goes out of scope.
    RemoteSettings::install(&m_settings);
}
