/*
 * Passes bytes between a scripted controller and the message exchange. Input is queued in
 * m_staged; pump moves it into the input ring or the GPIB line buffer and runs the exchange until
 * its state settles. Output comes back through the driver callback sendBytes, which records it and
 * fills the buffer that read waits on. The caller's thread and the object's own thread both pump,
 * so m_mutex guards the queue and the buffers, and m_changed wakes the waiters. The exchange is
 * run with m_mutex released, because several callbacks lock it.
 */
#include "FakePort.h"

#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "remmain.h"
#include "rings.h"
#include "umsgx.h"
#include "utilities.h"

#include <algorithm>

namespace {

// The engine's events use id 0 of the group; this separate id lets the destructor wake the thread
// without posing as one of them.
constexpr EVT_ID OWN_EVENT = 1;
// Caps one chunk put into the ring, on any port, and one filling of the line buffer.
constexpr unsigned int GPIB_READ_SIZE = 1024;

} // namespace

FakePort::FakePort(ENUM_REMPORT port)
    : m_port(port),
      m_group("FAKE", &m_groupMutex, &m_groupCondition, m_events)
{
    m_driver = PortDriver{};
    // The static callbacks find their object through this pointer, and the engine is handed the
    // address of m_driver, so the object must stay where it is while registered.
    m_driver.context = this;
    m_driver.send = sendBytes;
    m_driver.setStatusByte = setStatusByte;
    m_driver.respondToServiceRequest = respondToServiceRequest;
    m_driver.talkerAddressed = talkerAddressed;
    m_driver.messageParsed = messageParsed;
    RemoteSettings::active().setValue(nv::REM_PORT, port, false);
    Iset_port_driver(port, &m_driver);
    m_group.setPref(0, REM_EVENT_MSGX | REM_EVENT_DEVICE_CLEAR);
    m_group.setPref(OWN_EVENT, 1);
    EVTnotifier.regGroup(&m_group);
    // Started last, since run uses the group and the driver set up above.
    m_thread = std::thread([this] { run(); });
}

FakePort::~FakePort()
{
    // The flag is set before the wake-up so that the woken thread sees it. The thread is joined
    // before its group is unregistered, and the driver is withdrawn before the object's memory
    // goes.
    m_stop = true;
    wakeThread();
    m_thread.join();
    EVTnotifier.unRegGroup(&m_group);
    Iset_port_driver(m_port, nullptr);
}

void FakePort::wakeThread()
{
    m_group.notify(OWN_EVENT, 1);
    m_group.signal();
}

void FakePort::run()
{
    while (!m_stop) {
        // The transport polls its line as a GPIB task does.
        m_group.wait(1);
        m_group.accept(0);
        m_group.accept(OWN_EVENT);
        // Checked again after the wait, so that a wake-up from the destructor does not start
        // another round of the exchange.
        if (m_stop)
            break;
        Umsgx_task();
        // Bytes that found no room earlier get another chance here, even if the controller never
        // writes again.
        pump();
    }
}

void FakePort::write(const std::string& bytes, bool end)
{
    {
        // The lock ends with this block because pumpOnce takes the same non-recursive mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        for (std::size_t i = 0; i < bytes.size(); ++i) {
            // Writing "AB" with end stages A as plain data and B with END. An empty string stages
            // nothing, even with end set.
            const bool last = end && i + 1 == bytes.size();
            m_staged.push_back({static_cast<unsigned char>(bytes[i]),
                                static_cast<unsigned char>(last ? IFLAG_DATA | IFLAG_END : IFLAG_DATA)});
        }
    }
    pump();
}

void FakePort::trigger()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // A trigger shares the queue with the bytes, which keeps its place among them. Its value 0
        // is never passed on as data.
        m_staged.push_back({0, IFLAG_TRIGGER});
    }
    pump();
}

void FakePort::deviceClear()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Input not yet handed over is dropped before the clear is requested; otherwise a later
        // pump would deliver bytes sent before the clear.
        m_staged.clear();
    }
    IsetLineBufferCount(0);
    Urequest_device_clear();
}

// Moves staged bytes on as far as the exchange lets them: into the ring in
// READ and QUERY (GPIB) or at once (Ethernet, USBTMC); otherwise into the
// GPIB line buffer with the pending flags, for the exchange to see.
void FakePort::pump()
{
    // Again while the exchange moves on: the bytes held outside may then
    // enter the ring.
    for (;;) {
        const unsigned char before = Umx_state;
        pumpOnce();
        Umsgx_task();
        // A round that leaves the state unchanged ends the loop. Whatever is still staged waits
        // for the next pump.
        if (Umx_state == before)
            break;
    }
    m_changed.notify_all();
}

void FakePort::pumpOnce()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const unsigned char state = Umx_state;
    if (m_port != REMPORT_GPIB || state == UMX_READ || state == UMX_QUERY) {
        // What sits in the line buffer, or is marked pending, is older than the staged bytes and
        // has to enter the ring first.
        if (IlineBufferCount() > 0 || (Umx_flags & (UMX_TRIGGER_PENDING | UMX_END_PENDING)))
            Imove_pending_input();  // pump runs the exchange next: no hub hand-off
        // Tested afresh, because the move may have left something behind. Staged bytes must not
        // overtake it.
        if (IlineBufferCount() == 0 && !(Umx_flags & (UMX_TRIGGER_PENDING | UMX_END_PENDING)))
            moveIntoRing();
    } else if (IlineBufferCount() == 0 && !(Umx_flags & (UMX_TRIGGER_PENDING | UMX_END_PENDING))) {
        // Only reached with an empty line buffer and no pending trigger or END, since filling
        // starts at index 0 and would overwrite unread bytes.
        stageIntoLineBuffer();
    }
    // Tells the exchange that input is still held outside the ring.
    if (m_port == REMPORT_GPIB && (!m_staged.empty() || IlineBufferCount() > 0))
        Uset_bits_in_Umx_flags(UMX_INPUT_PENDING);
}

void FakePort::moveIntoRing()
{
    while (!m_staged.empty()) {
        if (m_staged.front().flags & IFLAG_TRIGGER) {
            // A trigger that is not accepted stays at the front and is tried again by the next
            // pump, so nothing behind it passes.
            if (!Iput_trigger())
                return;
            m_staged.pop_front();
            continue;
        }
        std::string chunk;
        bool end = false;
        // With room for all of it, 2500 staged bytes without END go in as 1024, 1024 and 452.
        const unsigned int room = std::min(Iinput.space(), GPIB_READ_SIZE);
        while (chunk.size() < room && !m_staged.empty() && !(m_staged.front().flags & IFLAG_TRIGGER)) {
            chunk += static_cast<char>(m_staged.front().value);
            end = m_staged.front().flags & IFLAG_END;
            m_staged.pop_front();
            // Iput_input takes one END mark per call, so a chunk must stop at the byte that
            // carries it.
            if (end)
                break;
        }
        // The front is a data byte here, so an empty chunk means the ring has no space. Returning
        // keeps the input-pending flag set.
        if (chunk.empty())
            return;
        Iput_input(reinterpret_cast<const unsigned char*>(chunk.data()),
                   static_cast<unsigned int>(chunk.size()), end);
    }
    // Reached only once the queue is empty.
    if (m_port == REMPORT_GPIB)
        Uunset_bits_in_Umx_flags(UMX_INPUT_PENDING);
}

void FakePort::stageIntoLineBuffer()
{
    unsigned char* buffer = pointerToLineBuffer();
    unsigned int count = 0;
    bool end = false;
    while (count < GPIB_READ_SIZE && !m_staged.empty() && !(m_staged.front().flags & IFLAG_TRIGGER)) {
        buffer[count++] = m_staged.front().value;
        end = m_staged.front().flags & IFLAG_END;
        m_staged.pop_front();
        if (end)
            break;
    }
    IsetLineBufferCount(count);
    unsigned short flags = count > 0 ? UMX_INPUT_PENDING : 0;
    if (end)
        flags |= UMX_END_PENDING;
    // A trigger right behind the bytes is taken along as a flag: "AB" and a trigger give a count
    // of 2 with input and trigger pending. After an END it stays staged, so one filling never
    // raises both END and trigger.
    if (!end && !m_staged.empty() && (m_staged.front().flags & IFLAG_TRIGGER)) {
        m_staged.pop_front();
        flags |= UMX_TRIGGER_PENDING;
    }
    if (flags)
        Uset_bits_in_Umx_flags(flags);
}

std::string FakePort::read(std::size_t maxBytes, std::chrono::milliseconds timeout)
{
    if (m_port == REMPORT_ETHERNET) {
        // No flow control: the engine writes whenever it answers.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait_for(lock, timeout, [&] {
            return m_unread.find('\n') != std::string::npos || m_unread.size() >= maxBytes;
        });
        const std::size_t newline = m_unread.find('\n');
        // Takes one line with its newline: of "1\n2\n" the first call returns "1\n" and the rest
        // stays for the next. At the time-out it returns what has arrived, possibly nothing.
        const std::size_t size = std::min(maxBytes, newline == std::string::npos ? m_unread.size() : newline + 1);
        const std::string taken = m_unread.substr(0, size);
        m_unread.erase(0, size);
        return taken;
    }
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Set before the read request is raised, because sendBytes keeps bytes for the reader, and
        // talkerAddressed answers true, only while a read is open.
        m_reading = true;
        m_readDone = false;
        m_wanted = maxBytes;
        m_received.clear();
    }
    // The reading controller keeps the device addressed to talk: after each
    // transfer without END the read request stands again.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_mutex);
    while (!m_readDone && std::chrono::steady_clock::now() < deadline) {
        const std::size_t received = m_received.size();
        // Noted before the exchange runs, so a send made during Umsgx_task already ends the spin
        // below.
        const unsigned int sends = m_sends;
        lock.unlock();
        Uset_bits_in_Umx_flags(UMX_READ_REQUEST);
        Umsgx_task();
        if (m_port == REMPORT_USBTMC)
            Isend();
        else if (m_port == REMPORT_GPIB)
            talkerStep();
        // The answer mostly comes within microseconds: spin before sleeping.
        UTspin_until([&] { return m_sends != sends; }, 50);
        lock.lock();
        // Sleeps at most 1 ms, then the loop raises the request again until the read is done or
        // the deadline passes.
        m_changed.wait_for(lock, std::chrono::milliseconds(1),
                           [&] { return m_readDone || m_received.size() != received; });
    }
    m_reading = false;
    // After a time-out this is the part received so far.
    return m_received;
}

// The GPIB task's talker step: what the output ring holds goes out (queued
// before the controller addressed the device, the exchange's states do not
// send it); with nothing queued and no query pending, the 3458A output is
// made, and with the read request standing, printing it starts the transfer.
void FakePort::talkerStep()
{
    const unsigned char state = Umx_state;
    if (!Ioutput.empty())
        Ibrq();
    else if (m_unqueriedOutput && (state == UMX_IDLE || state == UMX_DONE))
        m_unqueriedOutput();
}

void FakePort::requestRead()
{
    // No read is open here, so on GPIB and USBTMC an answer shows up in sent() only.
    Uset_bits_in_Umx_flags(UMX_READ_REQUEST);
    Umsgx_task();
}

unsigned char FakePort::serialPoll()
{
    // Copied first, since answering the request may replace m_statusByte through the driver
    // callback.
    const unsigned char shown = m_statusByte;
    RemoteStatus::instance().respondToServiceRequest();
    return shown;
}

std::string FakePort::sent()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_sent;
}

void FakePort::failStatusByte(int code, int count)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_statusFailure = code;
    m_statusFailures = count;
}

std::vector<bool> FakePort::parsedMessages()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_parsedMessages;
}

bool FakePort::waitQuiet(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        const unsigned char state = Umx_state;
        // A state of UMX_RESPONSE counts as quiet too: an answer nobody has read does not hold up
        // the wait.
        if (m_staged.empty() && IlineBufferCount() == 0 && Iinput.empty() && !Uparse_running
            && (state == UMX_IDLE || state == UMX_DONE || state == UMX_RESPONSE))
            return true;
        // The engine's variables can change without a notification, so they are looked at again at
        // least every millisecond. They are also checked once before the first wait, even with a
        // zero time-out.
        if (m_changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now()
                                                              + std::chrono::milliseconds(1)))
                == std::cv_status::timeout
            && std::chrono::steady_clock::now() >= deadline)
            return false;
    }
}

int FakePort::sendBytes(void* context, const unsigned char* bytes, unsigned int n, bool end,
                        unsigned int* accepted)
{
    auto* self = static_cast<FakePort*>(context);
    if (self->m_port == REMPORT_USBTMC && n > self->m_transferLimit) {
        n = self->m_transferLimit;
        // The byte carrying END is not among those taken. With a limit of 4, an offer of 10 bytes
        // with END is accepted as 4 without it, and the count returned tells the engine so.
        end = false;
    }
    {
        std::lock_guard<std::mutex> lock(self->m_mutex);
        const std::string text(reinterpret_cast<const char*>(bytes), n);
        self->m_sent += text;
        self->m_lastEnd = end;
        ++self->m_sends;
        if (self->m_port == REMPORT_ETHERNET)
            self->m_unread += text;
        else if (self->m_reading && !self->m_readDone) {
            // Bytes beyond the reader's limit go to m_sent only. With 5 wanted and 3 received, an
            // offer of 4 gives the reader 2. END finishes the read only if its byte was taken.
            const std::size_t take = std::min<std::size_t>(n, self->m_wanted - self->m_received.size());
            self->m_received.append(text, 0, take);
            self->m_readDone = (end && take == n) || self->m_received.size() >= self->m_wanted;
        }
    }
    *accepted = n;
    self->m_changed.notify_all();
    return 0;
}

int FakePort::setStatusByte(void* context, unsigned char status)
{
    auto* self = static_cast<FakePort*>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // A forced failure leaves the shown status byte as it was and uses up one of the requested
    // failures.
    if (self->m_statusFailures > 0) {
        --self->m_statusFailures;
        return self->m_statusFailure;
    }
    self->m_statusByte = status;
    return 0;
}

int FakePort::respondToServiceRequest(void* context, unsigned char status)
{
    auto* self = static_cast<FakePort*>(context);
    self->m_statusByte = status;
    return 0;
}

bool FakePort::talkerAddressed(void* context)
{
    auto* self = static_cast<FakePort*>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    // Turns false as soon as the read is complete, even before read itself has returned.
    return self->m_reading && !self->m_readDone;
}

void FakePort::messageParsed(void* context, bool idnAlone)
{
    auto* self = static_cast<FakePort*>(context);
    std::lock_guard<std::mutex> lock(self->m_mutex);
    self->m_parsedMessages.push_back(idnAlone);
}

// Works on the engine's global state, which the thread of a live FakePort would be using at the
// same time, so call it while none exists.
void resetEngineForTest()
{
    Uinit_msgx();
    Iclear_ibuf();
    Iclear_obuf();
    RemoteStatus::instance().reset();
    RemoteStatus::instance().setPsc(true);
    REMResetParserDclState();
}
