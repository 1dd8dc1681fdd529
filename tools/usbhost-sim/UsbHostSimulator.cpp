/*
 * Plays the host side of a USBTMC connection against the fake FunctionFS. Events and setup packets
 * go through m_fs, while bulk and interrupt data use the sockets that hostEnd returns: endpoint 2
 * for what the host sends, 1 for bulk replies, 3 for notifications. Outgoing messages and requests
 * get a 12-byte header and pass through writeRecord; incoming records pass through readRecord,
 * which waits for a limited time. A bulk reply is asked for with requestIn and then fetched with
 * readTransfer, and readMessage repeats that pair until the message ends.
 */
#include "UsbHostSimulator.h"

#include <algorithm>
#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace {

enum : std::uint8_t { DEV_DEP_MSG_OUT = 1, REQUEST_DEV_DEP_MSG_IN = 2, TRIGGER = 128 };
enum : std::size_t { HEADER_SIZE = 12, PACKET_SIZE = 512, MAX_TRANSFER = 16384 };

// Whether fd has a record within wait. A signal to this thread (the
// fuzzer's timer) ends poll early: it is no answer, the wait goes on.
bool readable(int fd, std::chrono::milliseconds wait)
{
    // The deadline is fixed once, so repeated interruptions cannot stretch the wait.
    const auto deadline = std::chrono::steady_clock::now() + wait;
    pollfd watched{fd, POLLIN, 0};
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        // Clamped at 0 because a negative timeout makes poll wait without limit. A wait of 0
        // becomes a single check.
        const int ready = ::poll(&watched, 1, static_cast<int>(std::max<long long>(left.count(), 0)));
        if (ready >= 0 || errno != EINTR)
            return ready > 0 && (watched.revents & POLLIN);
    }
}

} // namespace

UsbHostSimulator::UsbHostSimulator(functionfs::FakeFunctionFs& functionFs, std::chrono::milliseconds timeout)
    : m_fs(functionFs),
      m_timeout(timeout)
{
}

bool UsbHostSimulator::enable()
{
    m_fs.pushEvent(functionfs::EVENT_ENABLE);
    return m_fs.waitEndpoints(true, m_timeout);
}

bool UsbHostSimulator::disable()
{
    m_fs.pushEvent(functionfs::EVENT_DISABLE);
    return m_fs.waitEndpoints(false, m_timeout);
}

UsbHostSimulator::ControlResult UsbHostSimulator::control(std::uint8_t requestType, std::uint8_t request,
                                                          std::uint16_t value, std::uint16_t index,
                                                          std::uint16_t length)
{
    // The 16-bit fields go low byte first: a length of 0x0102 is sent as 02 01.
    const std::uint8_t setup[8] = {requestType,
                                   request,
                                   static_cast<std::uint8_t>(value),
                                   static_cast<std::uint8_t>(value >> 8),
                                   static_cast<std::uint8_t>(index),
                                   static_cast<std::uint8_t>(index >> 8),
                                   static_cast<std::uint8_t>(length),
                                   static_cast<std::uint8_t>(length >> 8)};
    m_fs.pushEvent(functionfs::EVENT_SETUP, setup);
    ControlResult result;
    functionfs::Ep0Record record;
    // At the time-out the default result goes back with answered false. A stall counts as an
    // answer, so callers need both flags to tell the cases apart.
    if (!m_fs.nextRecord(record, m_timeout))
        return result;
    result.answered = true;
    result.stalled = record.kind == functionfs::Ep0Record::STALL;
    result.data = record.bytes;
    return result;
}

UsbHostSimulator::ControlResult UsbHostSimulator::classRequest(std::uint8_t request, std::uint16_t value,
                                                               std::uint16_t length)
{
    // 0xA1 combines device to host (0x80), class (0x20) and interface (0x01); the index 0 selects
    // interface 0.
    return control(0xA1, request, value, 0, length);
}

// The tag is followed by its complement, so tag 1 goes with 254. The size goes low byte first: 600
// is 0x258 and is sent as 58 02 00 00. Its meaning depends on the caller: the payload length for a
// message, the most the device may return for a read request, 0 for a trigger.
std::vector<std::uint8_t> UsbHostSimulator::header(std::uint8_t id, std::uint8_t tag, std::uint32_t size,
                                                   std::uint8_t attributes)
{
    return {id,
            tag,
            static_cast<std::uint8_t>(~tag),
            0,
            static_cast<std::uint8_t>(size),
            static_cast<std::uint8_t>(size >> 8),
            static_cast<std::uint8_t>(size >> 16),
            static_cast<std::uint8_t>(size >> 24),
            attributes,
            0,
            0,
            0};
}

bool UsbHostSimulator::writeRecord(int endpoint, const std::uint8_t* bytes, std::size_t size)
{
    // The record goes out in one send, repeated only after an interruption; a short send counts as
    // a failure. MSG_NOSIGNAL turns a closed peer into an error return where SIGPIPE could end the
    // process.
    const int fd = m_fs.hostEnd(endpoint);
    ssize_t written;
    do
        written = ::send(fd, bytes, size, MSG_NOSIGNAL);
    while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(size);
}

// The transfer goes out as the device's reads take it: the first packet,
// then the rest of the payload in reads of at most the transfer size, the pad
// bytes with the last read when they fit.
bool UsbHostSimulator::sendOut(const std::string& bytes, std::uint8_t tag, bool eom)
{
    std::vector<std::uint8_t> transfer = header(DEV_DEP_MSG_OUT, tag, static_cast<std::uint32_t>(bytes.size()),
                                                eom ? 1 : 0);
    transfer.insert(transfer.end(), bytes.begin(), bytes.end());
    // Pads the payload to a multiple of 4; the size in the header leaves the pad out. 601 bytes
    // need 3, and for 600 the outer remainder turns 4 into 0.
    const std::size_t pad = (4 - bytes.size() % 4) % 4;
    transfer.resize(transfer.size() + pad, 0);
    const std::size_t payloadEnd = HEADER_SIZE + bytes.size();
    // For 601 bytes the transfer is 616 long and payloadEnd is 613: the first write takes 512, the
    // second the remaining 101 with the 3 pad bytes.
    std::size_t at = std::min(transfer.size(), std::size_t(PACKET_SIZE));
    if (!writeRecord(2, transfer.data(), at))
        return false;
    while (at < payloadEnd) {
        std::size_t chunk = std::min(payloadEnd - at, std::size_t(MAX_TRANSFER));
        if (at + chunk == payloadEnd && chunk + pad <= MAX_TRANSFER)
            chunk += pad;
        if (!writeRecord(2, transfer.data() + at, chunk))
            return false;
        at += chunk;
    }
    return at >= transfer.size() || writeRecord(2, transfer.data() + at, transfer.size() - at);
}

bool UsbHostSimulator::sendOutStart(const std::string& bytes, std::uint8_t tag, std::uint32_t announced)
{
    // The header carries the announced size whatever the real count is, and no padding is added.
    // More than 500 bytes do not fit in the packet beside the header, and then nothing is sent.
    std::vector<std::uint8_t> packet = header(DEV_DEP_MSG_OUT, tag, announced, 1);
    packet.insert(packet.end(), bytes.begin(), bytes.end());
    return packet.size() <= PACKET_SIZE && writeRecord(2, packet.data(), packet.size());
}

bool UsbHostSimulator::sendZeroLengthPacket()
{
    // A send of length 0 returns 0, which matches the size and so counts as success.
    return writeRecord(2, nullptr, 0);
}

bool UsbHostSimulator::requestIn(std::uint8_t tag, std::uint32_t transferSize)
{
    const std::vector<std::uint8_t> request = header(REQUEST_DEV_DEP_MSG_IN, tag, transferSize, 0);
    return writeRecord(2, request.data(), request.size());
}

bool UsbHostSimulator::trigger(std::uint8_t tag)
{
    const std::vector<std::uint8_t> request = header(TRIGGER, tag, 0, 0);
    return writeRecord(2, request.data(), request.size());
}

std::vector<std::uint8_t> UsbHostSimulator::readRecord(int endpoint, std::chrono::milliseconds wait)
{
    const int fd = m_fs.hostEnd(endpoint);
    // An empty result can also mean a failed receive or a zero-length record; callers cannot tell
    // these from the time-out.
    if (!readable(fd, wait))
        return {};
    // Holds 16400 bytes, enough for a header and a full transfer, 16396 together.
    std::vector<std::uint8_t> record(MAX_TRANSFER + 16);
    ssize_t got;
    do
        got = ::recv(fd, record.data(), record.size(), 0);
    while (got < 0 && errno == EINTR);
    record.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return record;
}

UsbHostSimulator::Transfer UsbHostSimulator::readTransfer()
{
    Transfer transfer;
    std::vector<std::uint8_t> record = readRecord(1, m_timeout);
    // Early returns leave received false but keep whatever was read so far.
    if (record.size() < HEADER_SIZE)
        return transfer;
    transfer.header.assign(record.begin(), record.begin() + HEADER_SIZE);
    // The top byte is widened to unsigned first, since shifting a promoted int by 24 could reach
    // its sign bit.
    const std::uint32_t size = transfer.header[4] | transfer.header[5] << 8 | transfer.header[6] << 16
                               | static_cast<std::uint32_t>(transfer.header[7]) << 24;
    transfer.payload.assign(record.begin() + HEADER_SIZE, record.end());
    // Size of the latest record, for the short-packet test below. A 500-byte payload makes a first
    // record of 512, so one more record of exactly 12 bytes must follow; a record of 300 needs
    // none.
    std::size_t last = record.size();
    while (transfer.payload.size() < size) {
        record = readRecord(1, m_timeout);
        if (record.empty())
            return transfer;
        transfer.payload.append(record.begin(), record.end());
        last = record.size();
    }
    // A transfer that filled its last packet is followed by a short one.
    if (last % PACKET_SIZE == 0 && readRecord(1, m_timeout).size() != HEADER_SIZE)
        return transfer;
    transfer.received = true;
    return transfer;
}

std::vector<UsbHostSimulator::Transfer> UsbHostSimulator::readMessage(std::uint8_t firstTag,
                                                                      std::uint32_t transferSize)
{
    std::vector<Transfer> transfers;
    // The next request, with the next tag, goes out only after the previous transfer was read in
    // full.
    for (std::uint8_t tag = firstTag;; ++tag) {
        if (!requestIn(tag, transferSize))
            break;
        transfers.push_back(readTransfer());
        // A failed transfer is in the list too, so callers must check the last element. An empty
        // list means the first request could not be written.
        if (!transfers.back().received || transfers.back().eom())
            break;
    }
    return transfers;
}

bool UsbHostSimulator::bulkInPending(std::chrono::milliseconds wait)
{
    // Only polls, so the record stays queued for readTransfer.
    return readable(m_fs.hostEnd(1), wait);
}

std::vector<std::uint8_t> UsbHostSimulator::readInterrupt()
{
    return readRecord(3, m_timeout);
}
