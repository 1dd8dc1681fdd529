// A USB host for the USBTMC/USB488 function on the fake FunctionFS: it
// enables the function, sends control requests to ep0, program messages,
// triggers and read requests (with bTag and TransferSize) to bulk-out, and
// reads bulk-in transfers and interrupt notifications.
#pragma once

#include "FakeFunctionFs.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

class UsbHostSimulator
{
public:
    explicit UsbHostSimulator(functionfs::FakeFunctionFs& functionFs,
                              std::chrono::milliseconds timeout = std::chrono::seconds(10));

    // ENABLE / DISABLE events; true once the bulk and interrupt endpoints
    // are open (closed).
    bool enable();
    bool disable();

    struct ControlResult
    {
        bool answered = false;
        bool stalled = false;
        std::vector<std::uint8_t> data;
    };
    ControlResult control(std::uint8_t requestType, std::uint8_t request, std::uint16_t value,
                          std::uint16_t index, std::uint16_t length);
    // A USBTMC or USB488 class request to the interface (device to host).
    ControlResult classRequest(std::uint8_t request, std::uint16_t value, std::uint16_t length);

    // DEV_DEP_MSG_OUT of bytes; with eom the message ends with it.
    bool sendOut(const std::string& bytes, std::uint8_t tag, bool eom = true);
    bool requestIn(std::uint8_t tag, std::uint32_t transferSize);
    // The first packet of a DEV_DEP_MSG_OUT that announces announced bytes
    // and carries only bytes (at most a packet's worth): a host that stops
    // sending, to abort the transfer.
    bool sendOutStart(const std::string& bytes, std::uint8_t tag, std::uint32_t announced);
    // A zero-length packet on bulk-out (a host ending a transfer of whole
    // packets, or a stray one).
    bool sendZeroLengthPacket();
    bool trigger(std::uint8_t tag);

    struct Transfer
    {
        bool received = false;
        std::vector<std::uint8_t> header;
        std::string payload;
        bool eom() const { return header.size() > 8 && (header[8] & 1); }
    };
    // One bulk-in transfer (a trailing short packet is dropped).
    Transfer readTransfer();
    // Requests and reads transfers of at most transferSize until one has
    // EOM; the transfers read.
    std::vector<Transfer> readMessage(std::uint8_t firstTag, std::uint32_t transferSize);
    // Whether a bulk-in packet arrives within wait.
    bool bulkInPending(std::chrono::milliseconds wait);
    // One interrupt-in notification.
    std::vector<std::uint8_t> readInterrupt();

private:
    bool writeRecord(int endpoint, const std::uint8_t* bytes, std::size_t size);
    // One record of endpoint, or an empty vector at the time-out.
    std::vector<std::uint8_t> readRecord(int endpoint, std::chrono::milliseconds wait);
    static std::vector<std::uint8_t> header(std::uint8_t id, std::uint8_t tag, std::uint32_t size,
                                            std::uint8_t attributes);

    functionfs::FakeFunctionFs& m_fs;
    std::chrono::milliseconds m_timeout;
};
