/*
 * Implements a USBTMC/USB488 device on FunctionFS endpoint files and passes what the host sends to
 * one event handler. Enabling loads the gadget, writes descriptors and strings to ep0 and starts a
 * control thread; the ENABLE event then opens the endpoints and starts a bulk-out and an interrupt
 * thread. The bulk-out thread turns transfers into handler calls, and the instrument answers
 * through usbtmc488_message, where an answer waits until the host has asked for data. The threads
 * meet through a table of semaphores, used both as locks and as signals, and through atomic state
 * variables.
 */
#include "usbtmc488.h"

#include "FunctionFsFiles.h"
#include "GadgetControl.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <pthread.h>
#include <semaphore.h>
#include <csignal>
#include <string>
#include <sys/syscall.h>
#include <sys/time.h>
#include <unistd.h>
#include <vector>

namespace {

// Debug output bits.
enum : unsigned int {
    // Tested against verbosity in usbtmcDbgPrint, so bits can be combined: 0x6 shows both bulk
    // endpoints. usbtmc488_show_verbosity_bits repeats these values as text and has to change with
    // them.
    DBG_API = 0x1, DBG_BULKIN = 0x2, DBG_BULKOUT = 0x4, DBG_CONTROL = 0x8, DBG_INTRPT = 0x10,
    DBG_EVENTS = 0x20, DBG_SYNCH = 0x40, DBG_SYSTEM = 0x80, DBG_THREADS = 0x100,
};

// The order must match lockInfo, which is indexed by these values. Some entries guard data and are
// released by the thread that took them. Others carry a signal from one thread to another, such as
// REQUEST_LOCK, which FREE_REQUEST_MSG posts once the request buffer may be filled again.
enum LockIndex {
    BULKIN_LOCK, BULKOUT_LOCK, DEVICE_CLEAR_LOCK, INTRPT_DONE_EVENT, INTRPT_EVENT, INTRPT_LOCK,
    REQUEST_LOCK, RESPONSE_LOCK, STATUS_BYTE_LOCK, STRINGTAB_LOCK, TALKADDR_OR_TERMINATE,
    USER_SERVICE_LOCK, LOCK_COUNT
};

// A semaphore may be posted by a thread that did not wait on it, which a mutex does not allow; the
// signals between the threads depend on that. The name is for error messages.
struct LockInfo
{
    const char* name;
    sem_t semaphore;
};

LockInfo lockInfo[LOCK_COUNT] = {
    {"BULKIN_LOCK", {}}, {"BULKOUT_LOCK", {}}, {"DEVICE_CLEAR_LOCK", {}},
    {"INTRPT_DONE_EVENT", {}}, {"INTRPT_EVENT", {}}, {"INTRPT_LOCK", {}}, {"REQUEST_LOCK", {}},
    {"RESPONSE_LOCK", {}}, {"STATUS_BYTE_LOCK", {}}, {"STRINGTAB_LOCK", {}},
    {"TALKADDR_OR_TERMINATE", {}}, {"USER_SERVICE_LOCK", {}},
};

// Indexed by status code 0 to 4, the range that usbtmc488_status_to_string checks; a further code
// needs an entry here and a wider check there.
const char* const statusStrings[] = {
    "USBTMC488_SUCCESS", "USBTMC488_FAILED", "USBTMC488_INTERFACE_ALREADY_ENABLED",
    "USBTMC488_INTERFACE_NOT_ENABLED", "USBTMC488_NO_DATA_REQUESTED",
};

const char* const msgTypeStrings[] = {
    "USBTMC488_MSG_DEVICE_CLEAR", "USBTMC488_MSG_DATA_WITHOUT_EOM", "USBTMC488_MSG_DATA_WITH_EOM",
    "USBTMC488_MSG_DATA_REQUESTED", "USBTMC488_MSG_DEVICE_TRIGGER",
    "USBTMC488_MSG_UPDATE_STATUS_BYTE", "USBTMC488_MSG_REQUEST_SERVICE",
    "USBTMC488_MSG_REN_ENABLE", "USBTMC488_MSG_REN_DISABLE", "USBTMC488_MSG_GOTO_LOCAL",
    "USBTMC488_MSG_CANCEL_IO", "USBTMC488_MSG_DEVICE_CLEAR_DONE", "USBTMC488_MSG_FREE_REQUEST_MSG",
    "USBTMC488_MSG_GOTO_LOCAL_LOCKOUT", "USBTMC488_MSG_UPDATE_LOCAL_STATUS_BYTE",
};

// USBTMC bulk message ids.
enum : unsigned char {
    // REQUEST_DEV_DEP_MSG_IN and DEV_DEP_MSG_IN share the value 2. The direction tells them apart:
    // the request arrives on bulk-out, the answer leaves on bulk-in.
    DEV_DEP_MSG_OUT = 1, REQUEST_DEV_DEP_MSG_IN = 2, DEV_DEP_MSG_IN = 2, VENDOR_SPECIFIC_OUT = 126,
    REQUEST_VENDOR_SPECIFIC_IN = 127, TRIGGER = 128,
};

enum : unsigned int {
    // BUFFER_SIZE leaves room for the header in front of a full payload: 12 + 16384 = 16396 of
    // 16400 bytes. receiveMessage needs this, as it reads up to MAX_TRANSFER bytes behind the
    // header.
    HEADER_SIZE = 12, MAX_TRANSFER = 16384, BUFFER_SIZE = MAX_TRANSFER + 16, EP0_READ_SIZE = 60,
    // The event handler runs the message exchange on these threads.
    THREAD_STACK_SIZE = 256 * 1024, INTRPT_WAIT_MS = 50, CLEAR_WAIT_MS = 1000, ABORT_WAIT_MS = 100,
};

// Used for both bulk directions. The abort requests in handle_tmc_control look for BUSY to decide
// whether there is a transfer to abort, and HALTED keeps the normal end of a transfer from setting
// IDLE.
enum : unsigned char { STATE_IDLE = 1, STATE_BUSY = 2, STATE_HALTED = 3 };
// A request from the host sets REQUESTED, sendResponse sets SENDING, and the host's next request
// for the same answer sets REQUESTED again. TERMINATED makes a waiting sendResponse give up.
enum : int { RESPONSE_NONE = 0, RESPONSE_REQUESTED = 1, RESPONSE_SENDING = 2, RESPONSE_TERMINATED = 3 };
enum : unsigned char {
    STATUS_SUCCESS = 0x01, STATUS_PENDING = 0x02, STATUS_FAILED = 0x80, STATUS_NOT_IN_PROGRESS = 0x81
};
// Descriptors are tested with < 0 and >= 0, so what counts is that this value is negative.
constexpr int CLOSED_FD = -19;

const char* const EP0_NAME = "/dev/gadget/ep0";
// FunctionFS numbers the endpoint files in descriptor order: bulk-in 1, bulk-out 2, interrupt-in
// 3. handleStandard uses the same numbers when the host clears a halt.
const char* const EP_IN_NAME = "/dev/gadget/ep1";
const char* const EP_OUT_NAME = "/dev/gadget/ep2";
const char* const EP_INTR_NAME = "/dev/gadget/ep3";

// The descriptor block: FunctionFS v2 header, then the full- and high-speed
// interface with bulk-in, bulk-out and interrupt-in endpoints.
const unsigned char usb_descriptors[84] = {
    0x03, 0, 0, 0, 84, 0, 0, 0, 0x07, 0, 0, 0, 4, 0, 0, 0, 4, 0, 0, 0, 0, 0, 0, 0,
    0x09, 0x04, 0x00, 0x00, 0x03, 0xFE, 0x03, 0x01, 0x05,
    0x07, 0x05, 0x81, 0x02, 0x40, 0x00, 0x00,
    0x07, 0x05, 0x02, 0x02, 0x40, 0x00, 0x00,
    0x07, 0x05, 0x83, 0x03, 0x02, 0x00, 0x02,
    0x09, 0x04, 0x00, 0x00, 0x03, 0xFE, 0x03, 0x01, 0x05,
    0x07, 0x05, 0x81, 0x02, 0x00, 0x02, 0x00,
    0x07, 0x05, 0x02, 0x02, 0x00, 0x02, 0x00,
    0x07, 0x05, 0x83, 0x03, 0x02, 0x00, 0x02,
};

const unsigned char usbtmc_get_cap_resp[24] = {
    0x01, 0x00, 0x00, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0x00, 0x01, 0x07, 0x0F, 0, 0, 0, 0, 0, 0, 0, 0,
};

bool driver_initialized = false;
// Set when a semaphore could not be created; initializeSemaphores then refuses later calls instead
// of trying again.
bool driver_init_failed = false;
// Written under USER_SERVICE_LOCK, read without it: the I/O threads ask
// while disabling holds that lock and waits for them to end.
std::atomic<bool> usbtmc_interface_enabled{false};
// Set by start_io before it creates the I/O threads and cleared by stop_io. Both threads leave
// their loops when they find it false.
std::atomic<bool> device_connected{false};
USBTMC488_DEVICE_INFO current_device_info;
std::atomic<USBTMC488_EVENT_HANDLER> usbtmc_event_handler{nullptr};
// ep0 is open from initDevice to releaseResources. The other three are opened together by start_io
// and closed at the end of stop_io.
int ep0_fd = CLOSED_FD, bulkin_fd = CLOSED_FD, bulkout_fd = CLOSED_FD, intr_fd = CLOSED_FD;
pthread_t ep0_tid, bulkout_tid, intr_tid;
// True from a successful startThread until the join, so that threads which were not created are
// not joined.
bool ep0_running = false, bulkout_running = false, intr_running = false;
// MaxTransferSize doubles as a switch: at 0 the bulk-out thread ends and sendResponse returns
// INTERFACE_NOT_ENABLED. MaxPacketSize is the length of the first read of a bulk-out transfer.
std::atomic<unsigned int> MaxTransferSize{0}, MaxPacketSize{0};
unsigned int full_speed_packet_size = 64, high_speed_packet_size = 512;
std::atomic<int> current_speed{0};
// Holds the header and the first payload bytes of an answer, so that both leave in one write.
unsigned char* pResponseMsg = nullptr;
// Belongs to the bulk-out thread while it reads, then to the instrument from the handler call
// until FREE_REQUEST_MSG. REQUEST_LOCK marks the change of owner.
unsigned char* pRequestBuffer = nullptr;
// Header of the latest data request, written under RESPONSE_LOCK. sendResponse builds its own
// header from it, and a bulk-in abort compares byte 1 with the tag the host names.
unsigned char last_req_dev_dep_msgin_msg[HEADER_SIZE];
unsigned char last_bulkout_hdr[HEADER_SIZE];
// bulkin_inprogress is 0 with no answer under way, 1 while sendResponse works on one, and 2 after
// haltBulkIn, when receiveRequest drops further requests.
std::atomic<int> bulkout_state{STATE_IDLE}, bulkin_state{STATE_IDLE}, bulkin_inprogress{0};
// The host aborted the bulk-out transfer being read: its rest never comes.
std::atomic<bool> bulkout_abort{false};
std::atomic<int> responseState{RESPONSE_NONE};
// Lets one sendResponse run at a time; a second caller gets NO_DATA_REQUESTED at once.
std::atomic<bool> sending{false};
unsigned char usbtmc_status_byte = 0;
// The two bytes the interrupt thread writes. They are filled under INTRPT_LOCK, which is kept
// until the write is done or has timed out, so that a second notification does not replace them
// first.
unsigned char usbtmc_interrupt_in_resp[2];
std::vector<unsigned char> usb_strings;
std::atomic<unsigned int> verbosity{0};
// Multiplies the pauses of usbtmc488_usleep, and 0 removes them. The timeouts of timed_wait do not
// depend on it.
std::atomic<unsigned int> settle_scale{1};
USBTMC488_THREAD_INFO usbtmcThreadArray[3] = {
    {0, "usbtmc EPO thread"}, {0, "usbtmc bulkout thread"}, {0, "usbtmc intrpt thread"}};
// Starting and stopping the I/O come from the control thread and disable.
std::recursive_mutex io_mutex;

functionfs::FunctionFsFiles& files()
{
    return functionfs::FunctionFsFiles::active();
}

void usbtmcDbgPrint(unsigned int bits, const char* format, ...) __attribute__((format(printf, 2, 3)));

void usbtmcDbgPrint(unsigned int bits, const char* format, ...)
{
    if (!(verbosity & bits))
        return;
    // Longer text is cut to 511 characters by vsnprintf.
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    usbtmc488_tsprintf("usbtmc488: %s", text);
}

void lock(LockIndex index)
{
    // A signal, such as the one abortBulkOutTransfer sends, can interrupt sem_wait, hence the
    // retry on EINTR. After another error the function returns without having taken the semaphore.
    while (sem_wait(&lockInfo[index].semaphore) != 0) {
        if (errno != EINTR) {
            usbtmc488_tsprintf("usbtmc488: %s: error locking %s semaphore\n  error: %d (%s)\n", __func__,
                               lockInfo[index].name, errno, strerror(errno));
            return;
        }
    }
}

// Leaves the semaphore at exactly 1: a lock released or an event signalled.
void unlock(LockIndex index)
{
    // Takes away a unit that is still there before posting, so that releasing twice leaves 1 and
    // not 2. sem_trywait sets errno to EAGAIN when the count is 0, so a caller that needs an
    // earlier errno must save it first.
    sem_trywait(&lockInfo[index].semaphore);
    if (sem_post(&lockInfo[index].semaphore) != 0)
        usbtmc488_tsprintf("usbtmc488: %s: error unlocking %s semaphore\n  error: %d (%s)\n", __func__,
                           lockInfo[index].name, errno, strerror(errno));
}

void unsignal(LockIndex index)
{
    // EAGAIN means the count was already 0, which is the wanted result: the next wait blocks until
    // a fresh signal.
    if (sem_trywait(&lockInfo[index].semaphore) != 0 && errno != EAGAIN)
        usbtmc488_tsprintf("usbtmc488: %s: sem_trywait error for  %s semaphore\n  error: %d (%s)\n",
                           __func__, lockInfo[index].name, errno, strerror(errno));
}

// 0 when taken, else an errno value (ETIMEDOUT).
int timed_wait(LockIndex index, unsigned int ms)
{
    timespec deadline;
    // sem_timedwait takes an absolute CLOCK_REALTIME time. The deadline is computed once, so
    // retries after EINTR do not lengthen the wait.
    if (clock_gettime(CLOCK_REALTIME, &deadline) != 0) {
        usbtmc488_tsprintf("%s: Error returned from clock_gettime: %s\n", __func__, strerror(errno));
        return EINVAL;
    }
    deadline.tv_sec += ms / 1000;
    deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
    // tv_nsec must stay below one billion: 980,000,000 ns plus 50 ms gives 1,030,000,000, which
    // becomes one more second and 30,000,000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        ++deadline.tv_sec;
        deadline.tv_nsec -= 1000000000L;
    }
    while (sem_timedwait(&lockInfo[index].semaphore, &deadline) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

void closeFd(int& fd)
{
    if (fd < 0) {
        usbtmcDbgPrint(DBG_SYSTEM, "%s: invalid file descriptor (%d)\n", __func__, fd);
        return;
    }
    if (files().close(fd) != 0)
        usbtmc488_tsprintf("%s: error closing %d: errno=%d (%s)\n", __func__, fd, errno, strerror(errno));
    // Marked closed after a failed close too, so the old number is not used again and a second
    // call just logs and returns.
    fd = CLOSED_FD;
}

void recordThread(int index)
{
    // The kernel's thread id, not the pthread handle. Index 0 is the control thread, 1 bulk-out
    // and 2 interrupt, matching the names in usbtmcThreadArray.
    usbtmcThreadArray[index].threadId = static_cast<long>(syscall(SYS_gettid));
}

// On false there is no thread to join, so callers keep the result in a running flag. On success
// the thread may already be at work before it gets its name.
bool startThread(pthread_t& thread, void* (*body)(void*), const char* name)
{
    pthread_attr_t attributes;
    int status = pthread_attr_init(&attributes);
    if (status != 0) {
        usbtmc488_tsprintf("%s: pthread_attr_init failed: status=%d (%s)\n", __func__, status, strerror(status));
        return false;
    }
    status = pthread_attr_setstacksize(&attributes, THREAD_STACK_SIZE);
    if (status != 0) {
        usbtmc488_tsprintf("%s: pthread_attr_setstacksize failed: status=%d (%s)\n", __func__, status,
                           strerror(status));
        pthread_attr_destroy(&attributes);
        return false;
    }
    status = pthread_create(&thread, &attributes, body, nullptr);
    pthread_attr_destroy(&attributes);
    if (status != 0) {
        usbtmc488_tsprintf("%s: error creating %s thread: localErrno=%d (%s)\n", __func__, name, status,
                           strerror(status));
        return false;
    }
    // Linux takes at most 15 characters here and rejects a longer name.
    pthread_setname_np(thread, name);
    return true;
}

// Runs the handler on the calling thread, which can be the control or the bulk-out thread. The
// message is a local object, so its pointer is valid until the handler returns.
void callHandler(std::uint32_t type, std::uint8_t value = 0, USBTMC488_DATA* data = nullptr)
{
    // Reads the pointer once, because disabling can clear it between the test and the call.
    const USBTMC488_EVENT_HANDLER handler = usbtmc_event_handler;
    if (!handler)
        return;
    const USBTMC488_MESSAGE message{type, value, data};
    handler(&message);
}

// Writes all of size bytes: EINTR retried, EAGAIN up to 10 times.
ssize_t writeEndpoint(int fd, const unsigned char* bytes, size_t size)
{
    // EAGAIN is retried without a pause and the eleventh one is returned as an error. A short
    // count is returned as it is, so callers compare the result with size.
    int again = 0;
    for (;;) {
        const ssize_t written = files().write(fd, bytes, size);
        if (written >= 0 || (errno != EINTR && !(errno == EAGAIN && ++again <= 10)))
            return written;
    }
}

// Goes back to reading after EINTR, so an abort signal does not end the wait for the next header;
// readPayload differs in this.
ssize_t readEndpoint(int fd, unsigned char* bytes, size_t size)
{
    int again = 0;
    for (;;) {
        const ssize_t got = files().read(fd, bytes, size);
        if (got >= 0 || (errno != EINTR && !(errno == EAGAIN && ++again <= 10)))
            return got;
    }
}

// Interrupts a read of the bulk-out thread; it does nothing else.
constexpr int ABORT_SIGNAL_OFFSET = 2;

// Has to be installed although it is empty: the default action of a real-time signal ends the
// process, and an ignored signal would not interrupt the read.
void onAbortSignal(int) {}

// A function because SIGRTMIN is a run-time value in the C library, not a constant.
int abortSignal()
{
    return SIGRTMIN + ABORT_SIGNAL_OFFSET;
}

// Reads the rest of a transfer; false when the host aborted it meanwhile
// (read: -1 then).
bool readPayload(unsigned char* bytes, size_t size, ssize_t& read)
{
    int again = 0;
    for (;;) {
        // Tested before each read, which catches an abort set beforehand as well as one whose
        // signal has just ended a read with EINTR.
        if (bulkout_abort) {
            read = -1;
            return false;
        }
        read = files().read(bulkout_fd, bytes, size);
        // True means that no abort came, not that the read succeeded: the caller has to compare
        // read with the size it asked for.
        if (read >= 0 || (errno != EINTR && !(errno == EAGAIN && ++again <= 10)))
            return true;
    }
}

std::uint32_t transferSize(const unsigned char* header)
{
    // Lowest byte first: 0x00 0x02 0x00 0x00 gives 512. The top byte is made unsigned 32-bit
    // before the shift, as 0x80 or more shifted by 24 does not fit a signed int.
    return header[4] | header[5] << 8 | header[6] << 16 | static_cast<std::uint32_t>(header[7]) << 24;
}

void putLe32(unsigned char* at, std::uint32_t value)
{
    // The reverse of transferSize: 512 is stored as 0x00 0x02 0x00 0x00.
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<unsigned char>(value >> (8 * i));
}

// ---- bulk and interrupt I/O ------------------------------------------------

void* usbtmc_intrpt_thread(void*)
{
    recordThread(2);
    while (device_connected) {
        // Sleeps until notifyInterrupt signals. stop_io signals as well, after clearing
        // device_connected, hence the second test right after the wait.
        lock(INTRPT_EVENT);
        if (!device_connected)
            break;
        ssize_t written;
        do
            written = files().write(intr_fd, usbtmc_interrupt_in_resp, 2);
        while (written < 0 && errno == EINTR);
        // ESHUTDOWN comes from an endpoint that has been shut down, as on a disconnect, and is not
        // logged.
        if (written < 0 && errno != ESHUTDOWN)
            usbtmc488_tsprintf("%s: Error writing interrupt_in packet\nlocalErrno=%d (%s)\n", __func__, errno,
                               strerror(errno));
        // Signalled after a failed write too, so that notifyInterrupt does not sit out its
        // timeout.
        unlock(INTRPT_DONE_EVENT);
    }
    // Both are left released when the thread ends, so that a caller waiting for one of them is not
    // stuck.
    unlock(INTRPT_LOCK);
    unlock(STATUS_BYTE_LOCK);
    return nullptr;
}

void haltBulkOut()
{
    // Releases the request buffer as well, since the piece that failed was not handed to the
    // instrument, which would otherwise free it. CLEAR_FEATURE for endpoint 2 sets the state back
    // to IDLE.
    usbtmcDbgPrint(DBG_BULKOUT, "%s: HALT BULKOUT\n", __func__);
    bulkout_state = STATE_HALTED;
    unlock(REQUEST_LOCK);
}

void haltBulkIn(const char* why, int value)
{
    // why is used as a format and must take a string and then an integer.
    usbtmc488_tsprintf(why, "usbtmc_request_thread", value);
    bulkin_inprogress = 2;
    bulkin_state = STATE_HALTED;
    unlock(REQUEST_LOCK);
}

// Hands a data message or a data request to the instrument.
void process_dev_dep_msg_in(unsigned char* header, unsigned char* payload, std::uint32_t length, bool eom)
{
    // The handler may use this struct during the call, and the payload bytes, which lie in
    // pRequestBuffer, until it frees the request.
    USBTMC488_DATA data{length, payload};
    std::uint32_t type;
    lock(RESPONSE_LOCK);
    if (header[0] == DEV_DEP_MSG_OUT) {
        // A new message voids a request that is still unanswered: a sendResponse that wakes and
        // finds NONE gives up.
        responseState = RESPONSE_NONE;
        type = eom ? USBTMC488_MSG_DATA_WITH_EOM : USBTMC488_MSG_DATA_WITHOUT_EOM;
    } else {
        std::memcpy(last_req_dev_dep_msgin_msg, header, HEADER_SIZE);
        responseState = RESPONSE_REQUESTED;
        // Wakes a sendResponse that waits for the host to ask. The header and the state are in
        // place by then.
        unlock(TALKADDR_OR_TERMINATE);
        type = USBTMC488_MSG_DATA_REQUESTED;
        // For a request the length is what the host will accept, not the size of a payload, and
        // there is no buffer.
        data = {transferSize(header), nullptr};
    }
    // Released before the handler runs. The handler may call usbtmc488_message, whose send and
    // cancel paths take this semaphore, and a second take by the same thread would block.
    unlock(RESPONSE_LOCK);
    callHandler(type, 0, &data);
}

// The host aborted the transfer being read: what came of it is dropped and
// the next packet starts a new transfer.
void endAbortedTransfer()
{
    usbtmcDbgPrint(DBG_BULKOUT, "%s: bulk-out transfer aborted\n", __func__);
    // Clearing the flag tells abortBulkOutTransfer that the thread has stopped reading.
    bulkout_abort = false;
    unlock(REQUEST_LOCK);
}

// Reads and drops the pad bytes that did not come with the payload.
bool dropPad(unsigned int pad)
{
    // The callers pass 1 to 3, so 4 bytes are enough. When the result is false the request buffer
    // has already been released, and the caller just returns.
    unsigned char bytes[4];
    ssize_t got = 0;
    if (!readPayload(bytes, pad, got)) {
        endAbortedTransfer();
        return false;
    }
    if (got == static_cast<ssize_t>(pad))
        return true;
    usbtmc488_tsprintf("usbtmc488: %s: read error reading %d pad bytes - localErrno=%d (%s)\nreadStatus=%d\n",
                       __func__, pad, errno, strerror(errno), static_cast<int>(got));
    haltBulkOut();
    return false;
}

void deviceClear();

// A DEV_DEP_MSG_OUT whose first read gave got bytes (header included).
void receiveMessage(ssize_t got)
{
    unsigned char* header = pRequestBuffer;
    std::memcpy(last_bulkout_hdr, header, HEADER_SIZE);
    // An abort that came once the transfer before was read in full found no
    // read to end; the host sends this one only after it, so it is not this
    // transfer's.
    bulkout_abort = false;
    const std::uint32_t size = transferSize(header);
    const bool eom = header[8] & 1;
    // Transfers are padded to a multiple of 4: a size of 5 gives a pad of 3, a size of 8 gives 0.
    const unsigned int pad = (4 - size % 4) % 4;
    // The payload that came with the header; a first packet of 512 bytes holds 500.
    const std::uint32_t first = static_cast<std::uint32_t>(got) - HEADER_SIZE;
    if (first >= size) {
        // The payload is complete but its pad may not be: with size 5 and 17 bytes read, first is
        // 5 of 8, so 3 more bytes are read and dropped. Left unread, they would be taken for the
        // next header.
        if (first < size + pad && !dropPad(size + pad - first))
            return;
        process_dev_dep_msg_in(header, header + HEADER_SIZE, size, eom);
        return;
    }
    // Each piece handed over keeps the buffer until the instrument frees it.
    bool handedOver = false;
    if (first > 0) {
        // Sent without EOM because more follows. A message of 1000 bytes goes out as 500 bytes
        // here and 500 from the loop, and the second piece carries the host's EOM flag.
        process_dev_dep_msg_in(header, header + HEADER_SIZE, first, false);
        handedOver = true;
    }
    std::uint32_t remaining = size - first;
    while (remaining > 0) {
        const std::uint32_t chunk = std::min<std::uint32_t>(remaining, MaxTransferSize);
        const bool last = chunk == remaining;
        // The pad is read along with the last chunk if both fit the limit. A chunk of 16383 with 3
        // pad bytes would need 16386, so there dropPad reads the pad separately.
        const unsigned int withPad = last && chunk + pad <= MaxTransferSize ? pad : 0;
        // Waits until the instrument has freed the previous piece, as the next read overwrites the
        // same buffer. If no piece has been handed over yet, the thread still holds the semaphore
        // from its own loop and taking it again would block.
        if (handedOver)
            lock(REQUEST_LOCK);
        handedOver = true;
        ssize_t read = 0;
        if (!readPayload(header + HEADER_SIZE, chunk + withPad, read)) {
            endAbortedTransfer();
            return;
        }
        // The sizes follow from the header, so a read that ends early counts as a failure just
        // like an error.
        if (read != static_cast<ssize_t>(chunk + withPad)) {
            usbtmc488_tsprintf("usbtmc488: %s: read error reading payload - localErrno=%d (%s)\n"
                               "bytesToRead=%d, readStatus=%d\n",
                               __func__, errno, strerror(errno), static_cast<int>(chunk + withPad),
                               static_cast<int>(read));
            haltBulkOut();
            // The host ended the transfer short of its size: the part the
            // instrument was given is no message, nor the start of the next.
            if (remaining < size)
                deviceClear();
            return;
        }
        // The pad is read before the chunk is handed over, so a failure here keeps the last piece
        // from the instrument.
        if (last && pad > 0 && withPad == 0 && !dropPad(pad))
            return;
        remaining -= chunk;
        process_dev_dep_msg_in(header, header + HEADER_SIZE, chunk, last && eom);
    }
}

void receiveRequest()
{
    const int inProgress = bulkin_inprogress;
    const int state = responseState;
    // The host may ask when nothing is in progress, or for the next part of an answer already
    // begun. Both reach the instrument as DATA_REQUESTED and wake sendResponse.
    if (inProgress == 0 || (inProgress == 1 && (state == RESPONSE_NONE || state == RESPONSE_SENDING))) {
        process_dev_dep_msg_in(pRequestBuffer, nullptr, 0, false);
    } else if (inProgress == 1 && state == RESPONSE_TERMINATED) {
        // The answer under way was cancelled. This request is dropped, and the next one starts
        // from a clean state.
        bulkin_inprogress = 0;
        bulkin_state = STATE_IDLE;
        unlock(REQUEST_LOCK);
    } else if (inProgress == 1) {
        // Here the state is REQUESTED: the host asks again although sendResponse has not yet taken
        // up its previous request.
        haltBulkIn("%s: HALT BULKIN; responseState = %d\n", state);
    } else if (inProgress == 2) {
        // The request is dropped, but its buffer must be released or the bulk-out thread would
        // wait for it without end.
        unlock(REQUEST_LOCK);
    } else {
        haltBulkIn("%s: Unexpected bulkin_inprogress = %d\n", inProgress);
    }
}

void* usbtmc_request_thread(void*)
{
    recordThread(1);
    if (bulkout_fd < 0) {
        usbtmc488_tsprintf("%s: endpoint %s open failed\n", __func__, EP_OUT_NAME);
        return nullptr;
    }
    for (;;) {
        // Waits until the buffer is free. The instrument frees it after a message, a data request
        // or a trigger; the driver does so itself where nothing was handed over.
        lock(REQUEST_LOCK);
        lock(BULKOUT_LOCK);
        // Reads one packet at most, which includes the header; receiveMessage fetches the rest of
        // a longer transfer.
        const ssize_t got = readEndpoint(bulkout_fd, pRequestBuffer, MaxPacketSize);
        // Saved because unlock calls sem_trywait, which can overwrite errno.
        const int readErrno = errno;
        unlock(BULKOUT_LOCK);
        // Tested before the result, because stop_io clears device_connected and then wakes this
        // read; what the read returned no longer matters.
        if (MaxTransferSize == 0 || !device_connected) {
            usbtmcDbgPrint(DBG_BULKOUT, "%s: request_thread terminated: readStatus=%d\n", __func__,
                           static_cast<int>(got));
            break;
        }
        bulkout_state = STATE_BUSY;
        if (got < 0 && readErrno == ESHUTDOWN) {
            usbtmcDbgPrint(DBG_BULKOUT, "%s: got ESHUTDOWN reading bulkout_fd\n", __func__);
            unlock(REQUEST_LOCK);
            continue;
        }
        // A zero-length packet carries no header: there is nothing to do.
        if (got == 0) {
            bulkout_state = STATE_IDLE;
            unlock(REQUEST_LOCK);
            continue;
        }
        if (got < 0) {
            usbtmc488_tsprintf("usbtmc488: %s: abnormal termination - localErrno=%d (%s)\n", __func__, readErrno,
                               strerror(readErrno));
            break;
        }
        // Fewer than 12 bytes make no complete header, so the size of what follows is unknown and
        // the transfer is given up.
        if (got < static_cast<ssize_t>(HEADER_SIZE)) {
            usbtmc488_tsprintf("usbtmc488: %s: read error reading header - localErrno=%d (%s)\n"
                               "  MaxTransferSize=%d, readStatus=%d\n",
                               __func__, readErrno, strerror(readErrno), static_cast<int>(MaxTransferSize.load()),
                               static_cast<int>(got));
            haltBulkOut();
            continue;
        }
        switch (pRequestBuffer[0]) {
        case DEV_DEP_MSG_OUT:
            receiveMessage(got);
            break;
        case REQUEST_DEV_DEP_MSG_IN:
            receiveRequest();
            break;
        case TRIGGER:
            // The buffer is not released here: the instrument has to answer a trigger with
            // FREE_REQUEST_MSG, as it does for data, or the next pass blocks.
            std::memcpy(last_bulkout_hdr, pRequestBuffer, HEADER_SIZE);
            callHandler(USBTMC488_MSG_DEVICE_TRIGGER);
            break;
        case VENDOR_SPECIFIC_OUT:
            usbtmc488_tsprintf("usbtmc488: %s: Unsupported MsgID: USBTMC_VENDOR_SPECIFIC_OUT\n", __func__);
            haltBulkOut();
            break;
        case REQUEST_VENDOR_SPECIFIC_IN:
            usbtmc488_tsprintf("usbtmc488: %s: Unsupported MsgID: USBTMC_REQ_VENDOR_SPECIFIC_IN\n", __func__);
            haltBulkOut();
            break;
        default:
            usbtmc488_tsprintf("usbtmc488: %s: Unsupported MsgID = %d\n", __func__, pRequestBuffer[0]);
            haltBulkOut();
            break;
        }
        // A halt set in the switch above has to outlast this pass.
        if (bulkout_state != STATE_HALTED)
            bulkout_state = STATE_IDLE;
    }
    // However the loop ended, neither semaphore stays taken once the thread is gone.
    unlock(BULKOUT_LOCK);
    unlock(REQUEST_LOCK);
    return nullptr;
}

int start_io()
{
    std::lock_guard<std::recursive_mutex> guard(io_mutex);
    // unlock followed by lock brings the semaphore to 0 from either value without blocking, so a
    // later wait needs a new signal.
    unlock(DEVICE_CLEAR_LOCK);
    lock(DEVICE_CLEAR_LOCK);
    unsignal(INTRPT_EVENT);
    bulkout_state = STATE_IDLE;
    bulkin_state = STATE_IDLE;
    // The ENABLE event and SET_CONFIGURATION both lead here, so a second call succeeds without
    // opening the endpoints again.
    if (device_connected) {
        usbtmc488_tsprintf("usbtmc488: %s: IO already started\n", __func__);
        return 0;
    }
    if (!usbtmc_interface_enabled) {
        usbtmc488_tsprintf("usbtmc488: %s: interface not enabled\n", __func__);
        return -1;
    }
    struct Endpoint
    {
        // A reference to the global descriptor, so the loops below open and close the globals
        // themselves.
        int& fd;
        const char* name;
        const char* label;
        int flags;
    } endpoints[] = {{bulkin_fd, EP_IN_NAME, "bulkin", O_WRONLY}, {bulkout_fd, EP_OUT_NAME, "bulkout", O_RDONLY},
                     {intr_fd, EP_INTR_NAME, "intrpt", O_WRONLY}};
    for (Endpoint& endpoint : endpoints) {
        endpoint.fd = files().open(functionfs::rootedPath(endpoint.name), endpoint.flags);
        if (endpoint.fd < 0) {
            usbtmc488_tsprintf("usbtmc488: %s: can't open %s endpoint: localErrno=%d (%s)\n%s = '%s'\n", __func__,
                               endpoint.label, errno, strerror(errno), endpoint.label, endpoint.name);
            // One failure closes the endpoints opened before it, so that either all three are open
            // or none is.
            endpoint.fd = CLOSED_FD;
            for (Endpoint& opened : endpoints)
                if (opened.fd >= 0)
                    closeFd(opened.fd);
            return -1;
        }
    }
    // Set before the threads start; the interrupt thread would otherwise leave its loop at once.
    device_connected = true;
    bulkout_running = startThread(bulkout_tid, usbtmc_request_thread, "USBTMCblkout");
    intr_running = startThread(intr_tid, usbtmc_intrpt_thread, "USBTMCintr");
    return 0;
}

void stop_io()
{
    std::lock_guard<std::recursive_mutex> guard(io_mutex);
    unlock(DEVICE_CLEAR_LOCK);
    lock(DEVICE_CLEAR_LOCK);
    // Cleared before the threads are woken, since they test it after waking to decide whether to
    // end.
    const bool wasConnected = device_connected.exchange(false);
    unlock(INTRPT_EVENT);
    if (wasConnected)
        usbtmc488_usleep(100);
    lock(RESPONSE_LOCK);
    responseState = RESPONSE_NONE;
    bulkin_inprogress = 0;
    bulkin_state = STATE_IDLE;
    bulkout_state = STATE_IDLE;
    unlock(RESPONSE_LOCK);
    // A response waiting for the host's next request ends now.
    unlock(TALKADDR_OR_TERMINATE);
    // A thread blocked on its endpoint does not see device_connected change, and the joins below
    // need it to come out of that call.
    for (int fd : {bulkout_fd, bulkin_fd, intr_fd})
        if (fd >= 0)
            files().wake(fd);
    // A thread cannot join itself, and the handler, which also runs on the bulk-out thread, may be
    // what leads here.
    if (bulkout_running && !pthread_equal(pthread_self(), bulkout_tid))
        pthread_join(bulkout_tid, nullptr);
    if (intr_running)
        pthread_join(intr_tid, nullptr);
    bulkout_running = intr_running = false;
    // Closed after the joins, because the system can give a closed descriptor number to another
    // file.
    for (int* fd : {&bulkin_fd, &bulkout_fd, &intr_fd})
        if (*fd >= 0)
            closeFd(*fd);
    MaxTransferSize = 0;
    MaxPacketSize = 0;
}

// ---- responses -------------------------------------------------------------

// The response is idle once its last packet is in the host's hands: set
// before that write, so that a host acting on it never finds it in progress.
void finishResponse()
{
    bulkin_inprogress = 0;
    bulkin_state = STATE_IDLE;
}

int sendResponse(const USBTMC488_MESSAGE* message)
{
    if (sending.exchange(true))
        return USBTMC488_NO_DATA_REQUESTED;
    // Decides whether a write fills its last packet; 3 is the value that the ENABLE event stores.
    const unsigned int packetSize = current_speed == 3 ? high_speed_packet_size : full_speed_packet_size;
    const unsigned char* bytes = message->data ? message->data->buffer : nullptr;
    std::uint32_t remaining = message->data ? message->data->length : 0;
    int result = USBTMC488_SUCCESS;
    if (MaxTransferSize == 0) {
        sending = false;
        return USBTMC488_INTERFACE_NOT_ENABLED;
    }
    for (;;) {
        // Each pass serves one request of the host and waits here for it. Cancel, abort, clear and
        // stop_io post the same semaphore to end the wait, and the tests below tell the cases
        // apart.
        lock(TALKADDR_OR_TERMINATE);
        lock(RESPONSE_LOCK);
        if (!pResponseMsg || !device_connected) {
            usbtmc488_tsprintf("%s: disconnected\n", __func__);
            unlock(RESPONSE_LOCK);
            result = USBTMC488_NO_DATA_REQUESTED;
            break;
        }
        if (responseState != RESPONSE_REQUESTED && responseState != RESPONSE_SENDING) {
            responseState = RESPONSE_TERMINATED;
            unlock(RESPONSE_LOCK);
            result = USBTMC488_NO_DATA_REQUESTED;
            break;
        }
        responseState = RESPONSE_SENDING;
        bulkin_state = STATE_BUSY;
        bulkin_inprogress = 1;
        const std::uint32_t hostSize = transferSize(last_req_dev_dep_msgin_msg);
        // An answer longer than the host asked for is spread over several requests: with 1000
        // bytes and requests for 600, the first pass sends 600 without EOM and the second 400 with
        // it.
        const std::uint32_t size = std::min(remaining, hostSize);
        unsigned char* header = pResponseMsg;
        // Starting from the request header returns tag bytes 1 and 2 to the host unchanged.
        std::memcpy(header, last_req_dev_dep_msgin_msg, HEADER_SIZE);
        header[0] = DEV_DEP_MSG_IN;
        header[3] = 0;
        putLe32(header + 4, size);
        // EOM needs both conditions: this transfer takes all that is left, and the instrument
        // marked its message as complete.
        header[8] = hostSize >= remaining && message->type == USBTMC488_MSG_DATA_WITH_EOM ? 1 : 0;
        header[9] = header[10] = header[11] = 0;
        unlock(RESPONSE_LOCK);

        // Keeps the short packet that follows a bulk-in abort from landing between the writes of
        // this transfer.
        lock(BULKIN_LOCK);
        std::uint32_t sent = 0;
        size_t lastWrite = 0;
        bool failed = false;
        // lastWrite == 0 forces one pass even for a size of 0, as the header has to go out.
        while (!failed && (sent < size || lastWrite == 0)) {
            const unsigned char* out;
            size_t length;
            if (lastWrite == 0) {
                // The first write holds the header and up to 16372 bytes. A size of 20000 leaves
                // as 16384 bytes and then 3628 straight from the instrument's buffer.
                const std::uint32_t first = std::min<std::uint32_t>(size, MAX_TRANSFER - HEADER_SIZE);
                std::memcpy(header + HEADER_SIZE, bytes, first);
                out = header;
                length = HEADER_SIZE + first;
                sent = first;
            } else {
                length = std::min<std::uint32_t>(size - sent, MAX_TRANSFER);
                out = bytes + sent;
                sent += static_cast<std::uint32_t>(length);
            }
            // The host sees the end of a transfer by a packet that is not full. At high speed 500
            // payload bytes make a write of 512, a full packet, so another must follow; 400 make
            // 412, which ends the transfer by itself.
            const bool needsShortPacket = length % packetSize == 0;
            if (sent == size && size == remaining && !needsShortPacket)
                finishResponse();
            const ssize_t written = writeEndpoint(bulkin_fd, out, length);
            if (written != static_cast<ssize_t>(length)) {
                usbtmc488_tsprintf("%s: write error: wrote %d of %d bytes\n  localErrno=%d (%s)\n", __func__,
                                   static_cast<int>(written), static_cast<int>(length), errno, strerror(errno));
                failed = true;
            }
            lastWrite = length;
        }
        if (!failed && lastWrite % packetSize == 0) {
            // A transfer that fills its last packet is ended by a short one.
            const unsigned char shortPacket[HEADER_SIZE] = {DEV_DEP_MSG_IN};
            if (size == remaining)
                finishResponse();
            const ssize_t written = writeEndpoint(bulkin_fd, shortPacket, HEADER_SIZE);
            if (written != static_cast<ssize_t>(HEADER_SIZE)) {
                usbtmc488_tsprintf("%s: short packet write error: wrote %d of %d bytes\n  localErrno=%d (%s)\n",
                                   __func__, static_cast<int>(written), HEADER_SIZE, errno, strerror(errno));
                failed = true;
            }
        }
        unlock(BULKIN_LOCK);
        if (failed) {
            // Set after the writes, because finishResponse may have set IDLE just before the one
            // that failed.
            bulkin_state = STATE_HALTED;
            responseState = RESPONSE_NONE;
            result = USBTMC488_FAILED;
            break;
        }
        // What is left waits at the top of the loop for the host's next request.
        remaining -= size;
        bytes += size;
        if (remaining == 0)
            break;
    }
    lock(BULKIN_LOCK);
    // Covers the exits that did not pass finishResponse, such as a cancelled answer, while a halt
    // is kept.
    if (bulkin_state != STATE_HALTED)
        finishResponse();
    unlock(BULKIN_LOCK);
    sending = false;
    return result;
}

// ---- control endpoint ------------------------------------------------------

struct Setup
{
    std::uint8_t bRequestType;
    std::uint8_t bRequest;
    std::uint16_t wValue;
    std::uint16_t wIndex;
    std::uint16_t wLength;
};

void stall(const Setup& setup)
{
    usbtmcDbgPrint(DBG_CONTROL,
                   "%s: protocol stall\n  setup->bRequestType  = 0x%02x\n  setup->bRequest      = 0x%02x\n",
                   __func__, setup.bRequestType, setup.bRequest);
    // FunctionFS stalls ep0 when it is used in the wrong direction: a read for a request that
    // expects data, a write for the others. EL2HLT is the expected result of that.
    const ssize_t result = setup.bRequestType & 0x80 ? files().read(ep0_fd, nullptr, 0)
                                                     : files().write(ep0_fd, nullptr, 0);
    if (result < 0 && errno != EL2HLT)
        usbtmc488_tsprintf("usbtmc488: %s: ep0 stall errno %d\n  setup->bRequestType  = 0x%02x\n"
                           "  setup->bRequest      = 0x%02x\n",
                           __func__, errno, setup.bRequestType, setup.bRequest);
}

bool acknowledge()
{
    // An empty read completes a host-to-device request that carries no data.
    return files().read(ep0_fd, nullptr, 0) == 0;
}

// Writes to ep0, retried on EINTR; true when all of it went.
bool writeEp0(const unsigned char* bytes, size_t size, ssize_t& written)
{
    do
        written = files().write(ep0_fd, bytes, size);
    while (written < 0 && errno == EINTR);
    return written == static_cast<ssize_t>(size);
}

bool reply(const unsigned char* bytes, size_t size)
{
    ssize_t written;
    if (writeEp0(bytes, size, written))
        return true;
    usbtmc488_tsprintf("usbtmc488: %s: Error writing control endpoint response\nlocalErrno=%d (%s)\n", __func__,
                       errno, strerror(errno));
    return false;
}

void waitForClear()
{
    // The limit of 1000 ms keeps an instrument that does not answer from blocking this thread
    // without end. The semaphore is left at 1 afterwards, which is why deviceClear empties it
    // first.
    if (timed_wait(DEVICE_CLEAR_LOCK, CLEAR_WAIT_MS) != 0)
        usbtmc488_tsprintf("%s: Timeout (%d msec) waiting for DEVICE_CLEAR_LOCK\n", __func__, CLEAR_WAIT_MS);
    unlock(DEVICE_CLEAR_LOCK);
}

// Passes a device clear to the instrument and waits until it is done.
void deviceClear()
{
    // Done before the call because the handler may report DEVICE_CLEAR_DONE from inside it;
    // emptying the semaphore afterwards would lose that signal.
    unsignal(DEVICE_CLEAR_LOCK);
    callHandler(USBTMC488_MSG_DEVICE_CLEAR);
    waitForClear();
}

// Ends the bulk-out transfer being read: the bulk-out thread stops waiting
// for the rest of its payload (the signal interrupts its read, and comes again
// until the thread has seen it), and the instrument drops what it was given
// of the message. False when no transfer was being read.
bool abortBulkOutTransfer()
{
    if (bulkout_state != STATE_BUSY)
        return false;
    bulkout_abort = true;
    // A signal that falls between the thread's test of the flag and its read interrupts nothing,
    // so it is repeated about every millisecond for up to 100 tries.
    for (unsigned int tries = 0; bulkout_abort && tries < ABORT_WAIT_MS; ++tries) {
        if (bulkout_running)
            pthread_kill(bulkout_tid, abortSignal());
        usleep(1000);
    }
    // Done even if the thread did not react in time. The flag then stays set, and
    // CHECK_ABORT_BULK_OUT_STATUS answers pending, until the thread sees it or the next message
    // clears it.
    deviceClear();
    return true;
}

void terminateResponse()
{
    // The caller must hold RESPONSE_LOCK. A sendResponse waiting for the host wakes, finds this
    // state and returns NO_DATA_REQUESTED.
    responseState = RESPONSE_TERMINATED;
    unlock(TALKADDR_OR_TERMINATE);
}

// Notifies the host through the interrupt endpoint and waits for the write.
void notifyInterrupt(const char* what)
{
    if (!device_connected)
        return;
    // Drops a late signal from an earlier notification that timed out; it would end this wait too
    // soon.
    unsignal(INTRPT_DONE_EVENT);
    unlock(INTRPT_EVENT);
    if (timed_wait(INTRPT_DONE_EVENT, INTRPT_WAIT_MS) != 0)
        usbtmc488_tsprintf("%s: %s Timeout (%d msec) waiting for INTRPT_DONE_EVENT\n", __func__, what,
                           INTRPT_WAIT_MS);
}

// False makes handleSetup stall the request. That covers an unknown request as well as a reply
// that could not be written.
bool handle_tmc_control(const Setup& setup)
{
    lock(RESPONSE_LOCK);
    const unsigned char outTag = last_bulkout_hdr[1];
    const unsigned char inTag = last_req_dev_dep_msgin_msg[1];
    unlock(RESPONSE_LOCK);
    // For an abort this is the tag of the transfer the host wants to end, for READ_STATUS_BYTE the
    // tag to return with the status.
    const unsigned char tag = static_cast<unsigned char>(setup.wValue & 0xFF);
    unsigned char usbtmc_short_resp[2] = {0, 0};
    switch (setup.bRequest) {
    case 1: { // INITIATE_ABORT_BULK_OUT
        // IDLE has nothing to abort and reports success. BUSY reports success for the tag being
        // read and NOT_IN_PROGRESS for another one, and HALTED keeps FAILED.
        unsigned char status = STATUS_FAILED;
        if (bulkout_state == STATE_IDLE) {
            status = STATUS_SUCCESS;
        } else if (bulkout_state == STATE_BUSY) {
            status = tag == outTag ? STATUS_SUCCESS : STATUS_NOT_IN_PROGRESS;
            if (tag == outTag)
                abortBulkOutTransfer();
        }
        usbtmc_short_resp[0] = status;
        usbtmc_short_resp[1] = outTag;
        return reply(usbtmc_short_resp, 2);
    }
    case 2:   // CHECK_ABORT_BULK_OUT_STATUS
    case 4: { // CHECK_ABORT_BULK_IN_STATUS
        // An abort still under way is pending, not done.
        const bool pending = setup.bRequest == 2 && bulkout_abort;
        const unsigned char usbtmc_check_abort_resp[8] = {pending ? STATUS_PENDING : STATUS_SUCCESS};
        return reply(usbtmc_check_abort_resp, 8);
    }
    case 3: { // INITIATE_ABORT_BULK_IN
        lock(RESPONSE_LOCK);
        terminateResponse();
        unlock(RESPONSE_LOCK);
        unsigned char status = STATUS_FAILED;
        if (bulkin_state == STATE_BUSY) {
            status = tag == inTag ? STATUS_SUCCESS : STATUS_NOT_IN_PROGRESS;
            if (tag == inTag)
                deviceClear();
        }
        usbtmc_short_resp[0] = status;
        usbtmc_short_resp[1] = inTag;
        if (!reply(usbtmc_short_resp, 2))
            return false;
        if (status == STATUS_SUCCESS) {
            // Sent after the reply: a packet with just a header, carrying the tag of the aborted
            // request, ends the bulk-in transfer on the host's side.
            unsigned char shortPacket[HEADER_SIZE] = {DEV_DEP_MSG_IN, inTag, last_req_dev_dep_msgin_msg[2]};
            lock(BULKIN_LOCK);
            const ssize_t written = writeEndpoint(bulkin_fd, shortPacket, HEADER_SIZE);
            if (written != static_cast<ssize_t>(HEADER_SIZE))
                usbtmc488_tsprintf("%s: error writing bulkin short packet: write returned %d\n"
                                   "  localErrno=%d (%s)\n",
                                   __func__, static_cast<int>(written), errno, strerror(errno));
            unlock(BULKIN_LOCK);
        }
        return true;
    }
    case 5: // INITIATE_CLEAR
        // The host hears of success once the instrument has finished or the wait has run out, and
        // after an answer still waiting has been ended.
        deviceClear();
        lock(RESPONSE_LOCK);
        terminateResponse();
        bulkin_inprogress = 0;
        bulkin_state = STATE_IDLE;
        unlock(RESPONSE_LOCK);
        usbtmc_short_resp[0] = STATUS_SUCCESS;
        return reply(usbtmc_short_resp, 1);
    case 6: // CHECK_CLEAR_STATUS
        usbtmc_short_resp[0] = STATUS_SUCCESS;
        return reply(usbtmc_short_resp, 2);
    case 7: // GET_CAPABILITIES
        return reply(usbtmc_get_cap_resp, sizeof usbtmc_get_cap_resp);
    case 64: // INDICATOR_PULSE
        usbtmc_short_resp[0] = STATUS_FAILED;
        return reply(usbtmc_short_resp, 1);
    case 128: { // READ_STATUS_BYTE
        lock(BULKIN_LOCK);
        lock(STATUS_BYTE_LOCK);
        lock(INTRPT_LOCK);
        // The tag lets the host match this packet to its request: tag 5 gives 0x85. A service
        // request puts 0x81 in the same place.
        usbtmc_interrupt_in_resp[0] = static_cast<unsigned char>(0x80 | tag);
        usbtmc_interrupt_in_resp[1] = usbtmc_status_byte;
        // The status byte travels on the interrupt endpoint, so the third byte of this reply is 0.
        const unsigned char usbtmc_read_sb_resp[3] = {STATUS_SUCCESS, tag, 0};
        const bool replied = reply(usbtmc_read_sb_resp, 3);
        if (replied)
            notifyInterrupt("READ_STATUS_BYTE");
        unlock(INTRPT_LOCK);
        unlock(STATUS_BYTE_LOCK);
        unlock(BULKIN_LOCK);
        if (!replied)
            return false;
        // Called with the semaphores released, because a handler that answers with
        // UPDATE_STATUS_BYTE takes STATUS_BYTE_LOCK.
        callHandler(USBTMC488_MSG_UPDATE_LOCAL_STATUS_BYTE);
        return true;
    }
    case 160: // REN_CONTROL
    case 161: // GO_TO_LOCAL
    case 162: // LOCAL_LOCKOUT
        // For REN_CONTROL wValue decides: 1 gives REN_ENABLE, 0 gives REN_DISABLE. The handler has
        // returned before the host is told of success.
        callHandler(setup.bRequest == 161   ? USBTMC488_MSG_GOTO_LOCAL
                    : setup.bRequest == 162 ? USBTMC488_MSG_GOTO_LOCAL_LOCKOUT
                    : setup.wValue != 0     ? USBTMC488_MSG_REN_ENABLE
                                            : USBTMC488_MSG_REN_DISABLE);
        usbtmc_short_resp[0] = STATUS_SUCCESS;
        return reply(usbtmc_short_resp, 1);
    default:
        usbtmc488_tsprintf("usbtmc488: %s: unhandled control\n  setup->bRequest=%d\n", __func__, setup.bRequest);
        return false;
    }
}

void handleStandard(const Setup& setup)
{
    switch (setup.bRequest) {
    case 1: { // CLEAR_FEATURE
        // The low four bits are the endpoint number and bit 7 the direction: 0x81 gives 1,
        // bulk-in, and 0x02 gives 2, bulk-out.
        const int endpoint = setup.wIndex & 0x0F;
        if (setup.bRequestType != 2 || endpoint < 1 || endpoint > 3 || setup.wValue != 0 || setup.wLength != 0) {
            usbtmc488_tsprintf("%s: Unexpected USB_REQ_CLEAR_FEATURE packet: type 0x%02x value %d index %d\n",
                               __func__, setup.bRequestType, setup.wValue, setup.wIndex);
            stall(setup);
            return;
        }
        if (endpoint == 2) {
            // A transfer still being read ends with the halt.
            abortBulkOutTransfer();
            bulkout_state = STATE_IDLE;
        } else if (endpoint == 1) {
            lock(BULKIN_LOCK);
            bulkin_state = STATE_IDLE;
            unlock(BULKIN_LOCK);
        }
        if (!acknowledge())
            usbtmc488_tsprintf("%s: ACK CLEAR_HALT ERROR: EP #%d: %s\n", __func__, endpoint, strerror(errno));
        return;
    }
    case 6: { // GET_DESCRIPTOR
        if (setup.bRequestType != 0x80) {
            usbtmc488_tsprintf("%s: USB_REQ_GET_DESCRIPTOR: bRequestType != USB_DIR_IN, bRequestType=0x%02x\n",
                               __func__, setup.bRequestType);
            stall(setup);
            return;
        }
        // The high byte is the descriptor type, 3 for a string, and the low byte its index: 0x0302
        // asks for string 2. Other types are stalled.
        if (setup.wValue >> 8 != 3) {
            usbtmc488_tsprintf("%s: USB_REQ_GET_DESCRIPTOR: unexpected value requested\n    value>>8=0x%02x\n",
                               __func__, setup.wValue >> 8);
            stall(setup);
            return;
        }
        lock(STRINGTAB_LOCK);
        // Index 0 asks for the list of languages and needs no language itself; the strings exist
        // in 0x0409 alone.
        const bool valid = (setup.wValue & 0xFF) == 0 || setup.wIndex == 0x0409;
        unlock(STRINGTAB_LOCK);
        if (!valid) {
            usbtmc488_tsprintf("%s: USB_REQ_GET_DESCRIPTOR: invalid string table request\n"
                               "    value=0x%02x, index=0x%02x, strings.language=0x%02x\n"
                               "    setup->wValue=0x%02x, wIndex=0x%02x, wLength=0x%02x\n",
                               __func__, setup.wValue & 0xFF, setup.wIndex, 0x0409, setup.wValue, setup.wIndex,
                               setup.wLength);
            stall(setup);
            return;
        }
        // The gadget framework answers string requests from the string block.
        if (files().write(ep0_fd, nullptr, 0) < 0)
            usbtmc488_tsprintf("%s: write string data error: %s\n", __func__, strerror(errno));
        return;
    }
    case 7:
        usbtmc488_tsprintf("%s: USB_REQ_SET_DESCRIPTOR is not implemented", __func__);
        acknowledge();
        return;
    case 9: // SET_CONFIGURATION
        if (setup.bRequestType & 0x80 || setup.wValue > 1) {
            stall(setup);
            return;
        }
        // Configuration 0 means that the device is no longer configured, so I/O stops; 1 starts
        // it.
        if (setup.wValue == 0) {
            stop_io();
        } else if (start_io() != 0) {
            usbtmc488_tsprintf("%s: I/O failed to start\n", __func__);
            return;
        }
        acknowledge();
        return;
    case 10: { // GET_INTERFACE
        if (setup.bRequestType != 0x81 || setup.wIndex != 0 || setup.wLength >= 2) {
            stall(setup);
            return;
        }
        // Setting 0 is the one setting of the interface, so SET_INTERFACE below stalls other
        // values.
        const unsigned char alternate = 0;
        reply(&alternate, 1);
        return;
    }
    case 11: // SET_INTERFACE
        if (setup.bRequestType == 1 && setup.wValue == 0 && setup.wIndex == 0)
            acknowledge();
        else
            stall(setup);
        return;
    case 12:
        usbtmcDbgPrint(DBG_CONTROL, "%s: USB_REQ_SYNCH_FRAME\n", __func__);
        acknowledge();
        return;
    case 0:
    case 3:
    case 5:
    case 8:
        // Logged and otherwise left alone: the request is neither answered nor stalled here.
        usbtmcDbgPrint(DBG_CONTROL, "%s: request %d should be handled by the kernel driver!!!\n", __func__,
                       setup.bRequest);
        return;
    default:
        usbtmc488_tsprintf("%s: UNHANDLED ch9 REQUEST %02x\n", __func__, setup.bRequest);
        return;
    }
}

void handleSetup(const unsigned char* event)
{
    // The 16-bit fields arrive low byte first: 0x09 0x04 gives 0x0409.
    const Setup setup{event[0], event[1], static_cast<std::uint16_t>(event[2] | event[3] << 8),
                      static_cast<std::uint16_t>(event[4] | event[5] << 8),
                      static_cast<std::uint16_t>(event[6] | event[7] << 8)};
    // Bits 5 and 6 hold the kind of request. 0x80 & 0x60 is 0, a standard request; 0xA1 & 0x60 is
    // 0x20, a class request, which goes to handle_tmc_control.
    if ((setup.bRequestType & 0x60) == 0) {
        handleStandard(setup);
    } else if (!handle_tmc_control(setup)) {
        usbtmc488_tsprintf("%s: handle_tmc_control returned error\n", __func__);
        stall(setup);
    }
}

void* ep0_thread(void*)
{
    recordThread(0);
    // Both sizes stay 0 until the host enables the function, so an answer sent earlier is refused.
    MaxTransferSize = 0;
    MaxPacketSize = 0;
    unsigned char events[EP0_READ_SIZE];
    for (;;) {
        const ssize_t got = files().read(ep0_fd, events, sizeof events);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            if (errno == EAGAIN) {
                // A short pause keeps the loop from spinning while ep0 has nothing to read.
                usleep(1000);
                continue;
            }
            usbtmcDbgPrint(DBG_CONTROL, "%s: ep0 read error: ep0_fd=%d, localErrno=%d (%s)\n", __func__, ep0_fd,
                           errno, strerror(errno));
            break;
        }
        // One read can return several events; a tail shorter than a whole event is ignored.
        for (ssize_t at = 0; at + functionfs::EVENT_SIZE <= got; at += functionfs::EVENT_SIZE) {
            const unsigned char* event = events + at;
            // The eight setup bytes come first in an event, so its type is byte 8.
            switch (event[8]) {
            case functionfs::EVENT_BIND:
            case functionfs::EVENT_SUSPEND:
                break;
            case functionfs::EVENT_ENABLE:
                // Set before start_io, because the new bulk-out thread uses MaxPacketSize for its
                // first read and ends if MaxTransferSize is 0.
                MaxTransferSize = MAX_TRANSFER;
                MaxPacketSize = high_speed_packet_size;
                current_speed = 3;
                start_io();
                break;
            case functionfs::EVENT_UNBIND:
            case functionfs::EVENT_DISABLE:
                current_speed = 0;
                usbtmc488_usleep(100);
                stop_io();
                break;
            case functionfs::EVENT_SETUP:
                handleSetup(event);
                break;
            default:
                usbtmc488_tsprintf("usbtmc488: %s: EP0 EVENT: unhandled event %d\n", __func__, event[8]);
                break;
            }
        }
    }
    return nullptr;
}

// ---- enable and disable ----------------------------------------------------

bool initializeSemaphores()
{
    // The work below is done once, and its result, good or bad, holds for later calls.
    if (driver_initialized || driver_init_failed)
        return driver_initialized;
    for (LockInfo& info : lockInfo) {
        // Each semaphore starts at 1, that is, free. Those that serve as signals are emptied
        // before use, by usbtmc488_enable_interface or by start_io.
        if (sem_init(&info.semaphore, 0, 1) != 0) {
            usbtmc488_tsprintf("%s: Fatal initialization error\n  sem_init(%s) error: %s\n", __func__, info.name,
                               strerror(errno));
            driver_init_failed = true;
            return false;
        }
    }
    // The signal that interrupts a bulk-out read must not restart it.
    struct sigaction action = {};
    action.sa_handler = onAbortSignal;
    sigemptyset(&action.sa_mask);
    sigaction(abortSignal(), &action, nullptr);
    driver_initialized = true;
    return true;
}

// The kernel's parameter parser takes a value with blanks in double quotes;
// a value holding a double quote cannot be carried.
bool quotedParameter(const char* name, const char* value, std::vector<std::string>& parameters)
{
    if (std::strchr(value, '"'))
        return false;
    // A product named Bench Scope becomes iProduct="Bench Scope".
    parameters.push_back(std::string(name) + "=\"" + value + "\"");
    return true;
}

std::string hexParameter(const char* name, unsigned int value)
{
    char text[32];
    // At least four digits in upper case: 26 becomes 0x001A.
    std::snprintf(text, sizeof text, "%s=0x%04X", name, value);
    return text;
}

bool loadGadget(const USBTMC488_DEVICE_INFO& info)
{
    std::vector<std::string> parameters{hexParameter("idVendor", info.vendorId),
                                        hexParameter("idProduct", info.productId),
                                        hexParameter("bcdDevice", info.deviceRelease)};
    if (!quotedParameter("iManufacturer", info.manufacturer, parameters)
        || !quotedParameter("iProduct", info.product, parameters)
        || !quotedParameter("iSerialNumber", info.serialNumber, parameters)) {
        usbtmc488_tsprintf("%s: a device string holds a double quote\n", __func__);
        return false;
    }
    parameters.push_back("functions=tmc");
    functionfs::GadgetControl& control = functionfs::GadgetControl::active();
    // The strings have been checked by now, so a bad one leaves the system untouched. The mount is
    // skipped when the module did not load.
    int status = control.loadModule(parameters);
    if (status == 0)
        status = control.mount();
    if (status != 0) {
        usbtmc488_tsprintf("%s: system('%s' failed: status=%d (%s)\n", __func__, "modprobe g_ffs", status,
                           strerror(errno));
        return false;
    }
    usbtmc488_usleep(250);
    return true;
}

void buildStrings(const USBTMC488_DEVICE_INFO& info)
{
    const char* const strings[] = {info.manufacturer, info.product, info.serialNumber, info.configuration,
                                   info.interface};
    // The FunctionFS strings header has four 32-bit little-endian fields: a magic of 2, the total
    // length, the number of strings and the number of languages. The 5 below must match the
    // strings array above.
    std::vector<unsigned char> block(16, 0);
    block[0] = 2;
    block[8] = 5;
    block[12] = 1;
    // Language 0x0409, low byte first, the same value that handleStandard accepts.
    block.push_back(0x09);
    block.push_back(0x04);
    for (const char* text : strings)
        block.insert(block.end(), text, text + std::strlen(text) + 1);
    // Filled in last, when the size is known, and counting the header too: five strings of 3
    // characters give 16 + 2 + 5 * 4 = 38.
    putLe32(block.data() + 4, static_cast<std::uint32_t>(block.size()));
    lock(STRINGTAB_LOCK);
    usb_strings = block;
    unlock(STRINGTAB_LOCK);
}

bool writeAll(const unsigned char* bytes, size_t size)
{
    ssize_t written;
    if (writeEp0(bytes, size, written))
        return true;
    usbtmc488_tsprintf("usbtmc488: %s: dev init, wrote %d expected %d\n", __func__, static_cast<int>(written),
                       static_cast<int>(size));
    return false;
}

bool initDevice()
{
    ep0_fd = files().open(functionfs::rootedPath(EP0_NAME), O_RDWR);
    if (ep0_fd < 0) {
        usbtmc488_tsprintf("usbtmc488: %s: Unable to open %s\n  localErrno=%d (%s)\n", __func__, EP0_NAME, errno,
                           strerror(errno));
        ep0_fd = CLOSED_FD;
        return false;
    }
    lock(STRINGTAB_LOCK);
    // A copy, so that the semaphore is not held during the writes to ep0.
    const std::vector<unsigned char> strings = usb_strings;
    unlock(STRINGTAB_LOCK);
    // FunctionFS expects the descriptors first and the strings second, and creates the endpoint
    // files after both.
    if (writeAll(usb_descriptors, sizeof usb_descriptors) && writeAll(strings.data(), strings.size()))
        return true;
    closeFd(ep0_fd);
    return false;
}

// Stops at the first step that fails and leaves what it has set up to releaseResources, which the
// caller then runs.
bool enable(const USBTMC488_DEVICE_INFO* info, USBTMC488_EVENT_HANDLER handler)
{
    if (!info) {
        usbtmcDbgPrint(DBG_API, "%s: NULL device info\n", __func__);
        return false;
    }
    if (!handler) {
        usbtmcDbgPrint(DBG_API, "%s: event handler is NULL\n", __func__);
        return false;
    }
    current_device_info = *info;
    std::memset(last_bulkout_hdr, 0, sizeof last_bulkout_hdr);
    std::memset(last_req_dev_dep_msgin_msg, 0, sizeof last_req_dev_dep_msgin_msg);
    usbtmc_event_handler = handler;
    if (!loadGadget(current_device_info))
        return false;
    buildStrings(current_device_info);
    MaxTransferSize = MAX_TRANSFER;
    MaxPacketSize = high_speed_packet_size;
    if (!initDevice()) {
        usbtmc488_tsprintf("%s: init_device() failed\n", __func__);
        return false;
    }
    // aligned_alloc wants a size that is a multiple of the alignment: 16400 is 4 * 4100.
    pResponseMsg = static_cast<unsigned char*>(std::aligned_alloc(4, BUFFER_SIZE));
    pRequestBuffer = static_cast<unsigned char*>(std::aligned_alloc(4, BUFFER_SIZE));
    if (!pResponseMsg || !pRequestBuffer) {
        usbtmc488_tsprintf("usbtmc488: %s: Unable to alloc %d bytes for pResponseMsg errno %d\n", __func__,
                           BUFFER_SIZE, errno);
        return false;
    }
    usbtmc488_usleep(100);
    // Enabled before the control thread runs: the host may enable the
    // function at once.
    usbtmc_interface_enabled = true;
    ep0_running = startThread(ep0_tid, ep0_thread, "USBTMCcntl0");
    // Taken back if the control thread could not be created.
    usbtmc_interface_enabled = ep0_running;
    return ep0_running;
}

void releaseResources()
{
    // Also runs after an enable that stopped half-way, so each part has to cope with something
    // that was not set up; free accepts a null pointer.
    if (ep0_running) {
        // The control thread leaves its loop when a read of ep0 fails with something other than
        // EINTR or EAGAIN. The wake has to bring that about, or the join does not return.
        files().wake(ep0_fd);
        pthread_join(ep0_tid, nullptr);
        ep0_running = false;
    }
    if (ep0_fd >= 0)
        closeFd(ep0_fd);
    std::free(pResponseMsg);
    std::free(pRequestBuffer);
    pResponseMsg = pRequestBuffer = nullptr;
}

} // namespace

int usbtmc488_enable_interface(const USBTMC488_DEVICE_INFO* info, USBTMC488_EVENT_HANDLER handler)
{
    if (!initializeSemaphores()) {
        usbtmc488_tsprintf("%s: Failed to initialize driver!\n", __func__);
        return USBTMC488_INTERFACE_NOT_ENABLED;
    }
    // Held to the end, so that enabling and disabling cannot overlap.
    lock(USER_SERVICE_LOCK);
    if (usbtmc_interface_enabled) {
        unlock(USER_SERVICE_LOCK);
        return USBTMC488_INTERFACE_ALREADY_ENABLED;
    }
    // Reset before the control thread starts: the host may enable the
    // function and send a request at once, whose state this must not wipe.
    responseState = RESPONSE_NONE;
    bulkin_inprogress = 0;
    bulkin_state = STATE_IDLE;
    bulkout_state = STATE_IDLE;
    unsignal(TALKADDR_OR_TERMINATE);
    unsignal(INTRPT_EVENT);
    unsignal(INTRPT_DONE_EVENT);
    const bool enabled = enable(info, handler);
    if (!enabled) {
        releaseResources();
        usbtmc_event_handler = nullptr;
        usbtmc488_tsprintf("%s: USBTMC not enabled\n", __func__);
    }
    unlock(USER_SERVICE_LOCK);
    usbtmc488_usleep(500);
    return enabled ? USBTMC488_SUCCESS : USBTMC488_INTERFACE_NOT_ENABLED;
}

int usbtmc488_disable_interface()
{
    if (!driver_initialized)
        return USBTMC488_INTERFACE_NOT_ENABLED;
    lock(USER_SERVICE_LOCK);
    if (!usbtmc_interface_enabled) {
        unlock(USER_SERVICE_LOCK);
        return USBTMC488_INTERFACE_NOT_ENABLED;
    }
    // stop_io joins the bulk-out thread, which may be waiting for a buffer the instrument has not
    // freed. Releasing these first lets such a thread go on and end.
    for (LockIndex index : {REQUEST_LOCK, DEVICE_CLEAR_LOCK, BULKIN_LOCK, BULKOUT_LOCK, INTRPT_LOCK})
        unlock(index);
    for (LockIndex index : {TALKADDR_OR_TERMINATE, INTRPT_EVENT, INTRPT_DONE_EVENT})
        unsignal(index);
    stop_io();
    releaseResources();
    // Cleared after the threads have ended, so until then the handler can still answer them
    // through usbtmc488_message.
    usbtmc_interface_enabled = false;
    usbtmc_event_handler = nullptr;
    current_device_info = USBTMC488_DEVICE_INFO{};
    current_speed = 0;
    usbtmc488_usleep(250);
    // Comes after the endpoint files are closed, as an ordinary unmount fails while files are
    // open.
    functionfs::GadgetControl::active().unmount();
    usbtmc488_usleep(100);
    unlock(USER_SERVICE_LOCK);
    return USBTMC488_SUCCESS;
}

int usbtmc488_message(USBTMC488_MESSAGE* message)
{
    if (!usbtmc488_interface_enabled())
        return USBTMC488_INTERFACE_NOT_ENABLED;
    switch (message->type) {
    case USBTMC488_MSG_DATA_WITHOUT_EOM:
    case USBTMC488_MSG_DATA_WITH_EOM:
        // Blocks until the host has fetched the answer or the answer is ended. Called from the
        // handler, it would hold up the bulk-out thread, which has to receive the host's further
        // requests.
        return sendResponse(message);
    case USBTMC488_MSG_UPDATE_STATUS_BYTE:
        lock(STATUS_BYTE_LOCK);
        usbtmc_status_byte = message->value;
        unlock(STATUS_BYTE_LOCK);
        return USBTMC488_SUCCESS;
    case USBTMC488_MSG_REQUEST_SERVICE:
        lock(STATUS_BYTE_LOCK);
        lock(INTRPT_LOCK);
        usbtmc_interrupt_in_resp[0] = 0x81;
        usbtmc_interrupt_in_resp[1] = message->value;
        // Stored as well, so that a later READ_STATUS_BYTE reports the value sent here.
        usbtmc_status_byte = message->value;
        lock(BULKIN_LOCK);
        notifyInterrupt("MSG_REQUEST_SERVICE");
        unlock(BULKIN_LOCK);
        unlock(INTRPT_LOCK);
        unlock(STATUS_BYTE_LOCK);
        return USBTMC488_SUCCESS;
    case USBTMC488_MSG_CANCEL_IO:
        lock(RESPONSE_LOCK);
        terminateResponse();
        bulkin_inprogress = 0;
        bulkin_state = STATE_IDLE;
        unlock(RESPONSE_LOCK);
        sending = false;
        return USBTMC488_SUCCESS;
    case USBTMC488_MSG_DEVICE_CLEAR_DONE:
        // Ends the wait in waitForClear on the thread that passed the clear on.
        unlock(DEVICE_CLEAR_LOCK);
        return USBTMC488_SUCCESS;
    case USBTMC488_MSG_FREE_REQUEST_MSG:
        // The instrument must send this once for each piece of data, data request or trigger, when
        // it no longer needs the buffer; the bulk-out thread reads nothing more before that.
        unlock(REQUEST_LOCK);
        return USBTMC488_SUCCESS;
    default:
        usbtmc488_tsprintf("usbtmc488: %s: Bad msg type (%d)\n", __func__, static_cast<int>(message->type));
        return USBTMC488_FAILED;
    }
}

bool usbtmc488_interface_enabled()
{
    return driver_initialized && usbtmc_interface_enabled;
}

void usbtmc488_set_verbosity(unsigned int bits)
{
    verbosity = bits;
}

unsigned int usbtmc488_get_verbosity()
{
    return verbosity;
}

const char* usbtmc488_show_verbosity_bits()
{
    return "API 0x1, BULKIN EP 0x2, BULKOUT EP 0x4, CONTROL EP 0x8, INTRPT EP 0x10, EVENTS 0x20, SYNCH 0x40, "
           "SYSTEM 0x80, THREADS 0x100";
}

const char* usbtmc488_status_to_string(int code)
{
    return code >= 0 && code <= 4 ? statusStrings[code] : "error: unknown status";
}

const char* usbtmc488_msg_type_to_string(unsigned int code)
{
    // 14 is the last index of msgTypeStrings, which has 15 entries; the two must change together.
    return code <= 14 ? msgTypeStrings[code] : "error: unknown msg type";
}

void usbtmc488_get_thread_info(int* count, USBTMC488_THREAD_INFO** array)
{
    *count = 3;
    *array = usbtmcThreadArray;
}

void usbtmc488_tsprintf(const char* format, ...)
{
    timeval now;
    char clock[32] = "";
    if (gettimeofday(&now, nullptr) == 0) {
        tm local;
        localtime_r(&now.tv_sec, &local);
        std::strftime(clock, sizeof clock, "%H:%M:%S", &local);
        // The microseconds are printed in two groups of three digits: 123456 appears as 123.456
        // after the seconds.
        std::printf("%s.%03u.%03u ", clock, static_cast<unsigned>(now.tv_usec / 1000),
                    static_cast<unsigned>(now.tv_usec % 1000));
    } else {
        std::fprintf(stderr, "%s: Unable to get time of day\n", __func__);
    }
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    // Makes the text appear at once even when stdout is a file or a pipe and therefore fully
    // buffered.
    std::fflush(stdout);
}

void usbtmc488_usleep(unsigned int ms)
{
    // The unit is milliseconds: 250 with a scale of 2 pauses 500,000 microseconds. A value of 1000
    // or more returns at once without a pause.
    if (ms < 1000 && settle_scale > 0)
        usleep(ms * 1000 * settle_scale);
}

void usbtmc488_set_settle_scale(unsigned int scale)
{
    settle_scale = scale;
}
