// The controller side of a board carried over a Unix stream socket, so that
// a program of its own (tools/gpib-controller) can drive the board inside
// the instrument. One client at a time; each call is one request and one
// reply.
#pragma once

#include "GpibController.h"

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

namespace gpibio {

// Waits until fd has input (or its peer hung up); false when wakeFd became
// readable first (a stop) or the wait failed.
bool waitForInput(int fd, int wakeFd);

// Serves controller on path until destroyed.
class GpibBusServer
{
public:
    GpibBusServer(GpibController& controller, const std::string& path);
    ~GpibBusServer();
    GpibBusServer(const GpibBusServer&) = delete;
    GpibBusServer& operator=(const GpibBusServer&) = delete;

    bool listening() const { return m_listener >= 0; }

private:
    void run();
    void serve(int client);

    GpibController& m_controller;
    std::string m_path;
    int m_listener = -1;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
};

// The controller at the far end of a GpibBusServer. A call made while the
// link is down connects first, and passes on the address chosen; when that
// fails it does nothing (reads time out at once, counts and polls are -1).
class GpibBusClient : public GpibController
{
public:
    explicit GpibBusClient(const std::string& path) : m_path(path) {}
    ~GpibBusClient() override;

    bool connected() const { return m_fd >= 0; }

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

private:
    struct Reply
    {
        bool ok = false;
        int value = -1;
        int flags = 0;
        std::string payload;
    };
    Reply call(unsigned char op, int a = 0, int b = 0, const std::string& payload = std::string());
    // One request and its reply on the open link; false (the link closed)
    // when either fails.
    bool exchange(unsigned char op, int a, int b, const std::string& payload, Reply& reply);
    bool connect();
    void disconnect();

    std::string m_path;
    std::mutex m_mutex;
    int m_fd = -1;
    int m_address = BOARD_DEVICE;
};

} // namespace gpibio
