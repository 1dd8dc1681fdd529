/*
 * Maps the C-style board calls onto a FakeGpibBoard. Calls that take a descriptor check it first,
 * then run on the board chosen by board(), and report splits the BoardResult into the returned
 * status word and the calling thread's error and count.
 */
#include "GpibBoard.h"

#include "FakeGpibBoard.h"
#include "GpibBus.h"

#include <atomic>
#include <cstdlib>

namespace gpibio {

namespace {

constexpr int DESCRIPTOR = 0;

std::atomic<FakeGpibBoard*> s_installed{nullptr};
// Kept per thread, so one thread's call cannot overwrite the result another is about to read.
thread_local int t_iberr = EDVR;
thread_local long t_ibcnt = 0;

// The process's own board, with its controller side on the bus socket.
FakeGpibBoard& ownBoard()
{
    // Both objects are built on first use and never destroyed, so threads still running at process
    // exit do not lose them. The socket path is fixed then, so a later change of KESTRUNE_ROOT has
    // no effect on it.
    static FakeGpibBoard& board = *new FakeGpibBoard;
    static GpibBusServer& server = *new GpibBusServer(board, busSocketPath());
    (void)server;
    return board;
}

FakeGpibBoard& board()
{
    FakeGpibBoard* installed = s_installed;
    return installed ? *installed : ownBoard();
}

int report(const BoardResult& result)
{
    t_ibcnt = result.count;
    // Success leaves the earlier error number in place, so ThreadIberr() tells something only
    // after a call that returned ERR.
    if (result.status & ERR)
        t_iberr = result.error;
    return result.status;
}

// A descriptor this layer never handed out fails as a bad argument.
int badDescriptor()
{
    t_iberr = EARG;
    t_ibcnt = 0;
    return ERR;
}

} // namespace

unsigned int timeoutMs(int timeout)
{
    static const unsigned int MS[] = {0, 1, 10, 100, 1000, 10000};
    // T100ms is 3 and gives 100. TNONE and codes out of range give 0, which the board's waits take
    // as no limit.
    return timeout >= TNONE && timeout <= T10s ? MS[timeout] : 0;
}

int ibfind(const char*)
{
    if (report(board().find()) & ERR) {
        // Whatever error find reported, the caller sees ENEB.
        t_iberr = ENEB;
        return -1;
    }
    return DESCRIPTOR;
}

int ibpad(int ud, int address)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().setPad(address));
}

int ibsad(int ud, int address)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().setSad(address));
}

int ibtmo(int ud, int timeout)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().setTimeout(timeout));
}

int ibconfig(int ud, int option, int value)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().config(option, value));
}

int ibeot(int ud, int on)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().setEot(on != 0));
}

int ibrsc(int ud, int systemController)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().setSystemController(systemController != 0));
}

int ibrd(int ud, void* buffer, long count)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().read(buffer, count));
}

int ibwrt(int ud, const void* buffer, long count)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().write(buffer, count));
}

int ibwait(int ud, int)
{
    // The mask is ignored: the current status comes back without waiting for a bit to be set.
    return ud != DESCRIPTOR ? badDescriptor() : report(board().status());
}

int ibevent(int ud, short* event)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().nextEvent(event));
}

int iblines(int ud, short* lines)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().busLines(lines));
}

int ibrsv(int ud, int statusByte)
{
    return ud != DESCRIPTOR ? badDescriptor() : report(board().requestService(statusByte));
}

int ThreadIberr()
{
    return t_iberr;
}

long ThreadIbcnt()
{
    return t_ibcnt;
}

void installBoard(FakeGpibBoard* board)
{
    // The caller keeps ownership, so the board must outlive the calls made on it.
    s_installed = board;
}

std::string busSocketPath()
{
    const char* root = std::getenv("KESTRUNE_ROOT");
    return std::string(root && *root ? root : "") + "/dev/gpib0";
}

} // namespace gpibio
