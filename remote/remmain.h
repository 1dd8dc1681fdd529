// The remote hub ("REM"): the long-lived task of the remote side. It runs the
// remote power-on, starts the transport task of the selected port, applies
// language changes, runs the message exchange on request and reports port
// setting changes, device clears and remote/lockout changes to a HubListener
// (the remote manager). REMgetInfo/REMsetInfo read and change the remote
// settings for the views and the transports.
#pragma once

#include "RemoteTypes.h"

// Forgets that an unterminated query was reported (RemoteStatus clear).
void REMclearErrorFlags();
// Whether a device clear ended a running remote measurement (no Ethernet
// prompt is printed then).
bool REMparserDclHasRan();
void REMsetParserDclHasRan(bool ran);
void REMResetParserDclState();

// Hub event 0 bits. The ports view's changes carry their codes through
// REMpostPortChange.
enum : unsigned int {
    REM_EVENT_EOL_CHANGED = 0x10000,
    REM_EVENT_GPIB_ADDRESS_CHANGED = 0x20000,
    REM_EVENT_MSGX = 0x40000,
    REM_EVENT_DEVICE_CLEAR = 0x80000,
    REM_EVENT_PORT_TYPE_CHANGED = 0x100000,
    REM_EVENT_REMOTE_CHANGED = 0x200000,
    REM_EVENT_GPIB_ADDRESS_REFRESH = 0x1000000,
    REM_EVENT_GPIB_EOL_CHANGED = 0x4000000,
};
// Hub event numbers.
enum : unsigned int { REM_EVENT_WORD = 0, REM_PORT_EVENT = 1, REM_LANGUAGE_EVENT = 4 };
// Posts one of the ports view's changes (REM_EVENT_GPIB_ADDRESS_CHANGED,
// REM_EVENT_PORT_TYPE_CHANGED, REM_EVENT_EOL_CHANGED or
// REM_EVENT_GPIB_EOL_CHANGED) with its code. The codes wait in a line of
// their own rather than in the event word, where two posted before the hub
// serves them would merge: each reaches the listener whole, in the order
// posted.
void REMpostPortChange(unsigned int change, unsigned int code);
// Asks the hub to run the message exchange.
void REMpostMessageExchange();

// What the hub tells the remote manager (and the GPIB device). Called on the
// hub thread.
class HubListener
{
public:
    virtual ~HubListener() = default;
    virtual void changeGpibAddress(int address) = 0;
    virtual void changePortType(int portCode) = 0;
    virtual void changeEthernetEol(int eolCode) = 0;
    virtual void changeGpibEol(int eolCode) = 0;
    virtual void remoteChange(bool remote, bool lockout) = 0;
    // The remote changes posted up to count have been reported (or needed no
    // report); by default they are taken over at once. A listener that
    // carries them out later marks them itself when done.
    virtual void remoteChangesReported(unsigned count);
    // A device clear: aborts a running remote measurement; true when one was
    // running. Called by the thread that carries the clear out, as it does.
    virtual bool measurementAborted() = 0;
    // Whether a remote measurement a command started is still awaited.
    virtual bool measurementPending() { return false; }
    // The active language changed (the ports view takes it).
    virtual void setRemoteEmulation(ENUM_REMLANG language) = 0;
    // The GPIB device takes a new primary address.
    virtual void applyGpibAddress(int address) = 0;
};

// Selectors of REMgetInfo and REMsetInfo.
enum REM_GS {
    REM_GS_ENET_EOL = 0, REM_GS_ENET_VERBOSE = 1, REM_GS_GPIB_ADDRESS = 3, REM_GS_PORT = 4,
    REM_GS_IPADDR = 5, REM_GS_SAVE = 7, REM_GS_LANGUAGE = 8, REM_GS_GPIB_EOL = 9,
};

// Starts the hub thread (once); listener may be null until the manager exists.
void REMinitTask(HubListener* listener);
// Ends the hub thread and its transport task and waits for both (tests and
// shutdown).
void REMstopTask();
bool REMready();
// Whether the listener awaits a remote measurement (false without one).
bool REMmeasurementPending();
// A device clear is being carried out: the listener ends what it ends.
void REMdeviceClearCarriedOut();
// Rings, message exchange, remote and lockout state to their start.
void REMreset();
// The remote power-on sequence.
void REMpoweron();
// Asks the hub to start the transport task of port.
void REMSignalNewRemPort(int port);
// Starts the transport task of one port. The Ethernet task is part of this
// library; the USB and GPIB ones live in libraries above it and register
// their starters here. A port without one only becomes the active port, so
// that the running task sees the change and ends. Null removes a starter.
using REMportTaskStarter = void (*)();
void REMsetPortTaskStarter(ENUM_REMPORT port, REMportTaskStarter start);
// Gives a changed GPIB address to the GPIB port, which registers it here
// with its task starter. Null removes it.
using REMgpibAddressSetter = bool (*)(unsigned char address);
void REMsetGpibAddressSetter(REMgpibAddressSetter set);
int REMgetInfo(REM_GS selector);
// 1 when the value was taken, 0 when it was refused, UERR_SAVE_FAILED when
// the store could not keep it (the stored one then stays in force).
int REMsetInfo(REM_GS selector, unsigned int value);
// Reports a remote/lockout change when a remote command changed the port.
void REMisRLCSignalNeeded();
void REMsetRemoteCommand();

// How long the hub waits between GPIB address retries while another port is
// active (1 s; tests shorten it).
extern unsigned int REM_gpib_retry_ms;
