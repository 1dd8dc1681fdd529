// A GPIB board with the bus and its controller in one object. The device
// side is what the board calls of GpibBoard.h reach; the controller side
// (GpibController) is driven by a test in the same process or, through
// GpibBusServer, by tools/gpib-controller.
//
// The bus keeps the handshake's promises without its timing: a controller
// write returns once the device has read every byte; what the device writes
// waits in the board (at most TALK_BUFFER bytes, then the device's write
// waits) until the controller reads it. The lines show the controller ready
// for data (NRFD clear) only while one of its reads waits with nothing
// queued for it: between reads, and while a byte waits to be taken, the
// handshake holds. A talker that the controller takes the bus from to
// address it to listen loses what it sent and the controller did not read.
// A device read ends at a queued event: what the controller sent after the
// event comes with a later read, as on a board that stops at the event.
#pragma once

#include "GpibBoard.h"
#include "GpibController.h"

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>

namespace gpibio {

// The board calls a test can make fail.
enum class BoardCall { FIND, PAD, READ, WRITE, RSV, WAIT, EVENT, LINES, EOT, CONFIG };

struct BoardResult
{
    int status = 0;
    int error = 0;
    long count = 0;
};

class FakeGpibBoard : public GpibController
{
public:
    static constexpr std::size_t TALK_BUFFER = 65536;

    FakeGpibBoard() = default;
    FakeGpibBoard(const FakeGpibBoard&) = delete;
    FakeGpibBoard& operator=(const FakeGpibBoard&) = delete;

    // Device side.
    BoardResult find();
    BoardResult setPad(int address);
    BoardResult setSad(int address);
    BoardResult setTimeout(int timeout);
    BoardResult config(int option, int value);
    BoardResult setEot(bool on);
    BoardResult setSystemController(bool on);
    BoardResult read(void* buffer, long count);
    BoardResult write(const void* buffer, long count);
    BoardResult status();
    BoardResult nextEvent(short* event);
    BoardResult busLines(short* lines);
    BoardResult requestService(int statusByte);

    // Controller side.
    void setAddress(int address) override;
    int deviceAddress() override;
    long write(const std::string& bytes, bool eoi, unsigned int timeoutMs) override;
    BusRead read(unsigned int maxBytes, unsigned int timeoutMs) override;
    int serialPoll() override;
    void trigger() override;
    void clear() override;
    void interfaceClear() override;
    void setRen(bool on) override;
    void localLockout() override;
    void goToLocal() override;
    int lines() override;

    // What a test looks at and injects.
    int statusByte() const;
    int primaryAddress() const;
    bool eoiOnWrites() const;
    // The controller's reads that timed out with nothing to read.
    unsigned long timedOutReads() const;
    // The next times calls of call fail with ERR and error.
    void failNext(BoardCall call, int error, int times = 1);
    // The device's next read ends with ERR, EVENT (error EDVR) once it has
    // taken what the controller wrote, and event is queued.
    void endNextReadWithEvent(short event);
    // While held, the device's board calls wait: what the controller does
    // meanwhile is over before the device looks.
    void holdDeviceCalls(bool held);

private:
    struct Byte
    {
        char value;
        bool eoi;
    };

    // The board's lock for a device call, once the device is not held.
    std::unique_lock<std::mutex> deviceLock();
    bool injectedFailure(BoardCall call, BoardResult& result);
    int statusLocked() const;
    int linesLocked() const;
    void queueEvent(short event);
    void leaveRemote();
    void addressToListen();
    // The controller's calls reach the device.
    bool addressesDevice() const;
    void abortTransfers();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;

    int m_pad = 0;
    int m_addressed = BOARD_DEVICE; // where the controller's calls go
    int m_timeout = TNONE;
    bool m_eot = false;
    bool m_spollBit = false;
    bool m_eventQueue = false;

    std::deque<Byte> m_listen;   // controller to device
    unsigned long m_listenTaken = 0;
    std::deque<Byte> m_talk;     // device to controller
    bool m_listening = false;    // LACS
    bool m_talking = false;      // TACS
    bool m_reading = false;      // a controller read waits for bytes
    bool m_ren = false;
    bool m_remote = false;
    bool m_lockout = false;
    bool m_polled = false;       // SPOLL
    int m_statusByte = 0;
    std::deque<short> m_events;
    unsigned int m_aborts = 0;   // clears and IFCs so far: they end transfers
    unsigned long m_timedOutReads = 0;

    std::map<BoardCall, std::pair<int, int>> m_failures; // error, times
    short m_eventOnRead = BOARD_EVENT_NONE;
    bool m_deviceHeld = false;
};

} // namespace gpibio
