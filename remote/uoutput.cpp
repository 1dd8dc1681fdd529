/*
 * Builds response units and passes their bytes to the active port. Unit functions print a
 * separator, the data and then Uend_response's bookkeeping; the formatting variants expand their
 * arguments first and hand on plain text. The low-level writers then split by port: Ethernet bytes
 * go to the driver at once, while other ports go through write(), which queues into Ioutput and
 * waits for room. Urmu_unterm and Print_Semi carry the separator state between calls, so a unit
 * has to be opened before its elements and closed after them.
 */
#include "uoutput.h"

#include "PortDriver.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "rings.h"
#include "umsgx.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr unsigned int PRINTF_BUFFER_SIZE = 4096;
constexpr unsigned int RAW_CHUNK = 61440;

// True from the moment Ustart_response prints a semicolon until Ustart_comma next runs, which then
// leaves out its comma.
std::atomic<bool> Print_Semi{false};

// Both values give up on a device clear, an abort, a deadlock or a cancelled command; the second
// also gives way to new input while a response is due.
enum class Stop { CLEAR_OR_ABORT, ALSO_NEW_INPUT };

bool responseDue()
{
    const unsigned char state = Umx_state;
    return state == UMX_QUERY || state == UMX_SEND || state == UMX_RESPONSE;
}

bool ethernet()
{
    return RemoteStatus::instance().remotePort() == REMPORT_ETHERNET;
}

void writeEthernet(const char* bytes, std::size_t n)
{
    const PortDriver* driver = Iport_driver(REMPORT_ETHERNET);
    if (!driver || n == 0)
        return;
    unsigned int accepted = 0;
    // The end argument is false even for a message's last bytes; on Ethernet, Uprint_terminator
    // pushes them out with flush instead.
    const int result = driver->send(driver->context, reinterpret_cast<const unsigned char*>(bytes),
                                    static_cast<unsigned int>(n), false, &accepted);
    if (result < 0)
        RemoteStatus::instance().pushError(static_cast<short>(result));
}

// Queues through queue() (all or nothing), waiting for room while the
// exchange allows it. False when the writer gave up.
template <typename Queue>
bool write(unsigned int n, Stop stop, Queue queue)
{
    if (Umx_state == UMX_DEADLOCK || Uoutput_stopped || Ucommand_cancelled())
        return false;
    // Room seen by the wait is not reserved, so each pass tries queue() again. A failed attempt
    // has queued nothing and needs no undoing.
    for (;;) {
        if (queue())
            return true;
        bool gaveUp = false;
        Uwait_until([&] {
            // Tested ahead of the room check, so a clear or abort wins even when it has just freed
            // the ring.
            if (Udcas_pending || Uaborting || Uoutput_stopped || Umx_state == UMX_DEADLOCK
                || Ucommand_cancelled()) {
                gaveUp = true;
                return true;
            }
            if (stop == Stop::ALSO_NEW_INPUT && responseDue()
                && ((Umx_flags & UMX_INPUT_PENDING) || Uget_pending())) {
                // Kept apart from Uabort's guard so the -410 abort still runs.
                Uoutput_stopped = true;
                gaveUp = true;
                return true;
            }
            // Cannot hold if n exceeds what the empty ring offers, so callers must keep a single
            // piece within that.
            return Ioutput.space() >= n;
        });
        if (gaveUp)
            return false;
    }
}

std::string translateNewlines(const char* text, const char* newline)
{
    std::string out;
    out.reserve(std::strlen(text) + 16);
    for (const char* c = text; *c; ++c) {
        if (*c == '\n')
            out += newline;
        else
            out += *c;
    }
    return out;
}

// Ethernet's newline by its line-end setting; an unknown value drops it.
const char* ethernetNewline()
{
    switch (RemoteSettings::active().value(nv::ENET_CONTROL) & 0x3000) {
    case 0x1000: return "\n";
    case 0x0000: return "\r";
    case 0x2000: return "\r\n";
    default: return "";
    }
}

// Text beyond 4095 characters is cut, as the buffer's last byte holds the terminator. Long data
// belongs in the functions that take it unformatted.
std::string format(const char* format, va_list arguments)
{
    char buffer[PRINTF_BUFFER_SIZE];
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    return buffer;
}

} // namespace

// With an earlier unit open, Ustart_response prints ";" and sets Print_Semi. The first element
// then clears the mark without a comma and the second finds it false, giving ";1,2".
void Ustart_comma()
{
    if (Urmu_unterm && !Print_Semi)
        Uprint(",");
    Print_Semi = false;
}

// Counts divisions by ten: 1234 goes to 123, 12 and 1, giving 4. Zero gives 1, so an empty block's
// header is "#10".
unsigned int Ublock_digits(unsigned int n)
{
    unsigned int digits = 1;
    for (; n >= 10; n /= 10)
        ++digits;
    return digits;
}

void Ustart_response()
{
    if (Urmu_unterm && !Ucommand_cancelled()) {
        Uprint(";");
        Print_Semi = true;
    }
}

void Uend_response()
{
    // A cancelled command's output is dropped, so it must not leave a unit marked open, or the
    // next response would begin with a semicolon.
    if (Ucommand_cancelled())
        return;
    // With 395 bytes free the ring counts as nearly full; with 396 it does not.
    if (Ioutput.space() < UOUTPUT_RESERVE)
        Uset_bits_in_Umx_flags(UMX_OUTPUT_NEARLY_FULL);
    else
        Uunset_bits_in_Umx_flags(UMX_PARSER_BLOCKED);
    Urmu_unterm = true;
}

void Uend_aard_response()
{
    Uend_response();
    RemoteStatus::instance().setIndefiniteResponseSent(true);
}

void Uint_response(int value)
{
    Uprintf_response("%d", value);
}

void Uunsigned_int_response(unsigned int value)
{
    Uprintf_response("%u", value);
}

// %E keeps six digits after the point: 0.5 is sent as 5.000000E-01.
void Udouble_response(double value)
{
    Uprintf_response("%E", value);
}

void Ubool_response(bool value)
{
    Uprintfast_response(value ? "1" : "0");
}

void Uprintf_response(const char* text, ...)
{
    va_list arguments;
    va_start(arguments, text);
    const std::string formatted = format(text, arguments);
    va_end(arguments);
    Uprintfast_response(formatted.c_str());
}

void Uprintfast_response(const char* text)
{
    Ustart_response();
    Uprint(text);
    Uend_response();
}

void Ustr_response(const char* text)
{
    std::string escaped;
    for (const char* c = text; *c; ++c) {
        const char* escape = std::strchr("\b\t\n\f\r", *c);
        if (*c && escape)
            escaped += std::string("\\") + "btnfr"[escape - "\b\t\n\f\r"];
        else
            escaped += *c;
    }
    Uprintfast_response(escaped.c_str());
}

// n only feeds the header, while the text is sent up to its null byte, so n must equal the text's
// length: "hello" with 5 gives "#15hello".
void Ubblock_response(const char* text, unsigned int n)
{
    Ustart_response();
    Uprintf_no_newline("#%u%u", Ublock_digits(n), n);
    Uprint_no_newline(text);
    Uend_response();
}

// The length comes from n alone, so zero bytes in the data are sent too. Twelve bytes are preceded
// by "#212".
void Ubblock_binary_response(const unsigned char* bytes, unsigned int n)
{
    Ustart_response();
    Uprintf_no_newline("#%u%u", Ublock_digits(n), n);
    Uprint_raw(bytes, n);
    Uend_response();
}

void Ubblock_binary_response_no_header(const unsigned char* bytes, unsigned int n)
{
    Ustart_response();
    Uprint_raw(bytes, n);
    Uend_response();
}

void Uprintf_comma(const char* text, ...)
{
    va_list arguments;
    va_start(arguments, text);
    const std::string formatted = format(text, arguments);
    va_end(arguments);
    Uprintfast_comma(formatted.c_str());
}

// Closes with Uend_response after each element, which sets Urmu_unterm and so makes the next
// element print its comma.
void Uprintfast_comma(const char* text)
{
    Ustart_comma();
    Uprint(text);
    Uend_response();
}

void Uprint(const char* text)
{
    // Needed here although write() makes the same check, because the Ethernet path never reaches
    // write().
    if (Umx_state == UMX_DEADLOCK)
        return;
    if (ethernet()) {
        const std::string translated = translateNewlines(text, ethernetNewline());
        writeEthernet(translated.data(), translated.size());
        return;
    }
    // Translated before the size is taken, so the wait for room counts the added carriage returns.
    const std::string queued = RemoteStatus::instance().emulationLanguage() == REMLANG_3458
        ? translateNewlines(text, "\r\n") : std::string(text);
    write(static_cast<unsigned int>(queued.size()), Stop::CLEAR_OR_ABORT,
          [&] { return Iprint(queued.c_str(), true); });
}

void Uprintf(const char* text, ...)
{
    va_list arguments;
    va_start(arguments, text);
    const std::string formatted = format(text, arguments);
    va_end(arguments);
    Uprint(formatted.c_str());
}

void Uprint_no_newline(const char* text)
{
    if (Umx_state == UMX_DEADLOCK)
        return;
    if (ethernet()) {
        writeEthernet(text, std::strlen(text));
        return;
    }
    write(static_cast<unsigned int>(std::strlen(text)), Stop::ALSO_NEW_INPUT,
          [&] { return Iprint(text, false); });
}

void Uprintf_no_newline(const char* text, ...)
{
    va_list arguments;
    va_start(arguments, text);
    const std::string formatted = format(text, arguments);
    va_end(arguments);
    Uprint_no_newline(formatted.c_str());
}

void Uprint_raw(const unsigned char* bytes, unsigned int n)
{
    if (Umx_state == UMX_DEADLOCK)
        return;
    if (ethernet()) {
        writeEthernet(reinterpret_cast<const char*>(bytes), n);
        return;
    }
    // 150000 bytes go as 61440, 61440 and 27120. Giving up midway leaves the chunks already queued
    // in place.
    for (unsigned int done = 0; done < n;) {
        const unsigned int chunk = n - done < RAW_CHUNK ? n - done : RAW_CHUNK;
        if (!write(chunk, Stop::ALSO_NEW_INPUT, [&] { return Iprint_raw(bytes + done, chunk); }))
            return;
        done += chunk;
    }
}

void Uprint_eoi(const unsigned char* bytes, unsigned int n)
{
    if (Umx_state == UMX_DEADLOCK)
        return;
    if (ethernet()) {
        writeEthernet(reinterpret_cast<const char*>(bytes), n);
        return;
    }
    write(n, Stop::ALSO_NEW_INPUT, [&] { return Iprint_eoi(bytes, n); });
}

// True means only that no clear or abort was under way on entry; the writer may still give up
// while waiting for room.
bool Uprint_aard(const char* text)
{
    if (Udcas_pending || Uaborting)
        return false;
    if (ethernet())
        Uprint(text);
    else
        Uprint_no_newline(text);
    return true;
}

bool Uprintf_aard(const char* text, ...)
{
    va_list arguments;
    va_start(arguments, text);
    const std::string formatted = format(text, arguments);
    va_end(arguments);
    return Uprint_aard(formatted.c_str());
}

void Uprint_terminator(const char* eol)
{
    if (Umx_state == UMX_DEADLOCK)
        return;
    if (ethernet()) {
        writeEthernet(eol, static_cast<unsigned int>(std::strlen(eol)));
        const PortDriver* driver = Iport_driver(REMPORT_ETHERNET);
        if (driver && driver->flush)
            driver->flush(driver->context);
        return;
    }
    // In the 3458A emulation a newline leaves as CR LF, as in its readings.
    const bool crlf = RemoteStatus::instance().emulationLanguage() == REMLANG_3458 && std::strcmp(eol, "\n") == 0;
    const char* terminator = crlf ? "\r\n" : eol;
    const unsigned int n = static_cast<unsigned int>(std::strlen(terminator));
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(terminator);
    // New input does not interrupt this wait, but a message whose output was already stopped gets
    // no terminator, since write() refuses at entry.
    write(n, Stop::CLEAR_OR_ABORT, [&] { return Iprint_eoi(bytes, n); });
}
