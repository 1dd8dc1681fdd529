// The Ethernet transport: one raw TCP client at a time on the port in
// REM_ENET_PORT. The task ("ENET") assembles received bytes into lines for
// the input ring (CR or LF ends a line, ETX asks for a device clear, DC4 is a
// device trigger; inside a # definite-length block every byte is data) and
// the message exchange writes responses straight to the socket through the
// port driver, corked and flushed once per response.
#pragma once

#include <atomic>

enum : short {
    ENET_ERR_READ = -32576,
    ENET_ERR_OPEN = -32577,
    ENET_ERR_LINE_TOO_LONG = -32666,
    ENET_ERR_INPUT_FULL = -32667,
};
enum : unsigned int { ENET_LINE_SIZE = 1024 };

// Starts the task unless one serves the port already.
void ENETinitTask();
// Ends the task whatever the active port and waits for it.
void ENETstopTask();
// The line-end control word of the open port.
void ENETsetControl(unsigned short control);
unsigned short ENETcontrol();
// The local address the port listens on: dotted IPv4, "0.0.0.0" (any) by
// default. Taken when the listening socket is next opened.
void ENETset_listen_address(const char* address);

// Waits of the task: for a client (1 s), for bytes (2 s), for room in the
// input ring before a line is dropped (5 s), for the hub to carry out a
// device clear before the task carries it out itself (1 s). Each wait ends
// early for a port change.
extern std::atomic<unsigned int> ENET_accept_wait_ms;
extern std::atomic<unsigned int> ENET_read_wait_ms;
extern std::atomic<unsigned int> ENET_input_room_ms;
extern std::atomic<unsigned int> ENET_clear_wait_ms;
