// The IEEE 488.2 message exchange: a seven-state machine that decides, from
// what the active port delivered and what the controller asks, when program
// messages are parsed, when responses go out and which query errors (-410,
// -420, -430) are raised; and the parser thread, which takes one line at a
// time from the input ring and runs it through the active language's
// LanguageDispatcher.
//
// Umsgx_task runs on the transport task, the hub and the parser thread under
// the recursive msgxMutex. Everything that changes its inputs also calls
// Uwake, so threads that wait (the parser for a complete line, a query
// handler for output room, a writer for room) wait on one condition instead
// of spinning.
#pragma once

#include <atomic>
#include <functional>

enum : unsigned char {
    UMX_IDLE = 0, UMX_READ, UMX_QUERY, UMX_SEND, UMX_RESPONSE, UMX_DONE, UMX_DEADLOCK,
    UMX_STATE_COUNT
};

enum : unsigned short {
    UMX_INPUT_PENDING = 0x001,      // input waits outside the ring (GPIB)
    UMX_READ_REQUEST = 0x002,       // the controller wants response bytes
    UMX_TRIGGER_PENDING = 0x004,    // a trigger waits outside the ring
    UMX_END_PENDING = 0x008,        // the waiting input ends a message
    UMX_MESSAGE_PARSED = 0x010,     // the parser reached the end of the message
    UMX_PARSER_BLOCKED = 0x020,     // a query handler waits for output room
    UMX_OUTPUT_NEARLY_FULL = 0x080, // fewer than UOUTPUT_RESERVE bytes are free
    UMX_PARSER_WANTED = 0x100,      // a newline, END or trigger entered the ring
};

enum : unsigned int {
    UOUTPUT_RESERVE = 396,   // room a query response may need
    ULINE_LIMIT = 1124,      // longest program message line
    UINPUT_LINE_SIZE = 2048,
};

extern std::atomic<unsigned char> Umx_state;
extern std::atomic<unsigned short> Umx_flags;
extern std::atomic<bool> Urmu_unterm;        // a response unit awaits its terminator
extern std::atomic<bool> Uaborting;          // Uabort is running (its re-entry guard)
extern std::atomic<bool> Uoutput_stopped;    // a writer gave up because new input arrived
extern std::atomic<bool> Udcas_pending;
extern std::atomic<bool> Udcas_running;
extern std::atomic<bool> previous_unterm;    // -420 reported and not yet cleared
extern std::atomic<bool> Uparse_running;     // the parser thread works on input
extern std::atomic<bool> forceCommandTreeReset;
extern std::atomic<bool> isIdnQuery;         // the message held *IDN? (set by its handler)
extern char SInput[UINPUT_LINE_SIZE];        // the line being parsed (parser thread only)
extern unsigned short Uhist_count;           // the Ethernet prompt number (under the exchange's lock)
// How long a device clear lets a blocked handler and the transport settle.
extern std::atomic<unsigned int> Udcas_settle_ms;

void Uinit_msgx();
void Umsgx_task();
void Uset_bits_in_Umx_flags(unsigned short bits);
void Uunset_bits_in_Umx_flags(unsigned short bits);
// 1 when a trigger waits, outside the ring or as its next unread byte.
int Uget_pending();
// READ becomes QUERY; every query handler calls it before answering.
void UmxReadtoQuery();
// Moves the state from one value to another when it still holds from.
bool Umx_try_state(unsigned char from, unsigned char to);
void Uabort(short code);
// Asks for a device clear (from a transport) and runs the exchange.
void Urequest_device_clear();
void Udcas();
void Udcas_or_qye();
// Drops the rest of the current line (the parser thread sees it before its
// next command), resets the command tree and the indefinite-response mark.
void Uparser_reset();
// Sets the parser thread to work; it is created on first use and lives on.
void Uparse_thread();
void Uprompt();
void Uprompt1();

// The query preamble's two steps (Parser::signalIfResponseBlocked and
// Parser::waitForParserToUnblock call them).
void Usignal_if_response_blocked();
void Uwait_for_parser_to_unblock();

// Reports a parser or handler result; the end-of-message code is not one.
void Parse_ERR(short code);

// Runs work under the exchange's lock, so that a transport moving the input
// it holds outside the ring does not race the exchange, which moves the same
// input itself in its deadlock state.
void Urun_locked(const std::function<void()>& work);

// Wakes every thread waiting in Uwait_until.
void Uwake();
// Waits until done() holds; done is checked under the wake lock after
// every Uwake.
void Uwait_until(const std::function<bool()>& done);
// The same, giving up after ms milliseconds; whether done() held.
bool Uwait_until_for(const std::function<bool()>& done, unsigned int ms);
// Number of parser resets so far; a change tells waiters their line is gone.
unsigned int Uparser_generation();
// True on the parser thread once an abort, deadlock or device clear has
// taken the command being run: the rest of its output is dropped.
bool Ucommand_cancelled();
// The parser thread runs a command (any thread may ask).
bool Uparser_in_command();
// The parser thread has taken a line from the ring and not yet begun its
// first command (it sets this false only once it runs one).
bool Uparser_line_awaiting_run();
// The port drained the output ring: releases a blocked query handler.
void Uoutput_drained();
