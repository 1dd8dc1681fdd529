#include "umsgx.h"

#include "BlockTracker.h"
#include "LanguageDispatcher.h"
#include "PortDriver.h"
#include "RemoteStatus.h"
#include "remmain.h"
#include "rings.h"
#include "uoutput.h"
#include "utilities.h"

#include <condition_variable>
#include <cstring>
#include <mutex>
#include <pthread.h>
#include <thread>

std::atomic<unsigned char> Umx_state{UMX_DONE};
std::atomic<unsigned short> Umx_flags{0};
std::atomic<bool> Urmu_unterm{false};
std::atomic<bool> Uaborting{false};
std::atomic<bool> Uoutput_stopped{false};
std::atomic<bool> Udcas_pending{false};
std::atomic<bool> Udcas_running{false};
std::atomic<bool> previous_unterm{false};
std::atomic<bool> Uparse_running{false};
std::atomic<bool> forceCommandTreeReset{true};
std::atomic<bool> isIdnQuery{false};
char SInput[UINPUT_LINE_SIZE];
unsigned short Uhist_count = 1;
std::atomic<unsigned int> Udcas_settle_ms{100};

namespace {

// Never destroyed: the parser thread may still wait on them at exit.
std::recursive_mutex& msgxMutex = *new std::recursive_mutex;
std::mutex& s_wakeMutex = *new std::mutex;
std::condition_variable& s_wakeCondition = *new std::condition_variable;
// Threads inside Uwait_until; Uwake costs nothing while there are none.
std::atomic<int> s_waiters{0};
// The idle parser thread waits for work on a condition of its own, after a
// short spin: the next message of a controller mostly follows its answer
// within microseconds. s_parserSleeping says whether a start must notify.
std::mutex& s_runMutex = *new std::mutex;
std::condition_variable& s_runCondition = *new std::condition_variable;
std::atomic<bool> s_parserSleeping{false};
// On one processor a spin would only keep the sender from running.
const unsigned int s_parserSpinUs = std::thread::hardware_concurrency() > 1 ? 50 : 0;

std::atomic<unsigned int> s_resetGeneration{0};
// The terminator of the line the parser works on is still the ring's first
// byte: it leaves only at the end of the message (under msgxMutex, as does
// a device clear, which empties the ring).
std::atomic<bool> s_terminatorInRing{false};
// The reset generation when the line of the parser thread's running command
// was taken; a reset after it cancels the command's output.
std::atomic<unsigned int> s_commandGeneration{0};
std::atomic<bool> s_inCommand{false};
// The parser has taken a line and not yet begun its first command.
std::atomic<bool> s_lineAwaitingRun{false};
thread_local bool t_onParserThread = false;
std::once_flag s_parserThreadOnce;

const LanguageDispatcher* s_languages[3] = {};

ENUM_REMPORT activePort()
{
    return RemoteStatus::instance().remotePort();
}

bool hasFlags(unsigned short bits)
{
    return (Umx_flags & bits) != 0;
}

void setState(unsigned char state)
{
    Umx_state = state;
    Uwake();
}

// Input that waits outside the ring, or a trigger next in it.
bool pendingOrTrigger()
{
    return hasFlags(UMX_INPUT_PENDING) || Uget_pending();
}

bool inputWaiting()
{
    return pendingOrTrigger() || !Iinput.empty();
}

// A message waits in the ring behind the one being parsed (once that one is
// parsed, anything in the ring).
bool messageBehind()
{
    return Iinput_count() > (s_terminatorInRing ? 1u : 0u);
}

void startParserIfNeeded()
{
    if (!Uparse_running && (activePort() == REMPORT_ETHERNET || hasFlags(UMX_PARSER_WANTED)))
        Uparse_thread();
}

// The response message terminator, then the end of the message's responses.
void sendTerminator()
{
    RemoteStatus& status = RemoteStatus::instance();
    const ENUM_REMPORT port = activePort();
    const char* eol = status.eol(port);
    if (port == REMPORT_ETHERNET && status.isVerboseModeActive(port)) {
        if (Urmu_unterm)
            Uprint_terminator(eol);
        Uprompt();
    } else {
        Uprint_terminator(eol);
    }
    Urmu_unterm = false;
    status.setIndefiniteResponseSent(false);
}

void Umx_idle_state()
{
    Uunset_bits_in_Umx_flags(UMX_MESSAGE_PARSED);
    Uoutput_stopped = false;
    if (!Iinput.empty() || pendingOrTrigger())
        setState(UMX_READ);
    else if (hasFlags(UMX_READ_REQUEST))
        Uabort(UERR_QUERY_UNTERMINATED);
}

void Umx_read_state()
{
    if (hasFlags(UMX_MESSAGE_PARSED)) {
        setState(UMX_IDLE);
    } else if (hasFlags(UMX_READ_REQUEST) && !inputWaiting()) {
        Uabort(UERR_QUERY_UNTERMINATED);
        setState(UMX_IDLE);
    } else {
        startParserIfNeeded();
    }
}

// On Ethernet a response is complete once written: later input cannot
// interrupt it.
bool answeredOnEthernet()
{
    return activePort() == REMPORT_ETHERNET && hasFlags(UMX_MESSAGE_PARSED);
}

void Umx_query_state()
{
    const bool parsed = hasFlags(UMX_MESSAGE_PARSED);
    if (parsed && inputWaiting() && !answeredOnEthernet()) {
        setState(UMX_READ);
        Uabort(UERR_QUERY_INTERRUPTED);
    } else if (pendingOrTrigger() && Iinput.space() == 0
               && hasFlags(UMX_PARSER_BLOCKED) && hasFlags(UMX_OUTPUT_NEARLY_FULL)) {
        RemoteStatus::instance().pushError(UERR_QUERY_DEADLOCK);
        setState(UMX_DEADLOCK);
        Iclear_obuf();
        Uunset_bits_in_Umx_flags(UMX_PARSER_BLOCKED | UMX_OUTPUT_NEARLY_FULL);
        Uparser_reset();
    } else if (parsed) {
        setState(UMX_RESPONSE);
    } else if (hasFlags(UMX_READ_REQUEST)) {
        setState(UMX_SEND);
    } else {
        startParserIfNeeded();
    }
}

void Umx_send_state()
{
    const bool parsed = hasFlags(UMX_MESSAGE_PARSED);
    if (!inputWaiting() && !parsed) {
        setState(UMX_IDLE);
        Uabort(UERR_QUERY_UNTERMINATED);
    } else if (pendingOrTrigger() || messageBehind()) {
        // A controller that reads after sending a later message would take
        // this response for that message's: none of it goes out.
        setState(UMX_READ);
        Uabort(UERR_QUERY_INTERRUPTED);
    } else if (parsed) {
        setState(UMX_RESPONSE);
    } else {
        Ibrq();
        startParserIfNeeded();
    }
}

void Umx_response_state()
{
    if (pendingOrTrigger() && !answeredOnEthernet()) {
        setState(UMX_READ);
        Uabort(UERR_QUERY_INTERRUPTED);
        return;
    }
    Ibrq();
    const bool ethernet = activePort() == REMPORT_ETHERNET;
    if ((hasFlags(UMX_READ_REQUEST) || ethernet) && Ioutput.empty() && (Urmu_unterm || ethernet)) {
        setState(UMX_DONE);
        if (hasFlags(UMX_MESSAGE_PARSED))
            sendTerminator();
    }
}

void Umx_done_state()
{
    if (inputWaiting()) {
        Uunset_bits_in_Umx_flags(UMX_READ_REQUEST);
        setState(UMX_READ);
    }
}

void Umx_deadlock_state()
{
    if (hasFlags(UMX_MESSAGE_PARSED)) {
        Uunset_bits_in_Umx_flags(UMX_READ_REQUEST);
        setState(UMX_IDLE);
        Urmu_unterm = false;
        return;
    }
    if (Iinput.empty())
        Ipending_input();
    startParserIfNeeded();
}

using StateHandler = void (*)();
const StateHandler STATE_HANDLERS[UMX_STATE_COUNT] = {
    Umx_idle_state, Umx_read_state, Umx_query_state, Umx_send_state,
    Umx_response_state, Umx_done_state, Umx_deadlock_state,
};

void releaseRoom()
{
    if (hasFlags(UMX_OUTPUT_NEARLY_FULL) && Ioutput.space() >= UOUTPUT_RESERVE)
        Uunset_bits_in_Umx_flags(UMX_OUTPUT_NEARLY_FULL | UMX_PARSER_BLOCKED);
}

// ---- the parser thread -------------------------------------------------

struct ParserLine
{
    unsigned int offset = 0;       // where the next command starts in SInput
    bool moreInLine = false;       // the line still has commands
    bool rewritten = false;        // the 3458A formatter has run on it
    bool discarding = false;       // dropping the rest of an overlong line
    unsigned char parseCalls = 0;
    unsigned int generation = 0;   // resets so far when the line was taken
};

enum class Collect { READY, WAIT, FAILED };

// Where the line in the ring ends.
struct LineEnd
{
    unsigned int at = 0;   // offset of the terminator or trigger marker
    bool trigger = false;  // a trigger marker ends it
    bool data = false;     // the byte at is the line's last byte (END on it)
};

// Finds the first newline, END or trigger among the available bytes. A
// newline inside a # definite-length block is data; END and a trigger end
// the line wherever they come.
bool findTerminator(unsigned int available, LineEnd* end)
{
    BlockTracker scan;
    for (unsigned int i = 0; i < available; ++i) {
        const unsigned char flags = Iinput_flags(i);
        const unsigned char c = Iinput_byte(i);
        const bool blockData = scan.inData();
        if ((flags & (IFLAG_TRIGGER | IFLAG_END)) || (c == '\n' && !blockData)) {
            end->at = i;
            end->trigger = flags & IFLAG_TRIGGER;
            end->data = (flags & IFLAG_DATA) && !end->trigger && (c != '\n' || blockData);
            return true;
        }
        scan.take(c);
    }
    return false;
}

// Drops bytes up to (not including) a terminator, which step 8 consumes, or
// up to and including a trigger marker.
void dropThrough(unsigned int at, bool trigger)
{
    Iinput_consume(trigger ? at + 1 : at);
    s_terminatorInRing = !trigger;
}

// What a device trigger stands for in the active language's program.
std::string triggerCommand()
{
    const LanguageDispatcher* dispatcher = s_languages[RemoteStatus::instance().emulationLanguage()];
    return dispatcher != nullptr && dispatcher->triggerCommand != nullptr ? dispatcher->triggerCommand : "*TRG";
}

// Takes one line into SInput, only once its terminator is in the ring (or it
// is past the line limit): a partial line waits whole.
Collect collectLine(ParserLine& line, short* result)
{
    // A device clear empties the ring under the same lock.
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    const unsigned int available = Iinput_count();
    LineEnd end;
    const bool found = findTerminator(available, &end);
    const unsigned int at = end.at;
    const bool trigger = end.trigger;
    if (line.discarding) {
        if (!found) {
            Iinput_consume(available);
            return Collect::WAIT;
        }
        dropThrough(at, trigger);
        line.discarding = false;
        *result = UERR_END_OF_MESSAGE;
        return Collect::FAILED;
    }
    if (!found || at > ULINE_LIMIT) {
        if (found) {
            dropThrough(at, trigger);
        } else if (available > ULINE_LIMIT) {
            Iinput_consume(available);
            line.discarding = true;
        } else {
            return Collect::WAIT;
        }
        *result = UERR_COMMAND_BUFFER_OVERFLOW;
        return Collect::FAILED;
    }
    unsigned int length = 0;
    for (unsigned int i = 0; i < at; ++i)
        SInput[length++] = static_cast<char>(Iinput_byte(i));
    if (trigger) {
        const std::string command = triggerCommand();
        const std::string marker = length == 0 ? command : ";" + command + ";";
        std::memcpy(SInput + length, marker.data(), marker.size());
        length += static_cast<unsigned int>(marker.size());
        Iinput_consume(at + 1);
        s_terminatorInRing = false;
    } else {
        if (end.data)
            SInput[length++] = static_cast<char>(Iinput_byte(at));
        Iinput_consume(at);
        s_terminatorInRing = true;
    }
    SInput[length] = '\0';
    line.offset = 0;
    line.generation = s_resetGeneration;
    s_lineAwaitingRun = true;
    return Collect::READY;
}

// Runs the next command of the line through the active language.
short runCommand(ParserLine& line)
{
    const ENUM_REMLANG language = RemoteStatus::instance().emulationLanguage();
    const LanguageDispatcher* dispatcher = s_languages[language];
    if (!dispatcher)
        return UERR_SYNTAX;
    if (language == REMLANG_3458 && !line.rewritten && dispatcher->rewriteLine) {
        line.rewritten = true;
        std::string rewritten;
        if (const short refused = dispatcher->rewriteLine(dispatcher->context, SInput + line.offset, &rewritten))
            return refused;
        if (rewritten.size() + 1 > UINPUT_LINE_SIZE - line.offset)
            return UERR_COMMAND_BUFFER_OVERFLOW;
        std::memcpy(SInput + line.offset, rewritten.c_str(), rewritten.size() + 1);
    }
    const char* cursor = SInput + line.offset;
    s_commandGeneration = line.generation;
    s_inCommand = true;
    s_lineAwaitingRun = false;
    const short result = dispatcher->runNext(dispatcher->context, &cursor, forceCommandTreeReset);
    s_inCommand = false;
    // A device clear may be settling until the command ends.
    Uwake();
    line.offset = static_cast<unsigned int>(cursor - SInput);
    if (result >= 0)
        forceCommandTreeReset = false;
    return result;
}

bool parsingState(unsigned char state)
{
    return state == UMX_READ || state == UMX_QUERY || state == UMX_SEND || state == UMX_DEADLOCK;
}

void endOfMessage(ParserLine& line, short result, ENUM_REMPORT port)
{
    {
        std::lock_guard<std::recursive_mutex> lock(msgxMutex);
        Uset_bits_in_Umx_flags(UMX_MESSAGE_PARSED);
        // After a device clear the ring holds only new input.
        if (s_terminatorInRing && !Iinput.empty())
            Iinput_consume(1);
        s_terminatorInRing = false;
        s_lineAwaitingRun = false;
    }
    Parse_ERR(result);
    const bool idnAlone = line.parseCalls == 2 && result == UERR_END_OF_MESSAGE && isIdnQuery;
    if (port == REMPORT_USBTMC) {
        const PortDriver* driver = Iport_driver(REMPORT_USBTMC);
        if (driver && driver->messageParsed)
            driver->messageParsed(driver->context, idnAlone);
    }
    isIdnQuery = false;
    const bool discarding = line.discarding;
    line = ParserLine();
    line.discarding = discarding;
}

void Uparse()
{
    Uunset_bits_in_Umx_flags(UMX_MESSAGE_PARSED);
    const ENUM_REMPORT port = activePort();
    Uparser_reset();
    unsigned int generation = s_resetGeneration;
    ParserLine line;
    short last = 0;
    for (;;) {
        const unsigned char state = Umx_state;
        if ((!line.moreInLine && Iinput.empty() && last != 0) || hasFlags(UMX_PARSER_BLOCKED)
            || !parsingState(state))
            break;
        bool lineEnds = false;
        if (!line.moreInLine) {
            const std::uint32_t written = Iinput.write;
            const Collect collected = collectLine(line, &last);
            if (collected == Collect::WAIT) {
                Uwait_until([&] {
                    return Iinput.write != written || Umx_state != state || Udcas_pending
                        || s_resetGeneration != generation;
                });
                if (s_resetGeneration != generation) {
                    generation = s_resetGeneration;
                    line.discarding = false;
                }
                continue;
            }
            lineEnds = collected == Collect::FAILED;
        }
        if (!lineEnds) {
            // An abort, deadlock or device clear since the line was taken
            // drops the rest of it.
            const bool cancelledBefore = s_resetGeneration != line.generation;
            last = cancelledBefore ? static_cast<short>(UERR_END_OF_MESSAGE) : runCommand(line);
            ++line.parseCalls;
            line.moreInLine = true;
            if (s_resetGeneration != line.generation) {
                // An abort, deadlock or device clear took the rest of the line
                // and the command's output.
                Urmu_unterm = false;
                last = UERR_END_OF_MESSAGE;
            }
        }
        if (last < 0) {
            endOfMessage(line, last, port);
            Uparser_reset();
            generation = s_resetGeneration;
        }
        Umsgx_task();
    }
    const unsigned char state = Umx_state;
    if (port == REMPORT_ETHERNET && RemoteStatus::instance().isVerboseModeActive(port)
        && (state == UMX_IDLE || state == UMX_READ))
        Uprompt();
    REMResetParserDclState();
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    // Input still in the ring is not stranded: the exchange restarts us.
    if (!Iinput.empty())
        Uset_bits_in_Umx_flags(UMX_PARSER_WANTED);
    Uparse_running = false;
    Uwake();
    Umsgx_task();
}

void* parserThreadMain(void*)
{
    t_onParserThread = true;
    SetThreadName("PAR");
    const auto started = [] { return Uparse_running.load(); };
    for (;;) {
        if (!UTspin_until(started, s_parserSpinUs)) {
            std::unique_lock<std::mutex> lock(s_runMutex);
            s_parserSleeping = true;
            s_runCondition.wait(lock, started);
            s_parserSleeping = false;
        }
        Uparse();
    }
    return nullptr;
}

void createParserThread()
{
    pthread_attr_t attributes;
    SetPriority(&attributes, 10, "PAR");
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
    pthread_t thread;
    if (pthread_create(&thread, &attributes, parserThreadMain, nullptr) != 0) {
        // Without the privilege of explicit scheduling, inherit it.
        pthread_attr_setinheritsched(&attributes, PTHREAD_INHERIT_SCHED);
        pthread_create(&thread, &attributes, parserThreadMain, nullptr);
    }
    pthread_setname_np(thread, "Uparse");
    pthread_attr_destroy(&attributes);
}

} // namespace

void Uregister_language(ENUM_REMLANG language, const LanguageDispatcher* dispatcher)
{
    if (language >= 0 && language <= 2)
        s_languages[language] = dispatcher;
}

const LanguageDispatcher* Ulanguage_dispatcher(ENUM_REMLANG language)
{
    return language >= 0 && language <= 2 ? s_languages[language] : nullptr;
}

void Uwake()
{
    // Every change a waiter looks at is made before this load, and every
    // waiter counts itself before it looks: no wake-up is lost.
    if (s_waiters.load() == 0)
        return;
    {
        std::lock_guard<std::mutex> lock(s_wakeMutex);
    }
    s_wakeCondition.notify_all();
}

void Uwait_until(const std::function<bool()>& done)
{
    std::unique_lock<std::mutex> lock(s_wakeMutex);
    ++s_waiters;
    s_wakeCondition.wait(lock, done);
    --s_waiters;
}

bool Uwait_until_for(const std::function<bool()>& done, unsigned int ms)
{
    std::unique_lock<std::mutex> lock(s_wakeMutex);
    ++s_waiters;
    const bool held = s_wakeCondition.wait_for(lock, std::chrono::milliseconds(ms), done);
    --s_waiters;
    return held;
}

unsigned int Uparser_generation()
{
    return s_resetGeneration;
}

bool Ucommand_cancelled()
{
    return t_onParserThread && s_inCommand && s_commandGeneration != s_resetGeneration;
}

bool Uparser_in_command()
{
    return s_inCommand;
}

bool Uparser_line_awaiting_run()
{
    return s_lineAwaitingRun;
}

void Uinit_msgx()
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    Umx_state = UMX_DONE;
    Umx_flags = 0;
    Urmu_unterm = false;
    Udcas_pending = false;
    Udcas_running = false;
    Uaborting = false;
    Uoutput_stopped = false;
    Uparser_reset();
}

void Umsgx_task()
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    if (Udcas_pending) {
        Udcas();
        return;
    }
    for (;;) {
        if (Umx_state >= UMX_STATE_COUNT)
            Udcas();
        releaseRoom();
        const unsigned char state = Umx_state;
        STATE_HANDLERS[state]();
        if (Umx_state == state)
            break;
    }
    const unsigned char state = Umx_state;
    if (state != UMX_IDLE && state != UMX_DONE && !Uparse_running
        && (activePort() == REMPORT_ETHERNET || hasFlags(UMX_PARSER_WANTED)))
        REMpostMessageExchange();
}

void Urun_locked(const std::function<void()>& work)
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    work();
}

void Uset_bits_in_Umx_flags(unsigned short bits)
{
    Umx_flags.fetch_or(bits);
    Uwake();
}

void Uunset_bits_in_Umx_flags(unsigned short bits)
{
    Umx_flags.fetch_and(static_cast<unsigned short>(~bits));
    Uwake();
}

int Uget_pending()
{
    if (hasFlags(UMX_TRIGGER_PENDING))
        return 1;
    return !Iinput.empty() && (Iinput_flags(0) & IFLAG_TRIGGER) ? 1 : 0;
}

void UmxReadtoQuery()
{
    Umx_try_state(UMX_READ, UMX_QUERY);
}

bool Umx_try_state(unsigned char from, unsigned char to)
{
    // Under the exchange's lock: a state handler must not act on a state
    // that a command handler moves on meanwhile.
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    unsigned char expected = from;
    const bool moved = Umx_state.compare_exchange_strong(expected, to);
    if (moved)
        Uwake();
    return moved;
}

void Uabort(short code)
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    if (Uaborting)
        return;
    // The emulations report no read that finds nothing, but the read is
    // over all the same: left standing, it would be taken for a read of the
    // native language once that is back.
    if (code == UERR_QUERY_UNTERMINATED
        && RemoteStatus::instance().emulationLanguage() != REMLANG_NATIVE) {
        Uunset_bits_in_Umx_flags(UMX_READ_REQUEST);
        return;
    }
    Uaborting = true;
    Udcas_or_qye();
    Uunset_bits_in_Umx_flags(UMX_READ_REQUEST | UMX_MESSAGE_PARSED | UMX_PARSER_BLOCKED);
    if (code == UERR_QUERY_UNTERMINATED) {
        if (!previous_unterm.exchange(true))
            RemoteStatus::instance().pushError(code);
    } else if (code == UERR_QUERY_INTERRUPTED) {
        RemoteStatus::instance().pushError(code);
    }
    REMpostMessageExchange();
    Uoutput_stopped = false;
    Uaborting = false;
    Uwake();
}

void Urequest_device_clear()
{
    Udcas_pending = true;
    Uwake();
    Umsgx_task();
}

void Udcas()
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    if (Udcas_running)
        return;
    Udcas_running = true;
    // What the clear ends (a command's wait, a running measurement) ends as
    // it is carried out, by whichever thread gets to it first: the hub, or a
    // port that could not wait for the hub. Later, it would land in the
    // session after the clear.
    if (Udcas_pending)
        REMdeviceClearCarriedOut();
    // A running command gets the settling time to see the clear and end.
    // With none running there is nothing to settle: clears asked for back to
    // back settle once, and a stream of them holds nobody.
    Uwait_until_for([] { return !s_inCommand; }, Udcas_settle_ms.load());
    Udcas_or_qye();
    Iinput.read = 0;
    Iinput.write = 0;
    s_terminatorInRing = false;
    Umx_flags = 0;
    Umx_state = UMX_IDLE;
    Udcas_pending = false;
    Uoutput_stopped = false;
    Uprompt1();
    Udcas_running = false;
    Uwake();
}

void Udcas_or_qye()
{
    Uparser_reset();
    Iclear_obuf();
    Urmu_unterm = false;
}

void Uparser_reset()
{
    ++s_resetGeneration;
    forceCommandTreeReset = true;
    RemoteStatus::instance().setIndefiniteResponseSent(false);
    Uwake();
}

void Uparse_thread()
{
    std::call_once(s_parserThreadOnce, createParserThread);
    Uunset_bits_in_Umx_flags(UMX_PARSER_WANTED);
    // Either the sleeping parser's check under the lock sees the flag, or
    // this load sees it sleeping (both sequentially consistent).
    Uparse_running = true;
    if (s_parserSleeping) {
        { std::lock_guard<std::mutex> lock(s_runMutex); }
        s_runCondition.notify_one();
    }
}

// The count is the exchange's: the parser thread prompts, the Ethernet task
// and a device clear start it again.
void Uprompt()
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    if (REMparserDclHasRan()) {
        REMResetParserDclState();
        return;
    }
    Uprintf("%d> ", Uhist_count++);
}

void Uprompt1()
{
    std::lock_guard<std::recursive_mutex> lock(msgxMutex);
    Uhist_count = 1;
    RemoteStatus& status = RemoteStatus::instance();
    if (activePort() != REMPORT_ETHERNET || !status.isVerboseModeActive(REMPORT_ETHERNET))
        return;
    const char* eol = status.eol(REMPORT_ETHERNET);
    Uprint_terminator(eol);
    Uprint_no_newline("Kestrune Remote Ethernet Interface");
    Uprint_terminator(eol);
    Uprompt();
}

void Usignal_if_response_blocked()
{
    if (hasFlags(UMX_OUTPUT_NEARLY_FULL))
        Uset_bits_in_Umx_flags(UMX_PARSER_BLOCKED);
}

void Uwait_for_parser_to_unblock()
{
    Uwait_until([] {
        const unsigned short flags = Umx_flags;
        return !(flags & UMX_PARSER_BLOCKED) || !(flags & UMX_OUTPUT_NEARLY_FULL)
            || Udcas_pending || Umx_state == UMX_DEADLOCK;
    });
    // Room came between the check and the mark: the mark goes too.
    if (!hasFlags(UMX_OUTPUT_NEARLY_FULL))
        Uunset_bits_in_Umx_flags(UMX_PARSER_BLOCKED);
}

void Parse_ERR(short code)
{
    if (code != UERR_END_OF_MESSAGE)
        RemoteStatus::instance().pushError(code);
}

void Uoutput_drained()
{
    releaseRoom();
    Uwake();
}
