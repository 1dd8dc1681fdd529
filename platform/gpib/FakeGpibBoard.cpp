/*
 * Simulates a GPIB bus with two byte queues under one mutex: controller writes fill m_listen for
 * device reads, and device writes fill m_talk for controller reads. Both sides sleep on the single
 * condition variable m_changed, so a change that a waiter depends on must be followed by
 * notify_all. Clears raise m_aborts, which ends transfers under way. Device calls enter through
 * deviceLock, and most then ask injectedFailure whether a test wants them to fail. The private
 * helpers other than deviceLock expect the mutex to be held already.
 */
#include "FakeGpibBoard.h"

#include "GpibBoard.h"

#include <chrono>

namespace gpibio {

namespace {

using Clock = std::chrono::steady_clock;
constexpr int RQS = 0x40;

// Waits on condition until done() holds; 0 ms waits without limit.
template <typename Lock, typename Done>
bool waitFor(std::condition_variable& condition, Lock& lock, unsigned int ms, Done done)
{
    if (ms == 0) {
        condition.wait(lock, done);
        return true;
    }
    // The deadline is fixed once per call, so wake-ups for unrelated changes do not lengthen the
    // wait. False means that done() still failed at the deadline.
    return condition.wait_until(lock, Clock::now() + std::chrono::milliseconds(ms), done);
}

BoardResult ok(int status, long count = 0)
{
    return BoardResult{status, 0, count};
}

} // namespace

std::unique_lock<std::mutex> FakeGpibBoard::deviceLock()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    // The wait releases the mutex, so the controller side can go on working while the device is
    // held.
    m_changed.wait(lock, [this] { return !m_deviceHeld; });
    return lock;
}

bool FakeGpibBoard::injectedFailure(BoardCall call, BoardResult& result)
{
    const auto found = m_failures.find(call);
    if (found == m_failures.end())
        return false;
    result = BoardResult{statusLocked() | ERR, found->second.first, 0};
    // With times 2, the second failure brings the count to 0 and drops the entry, so the third
    // call goes through.
    if (--found->second.second <= 0)
        m_failures.erase(found);
    return true;
}

int FakeGpibBoard::statusLocked() const
{
    int status = 0;
    if (m_listening)
        status |= LACS;
    if (m_talking)
        status |= TACS;
    // With the device addressed neither to listen nor to talk, the bus counts as being in command
    // mode.
    if (!m_listening && !m_talking)
        status |= ATN;
    if (m_remote)
        status |= REM;
    if (m_lockout)
        status |= LOK;
    if (m_polled && m_spollBit)
        status |= SPOLL;
    if (m_eventQueue && !m_events.empty())
        status |= EVENT;
    return status;
}

BoardResult FakeGpibBoard::find()
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::FIND, result))
        return result;
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::setPad(int address)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::PAD, result))
        return result;
    // A rejected address leaves m_pad as it was.
    if (address < 0 || address > 30)
        return BoardResult{statusLocked() | ERR, EARG, 0};
    m_pad = address;
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::setSad(int address)
{
    auto lock = deviceLock();
    // 0 stands for no secondary address. The value is checked but not stored, so addressing goes
    // by the primary address alone.
    if (address != 0 && (address < 0x60 || address > 0x7E))
        return BoardResult{statusLocked() | ERR, EARG, 0};
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::setTimeout(int timeout)
{
    auto lock = deviceLock();
    // An out-of-range code must be refused here, because timeoutMs would turn it into 0, a wait
    // without limit.
    if (timeout < TNONE || timeout > T10s)
        return BoardResult{statusLocked() | ERR, EARG, 0};
    m_timeout = timeout;
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::config(int option, int value)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::CONFIG, result))
        return result;
    switch (option) {
    case IbcSPollBit: m_spollBit = value != 0; break;
    // Switching the queue off keeps the events already in it, but the status word and read stop
    // reporting them.
    case IbcEventQueue: m_eventQueue = value != 0; break;
    // Accepted so that a driver can set them, but without effect on this bus.
    case IbcTIMING:
    case IbcEOSrd: break;
    default: return BoardResult{statusLocked() | ERR, EARG, 0};
    }
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::setEot(bool on)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::EOT, result))
        return result;
    m_eot = on;
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::setSystemController(bool on)
{
    auto lock = deviceLock();
    // The controller's end of this bus is the system controller.
    if (on)
        return BoardResult{statusLocked() | ERR, ESAC, 0};
    return ok(statusLocked());
}

// Takes bytes until count is reached, a byte carries EOI, an event or abort comes, or the time
// runs out; the bytes taken so far are counted in each case. If the controller sends "AB" with EOI
// and count is 10, the result is 2 bytes with END.
BoardResult FakeGpibBoard::read(void* buffer, long count)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::READ, result))
        return result;
    char* bytes = static_cast<char*>(buffer);
    // An abort empties the queue, which looks the same as no data yet. Comparing the counter with
    // this snapshot tells the two apart.
    const unsigned int aborts = m_aborts;
    const auto eventWaits = [this] { return m_eventQueue && !m_events.empty(); };
    long got = 0;
    bool end = false;
    bool timedOut = false;
    bool event = false;
    while (got < count && !end) {
        // An event ends the read: what the controller sent after it waits
        // for the next read, once the device has taken the event.
        if (eventWaits()) {
            event = true;
            break;
        }
        if (m_listen.empty()) {
            // The time-out starts afresh whenever the queue runs dry, so it limits the gap between
            // bytes and not the whole read.
            const bool came = waitFor(m_changed, lock, timeoutMs(m_timeout),
                                      [&] { return !m_listen.empty() || m_aborts != aborts || eventWaits(); });
            if (!came) {
                timedOut = true;
                break;
            }
            // Neither a byte nor a queued event is there, so an abort woke the read, as happens
            // with the event queue off. It is reported like an event.
            if (m_listen.empty() && !eventWaits()) {
                event = true;
                break;
            }
            continue;
        }
        bytes[got++] = m_listen.front().value;
        end = m_listen.front().eoi;
        m_listen.pop_front();
        // The controller's write works out from this counter how many of its bytes were taken.
        ++m_listenTaken;
    }
    // Wakes a controller write that waits for m_listen to become empty.
    m_changed.notify_all();
    // Armed by endNextReadWithEvent and used once; a read that got no bytes leaves it armed. The
    // read reports EVENT even if queueEvent drops the event because the queue is off.
    if (m_eventOnRead != BOARD_EVENT_NONE && got > 0) {
        queueEvent(m_eventOnRead);
        m_eventOnRead = BOARD_EVENT_NONE;
        event = true;
    }
    int status = statusLocked() | (end ? END : 0);
    if (event)
        return BoardResult{status | ERR | EVENT, EDVR, got};
    if (timedOut)
        return BoardResult{status | ERR | TIMO, EABO, got};
    return ok(status, got);
}

// Returns once all bytes are queued, not once the controller has read them. Of 70000 bytes, 65536
// go in at first and the other 4464 wait until the controller makes room.
BoardResult FakeGpibBoard::write(const void* buffer, long count)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::WRITE, result))
        return result;
    const char* bytes = static_cast<const char*>(buffer);
    const unsigned int aborts = m_aborts;
    long put = 0;
    while (put < count) {
        const bool room = waitFor(m_changed, lock, timeoutMs(m_timeout), [&] {
            return m_talk.size() < TALK_BUFFER || m_aborts != aborts;
        });
        // Must come before the test for room: an abort empties m_talk, so room is true as well and
        // the rest of a cancelled message would be queued.
        if (m_aborts != aborts)
            return BoardResult{statusLocked() | ERR, EABO, put};
        if (!room)
            return BoardResult{statusLocked() | ERR | TIMO, EABO, put};
        while (put < count && m_talk.size() < TALK_BUFFER) {
            // EOI goes only with the last byte of the whole call, not with the last byte of each
            // buffer filling.
            m_talk.push_back({bytes[put], m_eot && put + 1 == count});
            ++put;
        }
        m_changed.notify_all();
    }
    return ok(statusLocked(), put);
}

BoardResult FakeGpibBoard::status()
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::WAIT, result))
        return result;
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::nextEvent(short* event)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::EVENT, result))
        return result;
    *event = BOARD_EVENT_NONE;
    // An empty queue is no error: the caller gets BOARD_EVENT_NONE.
    if (!m_events.empty()) {
        *event = m_events.front();
        m_events.pop_front();
    }
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::busLines(short* lines)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::LINES, result))
        return result;
    *lines = static_cast<short>(linesLocked());
    return ok(statusLocked());
}

BoardResult FakeGpibBoard::requestService(int statusByte)
{
    auto lock = deviceLock();
    BoardResult result;
    if (injectedFailure(BoardCall::RSV, result))
        return result;
    m_statusByte = statusByte & 0xFF;
    // SPOLL describes the current status byte, so a new one hides it until the next serial poll.
    m_polled = false;
    return ok(statusLocked());
}

void FakeGpibBoard::setAddress(int address)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_addressed = address;
}

int FakeGpibBoard::deviceAddress()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pad;
}

bool FakeGpibBoard::addressesDevice() const
{
    // BOARD_DEVICE follows the device through later changes of its address; a plain number matches
    // only while m_pad equals it.
    return m_addressed == BOARD_DEVICE || m_addressed == m_pad;
}

// Returns the number of bytes the device took, or -1 when the address is not the device's. If the
// device reads 3 of 5 bytes before the time-out, m_listenTaken has grown by 3, so 3 is returned
// and the other 2 are dropped.
long FakeGpibBoard::write(const std::string& bytes, bool eoi, unsigned int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_talking = false;
    m_listening = addressesDevice();
    m_changed.notify_all();
    if (!m_listening)
        return -1;
    m_talk.clear();
    addressToListen();
    const unsigned long before = m_listenTaken;
    const unsigned int aborts = m_aborts;
    for (std::size_t i = 0; i < bytes.size(); ++i)
        m_listen.push_back({bytes[i], eoi && i + 1 == bytes.size()});
    m_changed.notify_all();
    waitFor(m_changed, lock, timeoutMs, [&] { return m_listen.empty() || m_aborts != aborts; });
    // What the device did not take is never sent.
    m_listen.clear();
    m_listening = false;
    m_changed.notify_all();
    return static_cast<long>(m_listenTaken - before);
}

// Returns what is queued, up to maxBytes or EOI, and does not wait to fill maxBytes. A long device
// message may therefore take several reads.
BusRead FakeGpibBoard::read(unsigned int maxBytes, unsigned int timeoutMs)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_listening = false;
    m_talking = addressesDevice();
    m_changed.notify_all();
    BusRead result;
    const unsigned int aborts = m_aborts;
    // The wait below releases the mutex, so lines() can meanwhile show the controller ready for
    // data.
    m_reading = m_talking;
    // With no talker nothing comes: the read waits out its time.
    const bool came = waitFor(m_changed, lock, timeoutMs,
                              [&] { return (m_talking && !m_talk.empty()) || m_aborts != aborts; });
    m_reading = false;
    // An abort ends the wait with nothing queued and is reported and counted as a time-out too.
    if (!came || !m_talking || m_talk.empty()) {
        result.timedOut = true;
        m_talking = false;
        ++m_timedOutReads;
        return result;
    }
    while (result.bytes.size() < maxBytes && !m_talk.empty() && !result.end) {
        result.bytes += m_talk.front().value;
        result.end = m_talk.front().eoi;
        m_talk.pop_front();
    }
    // Without EOI the device stays the talker, so its message can go on with the next read.
    if (result.end)
        m_talking = false;
    m_changed.notify_all();
    return result;
}

int FakeGpibBoard::serialPoll()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!addressesDevice())
        return -1;
    // The controller gets the byte as it was before RQS is cleared: 0x50 is returned as 0x50 and
    // leaves 0x10 behind.
    const int polled = m_statusByte;
    // The device stops requesting service once it has been polled.
    m_statusByte &= ~RQS;
    m_polled = true;
    return polled;
}

void FakeGpibBoard::trigger()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!addressesDevice())
        return;
    // A trigger addresses the device, so with remote enable on it also puts the device in remote.
    addressToListen();
    queueEvent(BOARD_EVENT_TRIGGER);
}

void FakeGpibBoard::clear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!addressesDevice())
        return;
    addressToListen();
    abortTransfers();
    queueEvent(BOARD_EVENT_CLEAR);
}

// Acts on the whole bus, so the chosen address does not matter. Remote and lockout stay as they
// are.
void FakeGpibBoard::interfaceClear()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_listening = false;
    m_talking = false;
    abortTransfers();
    queueEvent(BOARD_EVENT_IFC);
}

void FakeGpibBoard::setRen(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_ren = on;
    if (!on) {
        leaveRemote();
        // This is the only place that ends a lockout; goToLocal leaves it set.
        m_lockout = false;
    }
    m_changed.notify_all();
}

void FakeGpibBoard::localLockout()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_ren)
        m_lockout = true;
}

void FakeGpibBoard::goToLocal()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (addressesDevice())
        leaveRemote();
}

int FakeGpibBoard::lines()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return linesLocked();
}

int FakeGpibBoard::linesLocked() const
{
    int lines = VALID_NRFD | VALID_REN | VALID_ATN;
    if (m_ren)
        lines |= BUS_REN;
    if (!m_listening && !m_talking)
        lines |= BUS_ATN;
    // The controller holds off data unless a read of its waits for it; a
    // byte still queued has not been taken (past an END the read stops).
    if (!m_reading || !m_talk.empty())
        lines |= BUS_NRFD;
    // An idle bus with remote enable on gives 0x5454: 0x54 for the valid bits, 0x1000 for REN,
    // 0x4000 for ATN and 0x400 for NRFD.
    return lines;
}

int FakeGpibBoard::statusByte() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_statusByte;
}

int FakeGpibBoard::primaryAddress() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_pad;
}

bool FakeGpibBoard::eoiOnWrites() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_eot;
}

unsigned long FakeGpibBoard::timedOutReads() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_timedOutReads;
}

void FakeGpibBoard::failNext(BoardCall call, int error, int times)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Replaces failures still pending for the same call; they do not add up.
    m_failures[call] = {error, times};
}

// Stops device calls at their start only. A read or write already waiting inside the board goes
// on.
void FakeGpibBoard::holdDeviceCalls(bool held)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_deviceHeld = held;
    }
    m_changed.notify_all();
}

void FakeGpibBoard::endNextReadWithEvent(short event)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_eventOnRead = event;
}

void FakeGpibBoard::queueEvent(short event)
{
    if (m_eventQueue)
        m_events.push_back(event);
    m_changed.notify_all();
}

void FakeGpibBoard::leaveRemote()
{
    // A device that is already local has nothing to report, so no LOCAL event is queued.
    if (!m_remote)
        return;
    m_remote = false;
    // The next addressing makes the device remote again, however soon it
    // comes: the event keeps the change until the device reads it.
    queueEvent(BOARD_EVENT_LOCAL);
}

void FakeGpibBoard::addressToListen()
{
    if (m_ren)
        m_remote = true;
}

void FakeGpibBoard::abortTransfers()
{
    m_listen.clear();
    m_talk.clear();
    // A counter and not a flag: each waiting transfer compares it with its own snapshot, so one
    // abort ends a read and a write alike and nothing has to be reset.
    ++m_aborts;
    m_changed.notify_all();
}

} // namespace gpibio
