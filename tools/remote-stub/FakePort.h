// A scripted controller on a PortDriver: it sends program bytes (with END),
// device triggers, device clears and talk requests, answers serial polls and
// records what the engine sends. Its own thread plays the hub (runs
// Umsgx_task on the message-exchange event) and, on GPIB, the transport that
// keeps bytes outside the input ring while the exchange cannot take them.
// Like the Ethernet task, the writing thread runs the exchange itself after
// moving input into the ring, so a message needs no hand-off to the hub.
#pragma once

#include "PortDriver.h"
#include "event.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

// Puts the message exchange, both rings and the status registers of every
// language back to their power-on state (PSC on) before a test starts a port
// or the hub of its own: the engine's state outlives a test in one process.
void resetEngineForTest();

class FakePort
{
public:
    // Registers itself as port's driver and makes port the active one.
    explicit FakePort(ENUM_REMPORT port = REMPORT_GPIB);
    ~FakePort();
    FakePort(const FakePort&) = delete;
    FakePort& operator=(const FakePort&) = delete;

    // Program bytes; with end the last one carries END.
    void write(const std::string& bytes, bool end = false);
    void trigger();
    void deviceClear();
    // Reads until a byte with END (GPIB, USBTMC) or a newline (Ethernet),
    // maxBytes, or the time-out.
    std::string read(std::size_t maxBytes = SIZE_MAX,
                     std::chrono::milliseconds timeout = std::chrono::seconds(10));
    // A talk request with no read behind it.
    void requestRead();
    // GPIB, 3458A: what the instrument sends when the controller addresses
    // it to talk with nothing queued and no query pending. Like the GPIB
    // task's talker step, each pass of read() calls it once the read request
    // stands.
    void setUnqueriedOutput(std::function<void()> output) { m_unqueriedOutput = std::move(output); }
    // Serial poll: the status byte as the bus shows it, then the poll answer.
    unsigned char serialPoll();
    unsigned char statusByte() const { return m_statusByte; }
    // Whether the last byte sent so far carried END.
    bool lastByteHadEnd() const { return m_lastEnd; }
    // Everything the engine sent, read or not.
    std::string sent();
    // USBTMC: the host takes at most bytes of each transfer offered.
    void limitTransfer(unsigned int bytes) { m_transferLimit = bytes; }
    // The next count status-byte hand-overs fail with code.
    void failStatusByte(int code, int count);
    // What messageParsed reported (USBTMC): true for *IDN? alone.
    std::vector<bool> parsedMessages();
    // Waits until the engine is idle: parser done, input consumed, nothing
    // staged outside the ring. False at the time-out.
    bool waitQuiet(std::chrono::milliseconds timeout = std::chrono::seconds(10));

    const PortDriver& driver() const { return m_driver; }

private:
    struct Byte
    {
        unsigned char value;
        unsigned char flags;
    };

    static int sendBytes(void* context, const unsigned char* bytes, unsigned int n, bool end,
                         unsigned int* accepted);
    static int setStatusByte(void* context, unsigned char status);
    static int respondToServiceRequest(void* context, unsigned char status);
    static bool talkerAddressed(void* context);
    static void messageParsed(void* context, bool idnAlone);

    void run();
    void pump();
    void pumpOnce();
    void stageIntoLineBuffer();
    void moveIntoRing();
    void wakeThread();
    void talkerStep();

    ENUM_REMPORT m_port;
    PortDriver m_driver;

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<Byte> m_staged;
    std::string m_sent;
    std::string m_received;
    std::string m_unread;  // Ethernet: written and not yet read
    bool m_reading = false;
    std::size_t m_wanted = 0;
    bool m_readDone = false;
    std::atomic<bool> m_lastEnd{false};
    std::atomic<unsigned int> m_sends{0};
    std::atomic<unsigned int> m_transferLimit{UINT32_MAX};
    std::atomic<unsigned char> m_statusByte{0};
    int m_statusFailure = 0;
    int m_statusFailures = 0;
    std::vector<bool> m_parsedMessages;
    std::function<void()> m_unqueriedOutput;  // used by the reading thread only

    pthread_mutex_t m_groupMutex;
    pthread_cond_t m_groupCondition;
    EVT m_events[EVT_COUNT];
    EVTGROUP m_group;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
