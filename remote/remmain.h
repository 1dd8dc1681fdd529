// The remote hub's flags that the message exchange and the status registers
// use: the unterminated-query mark and the record that a device clear ended
// a running measurement.
#pragma once

// Forgets that an unterminated query was reported (RemoteStatus clear).
void REMclearErrorFlags();
// Whether a device clear ended a running remote measurement (no Ethernet
// prompt is printed then).
bool REMparserDclHasRan();
void REMsetParserDclHasRan(bool ran);
void REMResetParserDclState();

// The hub's message-exchange event (event 0) and its bit.
enum : unsigned int { REM_EVENT_MSGX = 0x40000, REM_EVENT_DEVICE_CLEAR = 0x80000 };
// Asks the hub to run the message exchange.
void REMpostMessageExchange();
