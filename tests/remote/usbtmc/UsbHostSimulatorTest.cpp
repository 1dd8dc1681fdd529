// The host simulator under the fuzzer: its timer signals the thread that
// reads, and a read cut short by a signal is no answer from the device.
#include "../../support/Deadline.h"
#include "FakeFunctionFs.h"
#include "UsbHostSimulator.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <pthread.h>
#include <sys/socket.h>
#include <thread>

namespace {

std::atomic<int> s_signals{0};

void countSignal(int)
{
    ++s_signals;
}

} // namespace

TEST(UsbHostSimulatorTest, TransferIsReadThroughSignalsToTheReadingThread)
{
    functionfs::FakeFunctionFs functionFs;
    const int bulkIn = functionFs.open("/dev/gadget/ep1", 0);
    ASSERT_GE(bulkIn, 0);
    // The thousand signals take a while on a loaded machine.
    UsbHostSimulator host(functionFs, std::chrono::milliseconds(Testing::EVENT_DEADLINE_MS));
    struct sigaction action = {};
    action.sa_handler = countSignal;
    struct sigaction previous = {};
    ASSERT_EQ(sigaction(SIGUSR1, &action, &previous), 0);
    s_signals = 0;
    const pthread_t reader = pthread_self();
    // Signals while the host waits for the transfer, then the transfer.
    std::thread device([&] {
        while (s_signals < 1000) {
            pthread_kill(reader, SIGUSR1);
            std::this_thread::yield();
        }
        const std::uint8_t transfer[] = {0x02, 0x01, 0xFE, 0, 2, 0, 0, 0, 0x01, 0, 0, 0, 'o', 'k'};
        ::send(bulkIn, transfer, sizeof transfer, MSG_NOSIGNAL);
    });
    const UsbHostSimulator::Transfer transfer = host.readTransfer();
    device.join();
    sigaction(SIGUSR1, &previous, nullptr);
    functionFs.close(bulkIn);
    EXPECT_TRUE(transfer.received);
    EXPECT_EQ(transfer.payload, "ok");
}
