// Status registers, service requests and the error queues of the three
// languages.
#include "RemoteFixture.h"

#include "LanguageDispatcher.h"
#include "RemoteError.h"

namespace {

RemoteStatus& status()
{
    return RemoteStatus::instance();
}

// The dispatcher takes a plain function, which can't capture a test's variables, so the text it
// returns is kept here and changed between errors.
std::string lastCommandText;

std::string lastCommand(void*)
{
    return lastCommandText;
}

} // namespace

TEST_F(RemoteFixture, ServiceRequestForAResponseStaysUntilPolled)
{
    command("*SRE 16\n");
    m_port->write("*ESE?\n");
    ASSERT_TRUE(m_port->waitQuiet());
    // 0x50 is 64 (service request) plus 16 (response waiting), the bit enabled by *SRE 16.
    EXPECT_EQ(m_port->statusByte(), 0x50);
    EXPECT_EQ(m_port->serialPoll(), 0x50);
    // The poll takes back only the 64; the 16 stays until the response is read.
    EXPECT_EQ(m_port->statusByte(), 0x10);
    EXPECT_EQ(m_port->read(), "0\n");
    // Bit 64 is the request itself and can't be enabled: 255 - 64 = 191.
    EXPECT_EQ(query("*SRE 255;*SRE?\n"), "191\n");
}

TEST_F(RemoteFixture, QueryErrorRaisesServiceRequestAndALaterResponseLeavesIt)
{
    command("*ESE 4;*SRE 32\n");
    m_port->requestRead();  // no query sent: -420, a query error (4: error queued)
    // 0x64 is 64 + 32 + 4: the queued error (4), the event summary that *ESE 4 lets through (32)
    // and the request that *SRE 32 allows (64).
    EXPECT_EQ(m_port->statusByte(), 0x64);
    m_port->write("*ESE?\n");
    ASSERT_TRUE(m_port->waitQuiet());
    // The waiting response adds 16. Reading it takes the 16 away again, but the request for the
    // error stays until the serial poll, which leaves 32 + 4 = 0x24.
    EXPECT_EQ(m_port->statusByte(), 0x74);
    EXPECT_EQ(m_port->read(), "4\n");
    EXPECT_EQ(m_port->serialPoll(), 0x64);
    EXPECT_EQ(m_port->statusByte(), 0x24);
}

TEST_F(RemoteFixture, NativeQueueHoldsFifteenThenOverflow)
{
    // Fifteen of the seventeen errors are kept, followed by a single overflow entry, although two
    // errors found no room.
    for (int i = 0; i < 17; ++i)
        status().pushError(-31762);
    EXPECT_EQ(status().stb() & 4, 4);
    // 16 comes from the execution errors and 8 from the overflow.
    EXPECT_EQ(status().esr(), 16 | 8);
    for (int i = 0; i < 15; ++i)
        EXPECT_EQ(status().popError().code(), -222);
    const RemoteError overflow = status().popError();
    EXPECT_EQ(overflow.code(), -350);
    EXPECT_EQ(overflow.text(), "Queue overflow");
    EXPECT_EQ(status().stb() & 4, 0);
    // Reading an empty queue is allowed and gives the "No error" entry.
    EXPECT_EQ(status().popError().text(), "No error");

    // A negative code without a row still queues a general system error, while the positive code
    // below reads back as 0.
    status().pushError(-12345);
    EXPECT_EQ(status().popError().text(), "System error;Undefined error encountered");
    status().pushError(5);
    EXPECT_EQ(status().popError().code(), 0);
}

TEST_F(RemoteFixture, TablesHoldEveryRowOnce)
{
    struct Row
    {
        short code;
        ENUM_REMLANG language;
        int number;
        const char* text;
    };
    // The number belongs to the code and language together: -31762 is 1013 here but -222 in the
    // native queue. For the 3458A the number is the bit in its error register, and the number the
    // user sees is inside the text: bit 4 reads as 102.
    const Row rows[] = {
        {-31707, REMLANG_NATIVE, -224, "Illegal parameter value;RTC/System date format invalid"},
        {-32665, REMLANG_NATIVE, -223, "Too much data;Command Buffer Overflow"},
        {-32637, REMLANG_NATIVE, -430, "Query DEADLOCK"},
        {-31762, REMLANG_4470, 1013, ""},
        {-32668, REMLANG_4470, 0, ""},
        {-32626, REMLANG_3458, 4, "102,\"TRIGGER TOO FAST\""},
        {0, REMLANG_3458, 0, "0,\"NO ERROR\""},
    };
    for (const Row& row : rows) {
        const RemoteError error = RemoteError::findItem(row.code, row.language);
        EXPECT_EQ(error.code(), row.number) << row.code;
        EXPECT_EQ(error.text(), row.text) << row.code;
    }
}

// A failure the 4470 table has no row for is queued as the row nearest to its
// native class; the 3458A's error register records nothing for a failure its
// table lacks.
TEST_F(RemoteFixture, FailuresTheEmulationTablesLack)
{
    struct Row
    {
        short code;
        ENUM_REMLANG language;
        int number;
        const char* text;
        EVENT_REGISTER_EVENTS event;
    };
    // The same codes differ by language: -31736 records nothing for the 3458A but becomes 1008 for
    // the 4470. The row for -31762 shows that a failure the 3458A table does have still gives its
    // bit, 64.
    const Row rows[] = {
        {-31746, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-31701, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-31736, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-31767, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-32768, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-12345, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-32651, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-32638, REMLANG_3458, 0, "0,\"NO ERROR\"", EVENT_NONE},
        {-31762, REMLANG_3458, 64, "106,\"OUT OF RANGE\"", EVENT_NONE},
        {-31736, REMLANG_4470, 1008, "", EVENT_EXECUTION_ERROR},
        {-31701, REMLANG_4470, 1008, "", EVENT_EXECUTION_ERROR},
        {-31746, REMLANG_4470, 1008, "", EVENT_EXECUTION_ERROR},
        {-31763, REMLANG_4470, 1013, "", EVENT_EXECUTION_ERROR},
        {-32768, REMLANG_4470, 1013, "", EVENT_EXECUTION_ERROR},
        {-22472, REMLANG_4470, 1013, "", EVENT_EXECUTION_ERROR},
        {-32651, REMLANG_4470, 0, "", EVENT_COMMAND_ERROR},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.code) + " in language " + std::to_string(row.language));
        const RemoteError error = RemoteError::findItem(row.code, row.language);
        EXPECT_EQ(error.code(), row.number);
        EXPECT_EQ(error.text(), row.text);
        EXPECT_EQ(error.eventBits(), row.event);
    }
}

TEST_F(RemoteFixture, Queue4470DropsTheOldest)
{
    setLanguage(REMLANG_4470);
    status().pushError(-32668);
    EXPECT_EQ(status().popError().code(), 0);
    // With this one first, seventeen errors go into a queue of sixteen. It is the oldest and is
    // dropped, so all sixteen reads give 1013.
    status().pushError(-31700);
    for (int i = 0; i < 16; ++i)
        status().pushError(-31762);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(status().popError().code(), 1013);
    // Events are latched apart from the queue, so the bits are still there after the entries have
    // been read.
    EXPECT_EQ(status().esr(), 32 | 16);
}

TEST_F(RemoteFixture, Errors3458FillTheCommandAndReadLowestBitFirst)
{
    // A local copy registered by address, so the stub has to be registered again before the test
    // returns.
    LanguageDispatcher withCommand = stub::language();
    withCommand.lastCommand = lastCommand;
    Uregister_language(REMLANG_3458, &withCommand);
    setLanguage(REMLANG_3458);

    lastCommandText = "FUNC DCV";
    status().pushError(-31762);
    status().pushError(-32668);
    lastCommandText = "ABCDEFGHIJKLMN";
    status().pushError(-32660);
    status().pushError(-12345);
    // Read before the -31762 that was pushed first, because its bit is lower. The text is that of
    // the command at the later push, cut from 14 letters to 11.
    EXPECT_EQ(status().popError().text(), "103,\"SYNTAX -- ABCDEFGHIJK   Symbol too long.\"");
    EXPECT_EQ(status().popError().text(), "106,\"OUT OF RANGE\"");
    // The -12345 has no row in this table, so a third read finds nothing.
    EXPECT_EQ(status().popError().text(), "0,\"NO ERROR\"");
    Uregister_language(REMLANG_3458, &stub::language());
}

TEST_F(RemoteFixture, DriverFailureInClearIsQueuedAfterTheLock)
{
    m_port->failStatusByte(-32615, 1);
    command("*CLS\n");
    // The driver fails while *CLS is running. Its error has to be queued after the clear has
    // emptied the queue, or it would be lost with the old entries.
    EXPECT_EQ(query("SYST:ERR?\n"),
              "-300,\"Device-specific error;Bad GPIB controller send operation\"\n");
}

TEST_F(RemoteFixture, LanguageOrPortOutsideTheTablesReadsAsZero)
{
    // Settings can hold any integer, and both serve to choose among tables, so 7 and -1 must fall
    // back to entry 0. The last check shows that pushError picks its queue by the same rule.
    m_settings.setValue(nv::REM_LANG, 7, false);
    m_settings.setValue(nv::REM_PORT, -1, false);
    EXPECT_EQ(status().emulationLanguage(), REMLANG_NATIVE);
    EXPECT_EQ(status().remotePort(), REMPORT_GPIB);
    status().pushError(-31762);
    EXPECT_EQ(status().popError().code(), -222);
}

TEST_F(RemoteFixture, MasksAreStoredOnlyWithoutPowerOnClear)
{
    status().setPsc(false);
    EXPECT_EQ(status().setSre(0x50), 0);
    // The request bit, 64, is removed before the mask is stored: 0x50 becomes 0x10.
    EXPECT_EQ(m_settings.value(nv::REM_SRE), 0x10);
    status().setPsc(true);
    status().setSre(0x20);
    // With power-on clear set, the new mask 0x20 isn't stored and the earlier value stays.
    EXPECT_EQ(m_settings.value(nv::REM_SRE), 0x10);
}
