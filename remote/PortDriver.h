// The seam between the engine and a remote port. Each transport (GPIB,
// Ethernet, USBTMC) fills one PortDriver and registers it for its port with
// Iset_port_driver while it runs. The engine calls it from the transport's
// own thread, the hub and the parser thread; a driver never calls back into
// RemoteStatus from setStatusByte or respondToServiceRequest (the status
// mutex is held there).
//
// Results: 0 or more is success; a negative value is an internal error code
// (for example -32615 for a failed GPIB send) that the engine reports once
// its locks are released.
#pragma once

#include "RemoteTypes.h"

struct PortDriver
{
    void* context;

    // Required. Sends n bytes to the controller; with end the last byte
    // carries END (EOI, or the end of a USBTMC transfer). Stores in
    // *accepted how many bytes were taken: a USBTMC driver may take part of
    // them and the next Isend continues from there. On Ethernet the engine
    // writes responses straight through this call.
    int (*send)(void* context, const unsigned char* bytes, unsigned int n, bool end,
                unsigned int* accepted);
    // Required on GPIB and USBTMC. Hands a new status byte to the bus.
    int (*setStatusByte)(void* context, unsigned char status);
    // Required on GPIB and USBTMC. Answers a serial poll with status
    // (request-for-service bit already cleared).
    int (*respondToServiceRequest)(void* context, unsigned char status);

    // The rest are optional (null: nothing to do).
    // Prepares the port's device or driver (Iinit).
    void (*init)(void* context);
    // Drops receive state held outside the input ring (Iclear_ibuf).
    void (*clearInput)(void* context);
    // Drops response bytes taken from the output ring and not yet sent
    // (Iclear_obuf).
    void (*clearOutput)(void* context);
    // GPIB: whether the controller has addressed the device as talker.
    bool (*talkerAddressed)(void* context);
    // GPIB in 3458A emulation: whether END is asserted at a message's end
    // (null: asserted).
    bool (*endAsserted)(void* context);
    // Returns the port to local (front-panel go-to-local).
    void (*goToLocal)(void* context);
    // Switches the port's interface hardware on or off.
    void (*enableHardware)(void* context, bool on);
    // Ethernet: pushes written output onto the wire.
    void (*flush)(void* context);
    // Called by the parser thread after each program message; idnAlone is
    // true when the message was *IDN? alone (USBTMC keeps local then).
    void (*messageParsed)(void* context, bool idnAlone);
};

// Registers driver for port (null removes it). The driver must outlive its
// registration.
void Iset_port_driver(ENUM_REMPORT port, const PortDriver* driver);
// The driver registered for port, or null.
const PortDriver* Iport_driver(ENUM_REMPORT port);
