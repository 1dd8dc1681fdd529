/*
 * Carries bytes between the remote ports and the parser through two rings. Transports queue input
 * directly or leave it in the GPIB line buffer until Imove_pending_input finds room; the parser
 * then reads it by offset and consumes it. Responses are queued under ObuffMutex, and Isend copies
 * the ring into out_buff and passes that to the GPIB or USB driver, which may leave a USB tail for
 * a later call. Queueing and draining also drive the message exchange: they set its flags, wake
 * its waiters and keep the message-available bit in step with the output.
 */
#include "rings.h"

#include "PortDriver.h"
#include "RemoteStatus.h"
#include "remmain.h"
#include "umsgx.h"

#include <cstring>
#include <mutex>

IRING<IINPUT_SIZE> Iinput;
IRING<IOUTPUT_SIZE> Ioutput;

namespace {

// Guards the output ring, out_buff and the USB tail. It is not recursive, so Isend and Iclear_obuf
// must be called without it, while gpibIsend and usbIsend expect Isend to hold it.
std::mutex ObuffMutex;
unsigned char out_buff[IOUTPUT_SIZE];
// The unsent USB tail is usbBytesRemaining bytes starting at usbBuffOffset in out_buff. While it
// is not zero, out_buff must not be refilled.
unsigned int usbBytesRemaining = 0;
unsigned int usbBuffOffset = 0;
// END of the batch in out_buff, kept so that a resumed tail still closes the message.
bool lastEOI_found = false;
unsigned char gpib_str[IGPIB_LINE_SIZE];
std::atomic<unsigned int> gpib_char_count{0};

// A port task installs and removes its driver while the parser thread may
// still be writing through it.
std::atomic<const PortDriver*> s_drivers[3] = {};

enum class EndRule { NONE, ON_NEWLINE, ON_LAST };

// Copies flags before data and moves the write index once, after both.
template <unsigned int SIZE>
void putBytes(IRING<SIZE>& ring, const unsigned char* bytes, unsigned int n, EndRule rule)
{
    // Room is not checked here: callers compare n with space() first, or unread bytes would be
    // overwritten.
    std::uint32_t write = ring.write.load(std::memory_order_relaxed);
    for (unsigned int i = 0; i < n; ++i) {
        const bool end = (rule == EndRule::ON_NEWLINE && bytes[i] == '\n')
                      || (rule == EndRule::ON_LAST && i + 1 == n);
        // With ON_NEWLINE, "a\nb\n" gets END on both newlines; with ON_LAST only the final byte
        // gets it.
        ring.flags[write] = end ? IFLAG_DATA | IFLAG_END : IFLAG_DATA;
        ring.data[write] = bytes[i];
        write = (write + 1) % SIZE;
    }
    // The release store makes sure that a reader that sees the new index also sees the bytes and
    // flags behind it.
    ring.write.store(write, std::memory_order_release);
}

// A marker takes a slot without IFLAG_DATA, so the parser ends the line there and does not take
// the zero byte as text.
bool putMarker(unsigned char flags)
{
    if (Iinput.space() < 1)
        return false;
    const std::uint32_t write = Iinput.write.load(std::memory_order_relaxed);
    Iinput.flags[write] = flags;
    Iinput.data[write] = 0;
    Iinput.write.store((write + 1) % IINPUT_SIZE, std::memory_order_release);
    Uset_bits_in_Umx_flags(UMX_PARSER_WANTED);
    Uwake();
    return true;
}

// True means the caller is finished with the bytes, whether queued or dropped by a cancel; false
// means none were queued. More than 65535 bytes can never fit, even in an empty ring.
bool queueOutput(const unsigned char* bytes, unsigned int n, EndRule rule)
{
    bool queued = false;
    {
        std::lock_guard<std::mutex> lock(ObuffMutex);
        // Checked under the lock that clearing the ring takes: output of a
        // command that an abort, a deadlock or a device clear took is dropped,
        // never queued after the clear.
        if (Ucommand_cancelled() || Umx_state == UMX_DEADLOCK)
            return true;
        if (n <= Ioutput.space()) {
            if (n > 0)
                RemoteStatus::instance().setStatusBit(STB_MESSAGE_AVAILABLE, true);
            putBytes(Ioutput, bytes, n, rule);
            queued = true;
        }
    }
    // The lock is released by now, and must be: Isend takes it again, and the exchange takes
    // msgxMutex before ObuffMutex when it clears the output.
    if (!queued) {
        // A handler that writes is answering a query; a reading controller
        // gets what is queued so room can come free.
        UmxReadtoQuery();
        if (Umx_flags & UMX_READ_REQUEST) {
            // Entering SEND, the exchange decides whether the response may
            // go out at all.
            if (Umx_try_state(UMX_QUERY, UMX_SEND))
                Umsgx_task();
            else if (Umx_state == UMX_SEND || Umx_state == UMX_RESPONSE)
                Ibrq();
        }
        return false;
    }
    Ibrq();
    const PortDriver* gpib = s_drivers[REMPORT_GPIB];
    // Ibrq used up the read request when it emptied the ring. If the controller is still reading,
    // the request has to be set again.
    if (RemoteStatus::instance().remotePort() == REMPORT_GPIB && gpib && gpib->talkerAddressed
        && gpib->talkerAddressed(gpib->context) && Ioutput.empty()) {
        // The controller's read goes on with later output.
        Uset_bits_in_Umx_flags(UMX_READ_REQUEST);
        Umsgx_task();
    }
    return true;
}

} // namespace

void Iset_port_driver(ENUM_REMPORT port, const PortDriver* driver)
{
    if (port >= 0 && port <= 2)
        s_drivers[port] = driver;
}

const PortDriver* Iport_driver(ENUM_REMPORT port)
{
    return port >= 0 && port <= 2 ? s_drivers[port].load() : nullptr;
}

void Iinit()
{
    const PortDriver* driver = Iport_driver(RemoteStatus::instance().remotePort());
    if (driver && driver->init)
        driver->init(driver->context);
}

void Iclear_ibuf()
{
    Iinput.read = 0;
    Iinput.write = 0;
    const PortDriver* driver = Iport_driver(RemoteStatus::instance().remotePort());
    if (driver && driver->clearInput)
        driver->clearInput(driver->context);
    // A parser waiting for more input compares the write index, so it has to look again.
    Uwake();
}

void Iclear_obuf()
{
    {
        std::lock_guard<std::mutex> lock(ObuffMutex);
        Ioutput.read = 0;
        Ioutput.write = 0;
        // Without this, the next USBTMC send would resume the tail of the cleared response.
        usbBytesRemaining = 0;
        usbBuffOffset = 0;
        RemoteStatus::instance().setStatusBit(STB_MESSAGE_AVAILABLE, false);
    }
    const PortDriver* driver = Iport_driver(RemoteStatus::instance().remotePort());
    if (driver && driver->clearOutput)
        driver->clearOutput(driver->context);
    Uwake();
}

unsigned int Iiqspace()
{
    return Iinput.space();
}

unsigned int Ioqspace()
{
    return Ioutput.space();
}

bool Iprint(const char* text, bool endOnNewline)
{
    return queueOutput(reinterpret_cast<const unsigned char*>(text),
                       static_cast<unsigned int>(std::strlen(text)),
                       endOnNewline ? EndRule::ON_NEWLINE : EndRule::NONE);
}

bool Iprint_eoi(const unsigned char* bytes, unsigned int n)
{
    return queueOutput(bytes, n, EndRule::ON_LAST);
}

bool Iprint_raw(const unsigned char* bytes, unsigned int n)
{
    return queueOutput(bytes, n, EndRule::NONE);
}

void Ibrq()
{
    if (!(Umx_flags & UMX_READ_REQUEST) || Ioutput.empty())
        return;
    const unsigned char state = Umx_state;
    // DONE counts too, because the exchange enters it before it sends the response terminator.
    if (state != UMX_SEND && state != UMX_RESPONSE && state != UMX_DONE)
        return;
    // USBTMC sends on the host's IN request, Ethernet writes straight out.
    if (RemoteStatus::instance().remotePort() != REMPORT_GPIB)
        return;
    // Cleared before the send, so that a read requested during the send is not wiped out
    // afterwards.
    Uunset_bits_in_Umx_flags(UMX_READ_REQUEST);
    const int result = Isend();
    if (result < 0)
        RemoteStatus::instance().pushError(static_cast<short>(result));
}

int Isend()
{
    const ENUM_REMPORT port = RemoteStatus::instance().remotePort();
    if (port == REMPORT_ETHERNET)
        return 0;
    int result;
    {
        std::lock_guard<std::mutex> lock(ObuffMutex);
        // A leftover tail goes out before the ring is touched, which keeps the bytes in order.
        if (usbBytesRemaining != 0 && port == REMPORT_USBTMC) {
            result = usbIsend(usbBytesRemaining, lastEOI_found);
        } else {
            unsigned int n = 0;
            bool eoi = false;
            while (!Ioutput.empty()) {
                const std::uint32_t read = Ioutput.read.load(std::memory_order_acquire);
                out_buff[n++] = Ioutput.data[read];
                // One END anywhere in the ring marks the whole batch, since everything queued goes
                // out in one send.
                eoi = eoi || (Ioutput.flags[read] & IFLAG_END);
                Ioutput.read.store((read + 1) % IOUTPUT_SIZE, std::memory_order_release);
            }
            // The ring holds at most 65535 bytes, so the closing zero still fits.
            out_buff[n < IOUTPUT_SIZE ? n : IOUTPUT_SIZE - 1] = 0;
            lastEOI_found = eoi;
            usbBytesRemaining = n;
            usbBuffOffset = 0;
            if (port == REMPORT_GPIB) {
                const PortDriver* gpib = s_drivers[REMPORT_GPIB];
                // The driver can only withdraw END here; it is not asked when the batch carries
                // none.
                if (eoi && RemoteStatus::instance().emulationLanguage() == REMLANG_3458 && gpib
                    && gpib->endAsserted)
                    eoi = gpib->endAsserted(gpib->context);
                usbBytesRemaining = 0;
                result = gpibIsend(n, eoi);
            } else {
                result = usbIsend(n, eoi);
            }
        }
    }
    Uoutput_drained();
    return result;
}

int gpibIsend(unsigned int n, bool eoi)
{
    const PortDriver* driver = s_drivers[REMPORT_GPIB];
    if (n == 0 || !driver)
        return 0;
    unsigned int accepted = 0;
    const int result = driver->send(driver->context, out_buff, n, eoi, &accepted);
    RemoteStatus& status = RemoteStatus::instance();
    // In the 3458 language END may have been withheld above, so an empty ring also ends the
    // message.
    if (eoi || (status.emulationLanguage() == REMLANG_3458 && Ioutput.empty()))
        status.setStatusBit(STB_MESSAGE_AVAILABLE, false);
    return result;
}

int usbIsend(unsigned int n, bool eoi)
{
    const PortDriver* driver = s_drivers[REMPORT_USBTMC];
    if (n == 0 || !driver)
        return 0;
    unsigned int accepted = 0;
    const int result = driver->send(driver->context, out_buff + usbBuffOffset, n, eoi, &accepted);
    // The tail counters stay as they were, so the next USBTMC Isend offers the same bytes again.
    if (result < 0)
        return result;
    if (accepted >= n) {
        usbBuffOffset = 0;
        usbBytesRemaining = 0;
        if (eoi)
            RemoteStatus::instance().setStatusBit(STB_MESSAGE_AVAILABLE, false);
    } else {
        // If 600 of 1000 bytes are accepted, 400 remain at offset 600; if the next call takes 150,
        // 250 remain at offset 750.
        usbBytesRemaining = n - accepted;
        usbBuffOffset += accepted;
    }
    return result;
}

bool Iput_input(const unsigned char* bytes, unsigned int n, bool endOnLast)
{
    if (n == 0 || n > Iinput.space())
        return false;
    putBytes(Iinput, bytes, n, endOnLast ? EndRule::ON_LAST : EndRule::NONE);
    // A full ring without a line end is emptied only by the parser, which
    // takes an overlong line apart; waiting for the end would hold the port.
    if (endOnLast || std::memchr(bytes, '\n', n) || Iinput.space() == 0)
        Uset_bits_in_Umx_flags(UMX_PARSER_WANTED);
    // Wakes even without a line end, because the parser rescans whenever the write index moves.
    Uwake();
    return true;
}

bool Iput_trigger()
{
    return putMarker(IFLAG_TRIGGER);
}

bool Imove_pending_input()
{
    const unsigned short flags = Umx_flags;
    if (!(flags & (UMX_INPUT_PENDING | UMX_TRIGGER_PENDING | UMX_END_PENDING)))
        return false;
    const unsigned int count = (flags & UMX_INPUT_PENDING) ? gpib_char_count.load() : 0;
    const bool end = flags & UMX_END_PENDING;
    const bool trigger = flags & UMX_TRIGGER_PENDING;
    // Data, an END of its own when there is no data to carry it, and the
    // trigger in a slot of its own after the data: all of it or nothing.
    const unsigned int needed = count + (end && count == 0 ? 1 : 0) + (trigger ? 1 : 0);
    // Ten bytes with END and a trigger need 11 slots, as END rides on the last byte; END and a
    // trigger without data need 2.
    if (needed > Iinput.space())
        return false;
    Uunset_bits_in_Umx_flags(UMX_INPUT_PENDING | UMX_END_PENDING | UMX_TRIGGER_PENDING);
    if (count > 0) {
        // Cannot run out of room: the check above covered it, and the parser only frees more.
        Iput_input(gpib_str, count, end);
        gpib_char_count = 0;
    } else if (end) {
        putMarker(IFLAG_END);
    }
    if (trigger)
        putMarker(IFLAG_TRIGGER);
    return true;
}

void Ipending_input()
{
    if (Imove_pending_input() && (Umx_flags & UMX_PARSER_WANTED))
        REMpostMessageExchange();
}

unsigned char* pointerToLineBuffer()
{
    return gpib_str;
}

void IsetLineBufferCount(unsigned int count)
{
    // A count of 2000 becomes 1024, one less than the buffer size.
    gpib_char_count = count < IGPIB_LINE_SIZE ? count : IGPIB_LINE_SIZE - 1;
}

unsigned int IlineBufferCount()
{
    return gpib_char_count;
}

unsigned int Iinput_count()
{
    return Iinput.used();
}

unsigned char Iinput_byte(unsigned int offset)
{
    // The offset counts from the oldest unread byte and must be below Iinput_count(). With read at
    // 4090, offset 10 wraps to slot 4.
    return Iinput.data[(Iinput.read.load(std::memory_order_acquire) + offset) % IINPUT_SIZE];
}

unsigned char Iinput_flags(unsigned int offset)
{
    return Iinput.flags[(Iinput.read.load(std::memory_order_acquire) + offset) % IINPUT_SIZE];
}

void Iinput_consume(unsigned int n)
{
    const unsigned int available = Iinput.used();
    // Clamped so that the read index cannot pass the write index, which would make stale bytes
    // look unread.
    const unsigned int taken = n < available ? n : available;
    Iinput.read.store((Iinput.read.load() + taken) % IINPUT_SIZE, std::memory_order_release);
    Uwake();
}
