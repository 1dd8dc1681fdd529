/*
 * Runs one long-lived thread through which the remote side's events are served one after another.
 * Other threads post bits to an event group; hubEntry waits on it and dispatches by event number
 * to the port start, language or event word handlers, which call the HubListener. Port changes
 * also travel in a mutex-guarded line, because their codes must not merge. REMinitTask and
 * REMstopTask share one mutex around the thread's life. REMgetInfo and REMsetInfo work on the
 * caller's thread and post to the hub only where it has something to do.
 */
#include "remmain.h"

#include "NvItems.h"
#include "RemoteSettings.h"
#include "RemoteStatus.h"
#include "enettask.h"
#include "event.h"
#include "rings.h"
#include "umsgx.h"
#include "utilities.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

unsigned int REM_gpib_retry_ms = 1000;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int GPIB_RETRIES = 10;

// 0x7F0000 covers bits 16 to 22; the address refresh (0x1000000) and the GPIB line end (0x4000000)
// lie above it and are added by name.
enum : unsigned int {
    EVENT_WORD_MASK = 0x7F0000 | REM_EVENT_GPIB_ADDRESS_REFRESH | REM_EVENT_GPIB_EOL_CHANGED,
    // These bits only say that s_portChanges may hold entries; whichever is set, the whole line is
    // served.
    PORT_CHANGES = REM_EVENT_GPIB_ADDRESS_CHANGED | REM_EVENT_PORT_TYPE_CHANGED | REM_EVENT_EOL_CHANGED
        | REM_EVENT_GPIB_EOL_CHANGED,
    PORT_BIT_USBTMC = 1, PORT_BIT_ETHERNET = 2, PORT_BIT_GPIB = 4,
};

std::atomic<bool> s_parser_dcl_has_run{false};
// True from the end of the power-on sequence until the event loop has ended.
std::atomic<bool> s_isThreadReady{false};
std::atomic<bool> s_stop{false};
// Set by REMsetInfo and paired with s_remoteCommand: REMisRLCSignalNeeded posts only when both are
// set, then clears both.
std::atomic<bool> s_remotePortChanged{false};
std::atomic<bool> s_remoteCommand{false};
// Loaded afresh at each wake of the hub, so REMinitTask can supply a listener while the thread
// already runs.
std::atomic<HubListener*> s_listener{nullptr};
std::thread s_thread;
std::mutex s_threadMutex;
// Indexed by ENUM_REMPORT.
std::atomic<REMportTaskStarter> s_portTaskStarters[3] = {};
std::atomic<REMgpibAddressSetter> s_gpibAddressSetter{nullptr};

// The ports view's changes not yet served, oldest first.
struct PortChange
{
    unsigned int change;
    unsigned int code;
};
std::mutex s_portChangesMutex;
std::deque<PortChange> s_portChanges;

struct TaskBlock
{
    pthread_mutex_t mutex = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t cond = PTHREAD_COND_INITIALIZER;
    EVT events[EVT_COUNT];
};
// Defined before REMgroup, which takes pointers into it: objects of one file are constructed in
// the order of their definitions.
TaskBlock s_taskBlock;
EVTGROUP REMgroup("REM", &s_taskBlock.mutex, &s_taskBlock.cond, s_taskBlock.events);

// The hub thread's own state.
struct Hub
{
    int testCount = 0;
    bool retryDue = false;
    // Meaningful only while retryDue is set.
    Clock::time_point retryAt;
    // The pair last reported. It starts as local and unlocked, so a hub that finds that state at
    // first reports nothing.
    bool lastRemote = false;
    bool lastLockout = false;
};

void post(EVT_ID id, unsigned int bits)
{
    EVTnotifier.notify(id, bits).signal();
}

// Starts one port per event, testing USBTMC, then Ethernet, then GPIB: bits 6 (Ethernet and GPIB)
// start Ethernet.
void startPortTask(unsigned int bits)
{
    ENUM_REMPORT port;
    if (bits & PORT_BIT_USBTMC)
        port = REMPORT_USBTMC;
    else if (bits & PORT_BIT_ETHERNET)
        port = REMPORT_ETHERNET;
    else if (bits & PORT_BIT_GPIB)
        port = REMPORT_GPIB;
    else
        return;
    // Ethernet never uses the starter table; REMsetPortTaskStarter takes no entry for it.
    if (port == REMPORT_ETHERNET) {
        ENETinitTask();
        return;
    }
    // Loaded once, so the pointer tested is the pointer called even if another thread removes the
    // starter in between.
    if (const REMportTaskStarter start = s_portTaskStarters[port]) {
        start();
        return;
    }
    RemoteStatus::instance().setRemotePort(port);
    REMisRLCSignalNeeded();
}

void applyGpibAddress(HubListener* listener)
{
    // The setter gets positive addresses only, while the listener is given the value as read.
    const int address = REMgetInfo(REM_GS_GPIB_ADDRESS);
    if (const REMgpibAddressSetter set = s_gpibAddressSetter; set && address > 0)
        set(static_cast<unsigned char>(address));
    if (listener)
        listener->applyGpibAddress(address);
}

// The address refresh while another port is active retries on a deadline, so
// other events are served meanwhile; the eleventh time applies it anyway.
void refreshGpibAddress(Hub& hub, HubListener* listener)
{
    // testCount climbs from 0 to 10, one per postponement, so with the default 1000 ms an address
    // waits about ten seconds at most for GPIB to become active. Applying it resets the count for
    // the next change.
    if (RemoteStatus::instance().remotePort() == REMPORT_GPIB || hub.testCount >= GPIB_RETRIES) {
        hub.testCount = 0;
        hub.retryDue = false;
        applyGpibAddress(listener);
        return;
    }
    ++hub.testCount;
    hub.retryDue = true;
    hub.retryAt = Clock::now() + std::chrono::milliseconds(REM_gpib_retry_ms);
}

void reportRemoteChange(Hub& hub, HubListener* listener)
{
    RemoteStatus& status = RemoteStatus::instance();
    // Counted before the states are read: a change posted meanwhile is
    // reported with the next event.
    const unsigned posted = status.remoteChangesPosted();
    // Each state posted in turn, so that a local the bus ended at once is
    // carried out too; the present one last.
    std::vector<std::pair<bool, bool>> states = status.takePostedRemoteStates();
    states.push_back(status.remoteAndLockoutState());
    // Repeats are dropped against the last reported pair. From local, the states remote, local and
    // a present local give two calls: remote, then local; the third equals the second and is
    // skipped.
    for (const auto& [remote, lockout] : states) {
        if (remote == hub.lastRemote && lockout == hub.lastLockout)
            continue;
        hub.lastRemote = remote;
        hub.lastLockout = lockout;
        if (listener)
            listener->remoteChange(remote, lockout);
    }
    // The count must be acknowledged even when no state differed, or whoever waits for these
    // changes would go on waiting. Without a listener the hub does it itself.
    if (listener)
        listener->remoteChangesReported(posted);
    else
        status.markRemoteChangesTakenOver(posted);
}

// Swaps the line out under the lock, so the listener is later called without it and may itself
// post a change.
std::deque<PortChange> takePortChanges()
{
    std::lock_guard<std::mutex> lock(s_portChangesMutex);
    std::deque<PortChange> changes;
    changes.swap(s_portChanges);
    return changes;
}

void servePortChange(PortChange const& change, HubListener& listener)
{
    switch (change.change) {
    case REM_EVENT_GPIB_ADDRESS_CHANGED: listener.changeGpibAddress(int(change.code)); break;
    case REM_EVENT_PORT_TYPE_CHANGED: listener.changePortType(int(change.code)); break;
    case REM_EVENT_EOL_CHANGED: listener.changeEthernetEol(int(change.code)); break;
    case REM_EVENT_GPIB_EOL_CHANGED: listener.changeGpibEol(int(change.code)); break;
    default: break;
    }
}

// Each flag set is served; the ports view's changes, which merge in the word,
// come whole from their own line.
void handleEventWord(Hub& hub, unsigned int bits, HubListener* listener)
{
    if (bits & REM_EVENT_GPIB_ADDRESS_REFRESH)
        refreshGpibAddress(hub, listener);
    if (bits & REM_EVENT_MSGX)
        Umsgx_task();
    // One set bit empties the line, so a later wake may find it empty, which is harmless. Without
    // a listener the changes are taken and dropped.
    if (bits & PORT_CHANGES) {
        for (PortChange const& change : takePortChanges()) {
            if (listener)
                servePortChange(change, *listener);
        }
    }
    if (bits & REM_EVENT_REMOTE_CHANGED)
        reportRemoteChange(hub, listener);
    // The exchange carries the clear out, with the listener's part, unless
    // another thread already has.
    if (bits & REM_EVENT_DEVICE_CLEAR)
        Umsgx_task();
}

// The highest bit wins when several are set: 6 selects REMLANG_3458, 2 selects REMLANG_4470, and
// neither bit means native.
void handleLanguage(unsigned int bits, HubListener* listener)
{
    const ENUM_REMLANG language = (bits & 4) ? REMLANG_3458 : (bits & 2) ? REMLANG_4470 : REMLANG_NATIVE;
    if (listener)
        listener->setRemoteEmulation(language);
}

void hubEntry()
{
    SetThreadName("REM");
    REMgroup.setPref(REM_EVENT_WORD, EVENT_WORD_MASK);
    REMgroup.setPref(REM_PORT_EVENT, 7);
    REMgroup.setPref(REM_LANGUAGE_EVENT, 7);
    // A device clear or port change posted while the previous run was
    // ending (its client leaving) belongs to that run.
    REMgroup.clear();
    takePortChanges();
    // Must precede REMpoweron, which posts the start of the stored port through the notifier.
    EVTnotifier.regGroup(&REMgroup);
    // The remote changes posted while no hub ran reached nobody: nobody
    // carries them, so nobody waits for them.
    RemoteStatus::instance().markAllRemoteChangesTakenOver();
    Iclear_ibuf();
    Uparse_running = false;
    previous_unterm = false;
    REMreset();
    REMpoweron();
    Hub hub;
    s_isThreadReady = true;
    while (!s_stop) {
        unsigned int waitMs = 0;
        if (hub.retryDue) {
            // The cast truncates, so 0.4 ms left counts as 0 and is treated as due. A wait of 0 is
            // thus passed only when no retry is pending or its event has just been posted.
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(hub.retryAt - Clock::now());
            if (left.count() <= 0) {
                hub.retryDue = false;
                post(REM_EVENT_WORD, REM_EVENT_GPIB_ADDRESS_REFRESH);
            } else {
                waitMs = static_cast<unsigned int>(left.count());
            }
        }
        REMgroup.wait(waitMs);
        // One load per wake: the events served in this round go to the same listener, even if it
        // is replaced meanwhile.
        HubListener* listener = s_listener;
        for (EVT_ID id = REMgroup.next(); id < EVT_COUNT && !s_stop; id = REMgroup.next()) {
            unsigned int bits = 0;
            REMgroup.accept(id, &bits);
            if (id == REM_PORT_EVENT)
                startPortTask(bits);
            else if (id == REM_LANGUAGE_EVENT)
                handleLanguage(bits, listener);
            else if (id == REM_EVENT_WORD)
                handleEventWord(hub, bits, listener);
        }
    }
    EVTnotifier.unRegGroup(&REMgroup);
    s_isThreadReady = false;
    // Nobody carries the changes still posted: nobody waits for them.
    RemoteStatus::instance().markAllRemoteChangesTakenOver();
}

bool storedItem(nv::NV_ITEM item, int value)
{
    return RemoteSettings::active().setValue(item, value, true);
}

// Returns bits 12 and 13 in place, not shifted down: a stored 0x2005 gives 0x2000.
int lineEndBits(nv::NV_ITEM item)
{
    return RemoteSettings::active().value(item) & 0x3000;
}

// Replaces bits 12 and 13 and keeps the others: 0x1005 with value 0x2000 becomes 0x2005. The value
// must already sit in those two bits, since it is not masked here.
bool storeLineEnd(nv::NV_ITEM item, unsigned int value)
{
    return storedItem(item, (RemoteSettings::active().value(item) & ~0x3000) | static_cast<int>(value));
}

} // namespace

void HubListener::remoteChangesReported(unsigned count)
{
    RemoteStatus::instance().markRemoteChangesTakenOver(count);
}

// Runs on the thread that carries the clear out. The listener's answer overwrites the flag either
// way; without a listener the flag keeps its value.
void REMdeviceClearCarriedOut()
{
    if (HubListener* listener = s_listener)
        REMsetParserDclHasRan(listener->measurementAborted());
}

bool REMmeasurementPending()
{
    HubListener* listener = s_listener;
    return listener != nullptr && listener->measurementPending();
}

void REMclearErrorFlags()
{
    previous_unterm = false;
}

bool REMparserDclHasRan()
{
    return s_parser_dcl_has_run;
}

void REMsetParserDclHasRan(bool ran)
{
    s_parser_dcl_has_run = ran;
}

void REMResetParserDclState()
{
    s_parser_dcl_has_run = false;
}

void REMpostPortChange(unsigned int change, unsigned int code)
{
    {
        // Queued before the bit is posted; the other way round, the hub could find the line empty
        // and leave the change unserved. The block frees the lock before posting.
        std::lock_guard<std::mutex> lock(s_portChangesMutex);
        s_portChanges.push_back({change, code});
    }
    post(REM_EVENT_WORD, change);
}

void REMpostMessageExchange()
{
    post(REM_EVENT_WORD, REM_EVENT_MSGX);
}

void REMinitTask(HubListener* listener)
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    // Replaced even when the thread already runs; in that case nothing else is touched.
    s_listener = listener;
    if (s_thread.joinable())
        return;
    s_parser_dcl_has_run = false;
    s_remotePortChanged = false;
    s_remoteCommand = false;
    // Must be cleared before the thread starts, or a true left by an earlier stop would end its
    // loop at once.
    s_stop = false;
    s_thread = std::thread(hubEntry);
    pthread_setname_np(s_thread.native_handle(), "REMentry");
}

// Must not be called on the hub thread, for instance from a listener callback, as the thread would
// then join itself. A second call returns at once.
void REMstopTask()
{
    std::lock_guard<std::mutex> lock(s_threadMutex);
    if (!s_thread.joinable())
        return;
    // Set before the hub is woken, so that it sees the stop when it tests the loop condition.
    s_stop = true;
    REMgroup.signal();
    post(REM_EVENT_WORD, REM_EVENT_MSGX);
    s_thread.join();
    // Only after the join, since a hub still running could start the Ethernet task again. The
    // listener is dropped last, when the hub can no longer call it.
    ENETstopTask();
    s_listener = nullptr;
}

bool REMready()
{
    return s_isThreadReady;
}

void REMreset()
{
    Uinit_msgx();
    Iinit();
    Iclear_obuf();
    RemoteStatus::instance().setRemote(false);
    RemoteStatus::instance().setLockout(false);
}

void REMpoweron()
{
    RemoteStatus& status = RemoteStatus::instance();
    status.clear();
    // With PSC enabled the masks start cleared; otherwise both come back from the settings, cut to
    // their low byte.
    if (status.isPscEnabled()) {
        status.clearMasks();
    } else {
        status.setEse(static_cast<unsigned char>(RemoteSettings::active().value(nv::REM_ESE) & 0xFF));
        status.setSre(static_cast<unsigned char>(RemoteSettings::active().value(nv::REM_SRE) & 0xFF));
    }
    Iclear_obuf();
    status.setStatusBit(STB_EVENT_SUMMARY, false);
    // Only posts. As hubEntry calls this before its loop, the port's task starts after the
    // power-on sequence is complete.
    REMSignalNewRemPort(RemoteSettings::active().value(nv::REM_PORT));
    status.setEventBit(EVENT_POWER_ON, true);
    status.releaseStartupErrors();
}

void REMsetPortTaskStarter(ENUM_REMPORT port, REMportTaskStarter start)
{
    // Ethernet and unknown ports are ignored, which also keeps the index within the table.
    if (port == REMPORT_GPIB || port == REMPORT_USBTMC)
        s_portTaskStarters[port] = start;
}

void REMsetGpibAddressSetter(REMgpibAddressSetter set)
{
    s_gpibAddressSetter = set;
}

void REMSignalNewRemPort(int port)
{
    switch (port) {
    case REMPORT_ETHERNET: post(REM_PORT_EVENT, PORT_BIT_ETHERNET); break;
    case REMPORT_USBTMC: post(REM_PORT_EVENT, PORT_BIT_USBTMC); break;
    case REMPORT_GPIB: post(REM_PORT_EVENT, PORT_BIT_GPIB); break;
    default: break;
    }
}

int REMgetInfo(REM_GS selector)
{
    RemoteStatus& status = RemoteStatus::instance();
    switch (selector) {
    case REM_GS_ENET_EOL: return lineEndBits(nv::ENET_CONTROL);
    case REM_GS_ENET_VERBOSE: return status.isVerboseModeActive(REMPORT_ETHERNET) ? 1 : 0;
    case REM_GS_GPIB_ADDRESS: return RemoteSettings::active().value(nv::REM_ADDR);
    case REM_GS_PORT: return status.remotePort();
    // Tells only whether an address text is stored, 1 or 0, not the address.
    case REM_GS_IPADDR: return RemoteSettings::active().text(nv::IPADDR).empty() ? 0 : 1;
    case REM_GS_LANGUAGE: return status.emulationLanguage();
    case REM_GS_GPIB_EOL: return lineEndBits(nv::PORT_CONTROL);
    // Selectors with nothing to read, such as REM_GS_SAVE, give -1.
    default: return -1;
    }
}

int REMsetInfo(REM_GS selector, unsigned int value)
{
    RemoteStatus& status = RemoteStatus::instance();
    const bool gpibActive = status.remotePort() == REMPORT_GPIB;
    switch (selector) {
    case REM_GS_ENET_EOL: {
        const bool stored = storeLineEnd(nv::ENET_CONTROL, value);
        // Read back from the settings, so the Ethernet side gets the value in force even when the
        // store failed.
        ENETsetControl(static_cast<unsigned short>(RemoteSettings::active().value(nv::ENET_CONTROL)));
        return stored ? 1 : UERR_SAVE_FAILED;
    }
    case REM_GS_ENET_VERBOSE:
        return status.setVerboseMode(REMPORT_ETHERNET, value != 0) ? 1 : 0;
    case REM_GS_GPIB_ADDRESS:
    case REM_GS_LANGUAGE: {
        // Checked before storing: 1 and 30 are taken, 0 and 31 refused with the stored address
        // unchanged.
        if (selector == REM_GS_GPIB_ADDRESS && (value < 1 || value > 30))
            return 0;
        if (selector == REM_GS_LANGUAGE && value > REMLANG_3458)
            return 0;
        const nv::NV_ITEM item = selector == REM_GS_GPIB_ADDRESS ? nv::REM_ADDR : nv::REM_LANG;
        if (!storedItem(item, static_cast<int>(value)))
            return UERR_SAVE_FAILED;
        // A language change asks for the address refresh as well. With another port active the
        // value is only stored.
        if (gpibActive)
            post(REM_EVENT_WORD, REM_EVENT_GPIB_ADDRESS_REFRESH);
        return 1;
    }
    case REM_GS_PORT:
        if (value == static_cast<unsigned int>(status.remotePort()))
            return 0;
        // Set before the post, so the hub finds it when startPortTask reaches
        // REMisRLCSignalNeeded.
        s_remotePortChanged = true;
        REMSignalNewRemPort(static_cast<int>(value));
        return 1;
    case REM_GS_SAVE:
        RemoteSettings::active().save();
        return 0;
    case REM_GS_GPIB_EOL:
        storeLineEnd(nv::PORT_CONTROL, value);
        return 0;
    default:
        return 0;
    }
}

void REMisRLCSignalNeeded()
{
    // Both flags are used up by one post, so a port change made by a remote command is reported
    // once; with only one set, it stays set and waits for the other.
    if (s_remotePortChanged && s_remoteCommand) {
        s_remotePortChanged = false;
        s_remoteCommand = false;
        post(REM_EVENT_WORD, REM_EVENT_REMOTE_CHANGED);
    }
}

void REMsetRemoteCommand()
{
    s_remoteCommand = true;
}
