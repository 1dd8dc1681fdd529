/*
 * Runs the register classes against files that stand in for the /dev/fgpio nodes under a temporary
 * root, and compares what they write byte by byte. A test sets up the nodes it needs first, either
 * with a fixed value or as a recording; a node left out does not exist, and that is how the
 * failure tests make a call fail. The device object then acts, and take() returns the bytes
 * written to a recorded node since the last take(), in order. Because several classes write while
 * being constructed or carry bits over from earlier calls, the order of recording, construction
 * and take() matters in each test.
 */
#include "FgpIo.h"
#include "FgpIoRearBncFrequencyCounter.h"
#include "FgpIoRearBncTriggerInput.h"
#include "FgpIoRearBncTriggerOutput.h"
#include "FgpIoRearFan.h"
#include "FgpIoSync.h"
#include "GpioFailure.h"
#include "support/RegisterFiles.h"
#include "support/TemporaryRoot.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Quarl::fgpio;
using Kestrune::MR_FAILED;
using Kestrune::MR_OK;
using Testing::RegisterFiles;

constexpr auto bytes = &RegisterFiles::bytes;

namespace {

class FgpIoTest : public ::testing::Test
{
protected:
    // Must stay above m_registers, which is built from it and has to be destroyed first.
    Testing::TemporaryRoot m_root;
    RegisterFiles m_registers{m_root};
};

TEST_F(FgpIoTest, WritesAndReadsOneByteOfTheNodeBelowTheRunRoot)
{
    // Two bytes, so that the check after the write also shows that the node is neither truncated
    // nor appended to: 55 66 becomes 2A 66.
    m_registers.setValue(9, bytes({0x55, 0x66}));
    FgpIo device("/dev/fgpio9");
    EXPECT_TRUE(device.writeToDevice(0x2A));
    EXPECT_EQ(m_registers.value(9), bytes({0x2A, 0x66}));

    uint8_t value = 0;
    EXPECT_TRUE(device.readFromDevice(value));
    EXPECT_EQ(value, 0x2A);
}

TEST_F(FgpIoTest, MissingNodeFailsAndIsNotCreated)
{
    FgpIo device("/dev/fgpio9");
    uint8_t value = 7;
    EXPECT_FALSE(device.writeToDevice(1));
    EXPECT_FALSE(device.readFromDevice(value));
    // A failed read leaves the caller's variable as it was.
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(QFile::exists(m_root.file("/dev/fgpio9")));
}

TEST_F(FgpIoTest, AWriteThatStoresNoByteIsAFailure)
{
    m_registers.makeUnwritable(9);
    EXPECT_FALSE(FgpIo("/dev/fgpio9").writeToDevice(1));
}

TEST_F(FgpIoTest, AnEmptyNodeGivesNoValue)
{
    // Unlike a missing node this one exists, but it has no byte to give, and that must count as a
    // failure too.
    m_registers.setValue(15, QByteArray());
    uint8_t value = 3;
    EXPECT_FALSE(FgpIo("/dev/fgpio15").readFromDevice(value));
    EXPECT_EQ(value, 3);
}

TEST_F(FgpIoTest, CounterThresholdBytes)
{
    struct Case {
        double volts;
        int byte;
    };
    // The byte falls by 19.2 per volt from 128 at 0 V: 2.5 V gives 128 - 48 = 80. Input is limited
    // to 5 V either way, so 7 V gives the same 32 as 5 V instead of running below zero.
    const Case cases[] = {{2.5, 80}, {-2.5, 176}, {7.0, 32}, {-7.0, 224}, {5.0, 32}, {-5.0, 224}, {0.0, 128}};
    m_registers.record(6);
    FgpIoRearBncFrequencyCounter counter;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.volts);
        EXPECT_EQ(counter.setThreshold(c.volts), MR_OK);
        EXPECT_EQ(m_registers.take(6), bytes({c.byte}));
    }
    // NaN passes no range comparison, so it is refused before anything reaches the register.
    EXPECT_EQ(counter.setThreshold(std::nan("")), Kestrune::MR_INV_PARAM);
    EXPECT_TRUE(m_registers.take(6).isEmpty());
}

TEST_F(FgpIoTest, CounterControlKeepsTheOtherBits)
{
    m_registers.recordAll({4, 5});
    FgpIoRearBncFrequencyCounter counter;
    EXPECT_EQ(counter.setImpedance(FgpIoRearBncFrequencyCounter::FC_IMPEDANCE_50_OHM), MR_OK);
    EXPECT_EQ(counter.setCoupling(FgpIoRearBncFrequencyCounter::FC_COUPLING_DC), MR_OK);
    EXPECT_EQ(counter.setBandwidthLimit(FgpIoRearBncFrequencyCounter::FC_BANDWIDTH_LIMIT_ON), MR_OK);
    EXPECT_EQ(counter.setImpedance(FgpIoRearBncFrequencyCounter::FC_IMPEDANCE_HIGH), MR_OK);
    // Each setter changes its own bit and writes the whole byte: 50 ohm gives 2, DC coupling adds
    // 4, the bandwidth limit adds 1, and high impedance takes the 2 away again, 7 to 5.
    EXPECT_EQ(m_registers.take(5), bytes({2, 6, 7, 5}));

    EXPECT_EQ(counter.adjustPwmRate(0x9C), MR_OK);
    EXPECT_EQ(m_registers.take(4), bytes({0x9C}));
}

TEST_F(FgpIoTest, CounterAndFanFailuresAreTheGpioError)
{
    FgpIoRearBncFrequencyCounter counter;
    FgpIoRearFan fan;
    // Starts as a fault to show that a failed state() still overwrites its argument, with
    // FAN_NORMAL; readFromDevice() leaves its own alone.
    FgpIoRearFan::FAN_STATE state = FgpIoRearFan::FAN_FAULT;
    EXPECT_EQ(counter.adjustPwmRate(1), GPIO_FAILURE);
    EXPECT_EQ(counter.setThreshold(1.0), GPIO_FAILURE);
    EXPECT_EQ(counter.setCoupling(FgpIoRearBncFrequencyCounter::FC_COUPLING_DC), GPIO_FAILURE);
    EXPECT_EQ(fan.clearState(), GPIO_FAILURE);
    EXPECT_EQ(fan.state(state), GPIO_FAILURE);
    EXPECT_EQ(state, FgpIoRearFan::FAN_NORMAL);
    EXPECT_EQ(GPIO_FAILURE, -22535);
}

TEST_F(FgpIoTest, CounterControlBitIsKeptOnlyWhenWritten)
{
    FgpIoRearBncFrequencyCounter counter;
    EXPECT_EQ(counter.setCoupling(FgpIoRearBncFrequencyCounter::FC_COUPLING_DC), GPIO_FAILURE);
    m_registers.record(5);
    EXPECT_EQ(counter.setBandwidthLimit(FgpIoRearBncFrequencyCounter::FC_BANDWIDTH_LIMIT_ON), MR_OK);
    // Had the failed DC coupling been remembered, its 4 would appear here and the byte would be 5.
    EXPECT_EQ(m_registers.take(5), bytes({1}));
}

TEST_F(FgpIoTest, TriggerOutputControlAndPulse)
{
    m_registers.recordAll({9, 10});
    FgpIoRearBncTriggerOutput output;
    EXPECT_EQ(output.setPulsePolarity(FgpIoRearBncTriggerOutput::TO_POLARITY_POSITIVE), MR_OK);
    EXPECT_EQ(output.setInguardSource(FgpIoRearBncTriggerOutput::TO_DEVORIZE_PULSES), MR_OK);
    EXPECT_EQ(output.setPulsePolarity(FgpIoRearBncTriggerOutput::TO_POLARITY_NEGATIVE), MR_OK);
    // Positive polarity is 8 and the source adds 2, giving 10; negative polarity clears the 8 and
    // leaves the source.
    EXPECT_EQ(m_registers.take(9), bytes({8, 10, 2}));

    EXPECT_EQ(output.generateOutputPulse(), MR_OK);
    EXPECT_EQ(output.generateOutputLevel(false), MR_OK);
    // The two calls make three writes together. Looking at the final register value would show
    // just the last 0.
    EXPECT_EQ(m_registers.take(10), bytes({0, 1, 0}));
}

TEST_F(FgpIoTest, TriggerOutputAndInputFailuresAreMrFailed)
{
    FgpIoRearBncTriggerOutput output;
    FgpIoRearBncTriggerInput input;
    EXPECT_EQ(output.setPulsePolarity(FgpIoRearBncTriggerOutput::TO_POLARITY_POSITIVE), MR_FAILED);
    EXPECT_EQ(output.generateOutputPulse(), MR_FAILED);
    EXPECT_EQ(input.setThreshold(FgpIoRearBncTriggerInput::TI_BIPOLAR), MR_FAILED);

    // The failed polarity was not kept: the next source write carries none.
    m_registers.record(9);
    EXPECT_EQ(output.setInguardSource(FgpIoRearBncTriggerOutput::TO_DEVORIZE_PULSES), MR_OK);
    // A remembered polarity would have made this 10.
    EXPECT_EQ(m_registers.take(9), bytes({2}));
}

TEST_F(FgpIoTest, TriggerInputWritesTheSelection)
{
    m_registers.record(7);
    FgpIoRearBncTriggerInput input;
    EXPECT_EQ(input.setThreshold(FgpIoRearBncTriggerInput::TI_BIPOLAR), MR_OK);
    EXPECT_EQ(input.setThreshold(FgpIoRearBncTriggerInput::TI_TTL), MR_OK);
    EXPECT_EQ(m_registers.take(7), bytes({1, 0}));
}

TEST_F(FgpIoTest, FanStateAndClear)
{
    struct Case {
        int byte;
        FgpIoRearFan::FAN_STATE state;
    };
    // 3 shares its lowest bit with 1 and still reads as normal, so testing that bit alone would
    // break the last case.
    const Case cases[] = {{0, FgpIoRearFan::FAN_NORMAL}, {1, FgpIoRearFan::FAN_FAULT}, {3, FgpIoRearFan::FAN_NORMAL}};
    FgpIoRearFan fan;
    for (Case const& c : cases) {
        SCOPED_TRACE(c.byte);
        m_registers.setValue(15, bytes({c.byte}));
        FgpIoRearFan::FAN_STATE state = FgpIoRearFan::FAN_FAULT;
        EXPECT_EQ(fan.state(state), MR_OK);
        EXPECT_EQ(state, c.state);
    }
    m_registers.record(15);
    EXPECT_EQ(fan.clearState(), MR_OK);
    EXPECT_EQ(m_registers.take(15), bytes({1, 0}));
}

TEST_F(FgpIoTest, SyncWritesItsDefaultsAtConstruction)
{
    m_registers.recordAll({2, 3, 4, 12});
    // The constructor itself writes, so the nodes have to be recording before this line.
    FgpIoSync sync;
    EXPECT_EQ(m_registers.take(2), bytes({1}));
    EXPECT_EQ(m_registers.take(3), bytes({0}));
    EXPECT_EQ(m_registers.take(4), bytes({0}));
    EXPECT_EQ(m_registers.take(12), bytes({0x20}));
}

TEST_F(FgpIoTest, SyncCountSpreadsOverFourRegisters)
{
    m_registers.recordAll({2, 3, 4, 12, 16});
    FgpIoSync sync;
    // Empties the recordings of the constructor's writes, leaving just those of the calls below.
    for (int node : {2, 3, 4, 12})
        m_registers.take(node);

    EXPECT_EQ(sync.setSyncActivation(true), MR_OK);
    // The number is 0x12345678. Its bytes go out lowest first to nodes 2, 3 and 4, and node 12
    // takes four more bits, the 2, beside its control bits: 0x30 becomes 0x32. The topmost 1 does
    // not fit and is dropped, as the 0x02 further down shows.
    EXPECT_EQ(sync.setCount(305419896), MR_OK);
    EXPECT_EQ(m_registers.take(2), bytes({0x78}));
    EXPECT_EQ(m_registers.take(3), bytes({0x56}));
    EXPECT_EQ(m_registers.take(4), bytes({0x34}));
    EXPECT_EQ(m_registers.take(12), bytes({0x30, 0x32}));

    EXPECT_EQ(sync.setTransferMode(FgpIoSync::SYN_MODE_0), MR_OK);
    EXPECT_EQ(sync.setSyncActivation(false), MR_OK);
    // Mode 0 clears 0x20 and deactivation clears 0x10, while the count bits in the same register
    // survive.
    EXPECT_EQ(m_registers.take(12), bytes({0x12, 0x02}));

    EXPECT_EQ(sync.setEOSChar('\n'), MR_OK);
    EXPECT_EQ(m_registers.take(16), bytes({'\n'}));
}

TEST_F(FgpIoTest, SyncStopsAtTheFirstFailedRegister)
{
    // Node 3 is left out, so a count fails on its second byte, after 0x03 has already reached node
    // 2. The empty nodes 4 and 12 show that the constructor stopped there as well.
    m_registers.recordAll({2, 4, 12});
    FgpIoSync sync;
    m_registers.take(2);
    EXPECT_EQ(sync.setCount(0x010203), MR_FAILED);
    EXPECT_EQ(m_registers.take(2), bytes({0x03}));
    EXPECT_TRUE(m_registers.take(4).isEmpty());
    EXPECT_TRUE(m_registers.take(12).isEmpty());
    EXPECT_EQ(sync.setEOSChar(0), MR_FAILED);
}

} // namespace
