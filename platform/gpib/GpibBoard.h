// The board calls of the GPIB device side: the instrument is a device
// (talker/listener) on the bus, never the system controller. Each call returns
// the board status word; a failing call sets ERR and leaves its error number
// in ThreadIberr(); ThreadIbcnt() holds the byte count of the last read or
// write of the calling thread.
//
// The board behind these calls is a FakeGpibBoard: the one a test installs,
// or else the process's own, which serves its controller side on the bus
// socket (busSocketPath) for tools/gpib-controller.
#pragma once

#include <string>

namespace gpibio {

class FakeGpibBoard;

// Bits of the status word.
enum : int {
    ERR = 0x8000, TIMO = 0x4000, END = 0x2000, SPOLL = 0x400, EVENT = 0x200,
    LOK = 0x80, REM = 0x40, ATN = 0x10, TACS = 0x8, LACS = 0x4,
};

// Error numbers (ThreadIberr).
enum : int {
    EDVR = 0, ECIC = 1, EADR = 3, EARG = 4, ESAC = 5, EABO = 6, ENEB = 7, EOIP = 10,
    ECAP = 11, EFSO = 12, EBUS = 14, ESTB = 15, ESRQ = 16, ETAB = 20,
};

// Board events (ibevent). LOCAL: the device left remote (a go-to-local, or
// remote enable released); the REM bit may show remote again by the time the
// device looks, once the controller has addressed it anew.
enum : short {
    BOARD_EVENT_NONE = 0, BOARD_EVENT_TRIGGER = 1, BOARD_EVENT_CLEAR = 2, BOARD_EVENT_IFC = 3, BOARD_EVENT_LOCAL = 4,
};

// Bus line bits (iblines): which lines can be read, and their state.
enum : short {
    VALID_NRFD = 0x4, VALID_REN = 0x10, VALID_ATN = 0x40,
    BUS_NRFD = 0x400, BUS_REN = 0x1000, BUS_ATN = 0x4000,
};

// Options of ibconfig.
enum IbcOption : int {
    IbcTIMING = 1,     // T1 delay: 1 2 us, 2 500 ns, 3 350 ns
    IbcEOSrd = 2,      // reads end on the end-of-string byte
    IbcSPollBit = 3,   // SPOLL reported in the status word
    IbcEventQueue = 4, // triggers, clears and returns to local queued as events
};

// Time-outs of ibtmo.
enum gpib_timeout : int { TNONE = 0, T1ms, T10ms, T100ms, T1s, T10s };
unsigned int timeoutMs(int timeout);

// The board descriptor for name, or -1 (ENEB) when there is no board.
int ibfind(const char* name);
int ibpad(int ud, int address);
int ibsad(int ud, int address);
int ibtmo(int ud, int timeout);
int ibconfig(int ud, int option, int value);
// EOI with the last byte of each following write (1) or not (0).
int ibeot(int ud, int on);
int ibrsc(int ud, int systemController);
int ibrd(int ud, void* buffer, long count);
int ibwrt(int ud, const void* buffer, long count);
// The status word; mask 0 returns at once.
int ibwait(int ud, int mask);
int ibevent(int ud, short* event);
int iblines(int ud, short* lines);
// The status byte the board answers serial polls with; bit 6 requests service.
int ibrsv(int ud, int statusByte);
int ThreadIberr();
long ThreadIbcnt();

// Puts board behind the calls (null: back to the process's own board).
void installBoard(FakeGpibBoard* board);
// The Unix socket on which the process's own board serves its controller
// side: "/dev/gpib0" below KESTRUNE_ROOT.
std::string busSocketPath();

} // namespace gpibio
