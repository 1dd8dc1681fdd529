// FunctionFS without a USB device controller. ep0 is scripted: the host side
// queues events, and the driver's answers are captured as records (a
// zero-length read of a request without data-in is an acknowledgement, an I/O
// against a request's data direction is a stall and fails with EL2HLT, a
// write with bytes is a reply). ep1-ep3 are SOCK_SEQPACKET pairs made afresh
// each time the driver opens them; the host ends are for the simulator.
#pragma once

#include "FunctionFsFiles.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <vector>

namespace functionfs {

struct Ep0Record
{
    enum Kind { ACK, STALL, REPLY } kind;
    std::vector<std::uint8_t> bytes;
};

class FakeFunctionFs : public FunctionFsFiles
{
public:
    FakeFunctionFs();
    ~FakeFunctionFs() override;

    // Host side.
    void pushEvent(unsigned char type, const std::uint8_t setup[8] = nullptr);
    // The next answer to a SETUP event; false at the time-out.
    bool nextRecord(Ep0Record& record, std::chrono::milliseconds timeout);
    // What the driver wrote to ep0 outside a request (descriptors, strings).
    std::vector<std::vector<std::uint8_t>> initWrites() const;
    // Waits until the driver has opened ep0 and written count blocks to it.
    bool waitInitWrites(std::size_t count, std::chrono::milliseconds timeout);
    // The host end of endpoint 1-3 once the driver has opened it, else -1.
    int hostEnd(int endpoint) const;
    // Waits until the driver has the bulk and interrupt endpoints open (or
    // closed, for open false).
    bool waitEndpoints(bool open, std::chrono::milliseconds timeout);

    // Driver side.
    int open(const std::string& path, int flags) override;
    ssize_t read(int fd, void* buffer, size_t size) override;
    ssize_t write(int fd, const void* buffer, size_t size) override;
    int close(int fd) override;
    void wake(int fd) override;

private:
    bool setupIsIn() const { return m_setup[0] & 0x80; }
    void addRecord(Ep0Record::Kind kind, const std::uint8_t* bytes, size_t size);

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_ep0 = -1;
    bool m_ep0Closed = false;
    std::deque<std::vector<std::uint8_t>> m_events;
    std::uint8_t m_setup[8] = {};
    bool m_inSetup = false;
    std::deque<Ep0Record> m_records;
    std::vector<std::vector<std::uint8_t>> m_initWrites;
    int m_deviceEnds[4] = {-1, -1, -1, -1};
    int m_hostEnds[4] = {-1, -1, -1, -1};
};

} // namespace functionfs
