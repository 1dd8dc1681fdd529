// The input and output rings between the remote ports and the parser. Every
// byte carries a flag byte: 1 data, 2 device trigger marker, 4 END. The input
// ring is written by the active transport and read by the parser thread; the
// output ring is written by the response output (under ObuffMutex) and
// drained by Isend into the port driver. Each ring holds at most size - 1
// bytes; queueing into the output ring is all or nothing.
#pragma once

#include <atomic>
#include <cstdint>

enum : unsigned char { IFLAG_DATA = 1, IFLAG_TRIGGER = 2, IFLAG_END = 4 };
enum : unsigned int { IINPUT_SIZE = 4096, IOUTPUT_SIZE = 65536, IGPIB_LINE_SIZE = 1025 };

template <unsigned int SIZE>
struct IRING
{
    std::atomic<std::uint32_t> read{0};
    std::atomic<std::uint32_t> write{0};
    unsigned char data[SIZE];
    unsigned char flags[SIZE];

    unsigned int used() const { return (write.load() + SIZE - read.load()) % SIZE; }
    unsigned int space() const { return SIZE - 1 - used(); }
    bool empty() const { return read.load() == write.load(); }
};

extern IRING<IINPUT_SIZE> Iinput;
extern IRING<IOUTPUT_SIZE> Ioutput;

// Lets the active port's driver prepare its device.
void Iinit();
void Iclear_ibuf();
// Empties the output ring and clears the message-available bit.
void Iclear_obuf();
unsigned int Iiqspace();
unsigned int Ioqspace();

// Output side. Each queues the whole text or nothing; false asks the caller
// to retry once the port has drained the ring.
bool Iprint(const char* text, bool endOnNewline);
bool Iprint_eoi(const unsigned char* bytes, unsigned int n);
bool Iprint_raw(const unsigned char* bytes, unsigned int n);
// Starts a GPIB transfer when the controller is reading.
void Ibrq();
// Hands everything queued to the active port's driver; the driver's result.
int Isend();
int gpibIsend(unsigned int n, bool eoi);
int usbIsend(unsigned int n, bool eoi);

// Input side, for the transports. Queues n bytes (the last with END when
// endOnLast), all or nothing; a newline, END or trigger that enters the ring
// asks for the parser (UMX_PARSER_WANTED) and wakes it.
bool Iput_input(const unsigned char* bytes, unsigned int n, bool endOnLast);
// A device trigger in a slot of its own.
bool Iput_trigger();
// Moves input waiting outside the ring (the GPIB line buffer, a pending END
// or trigger) into it, when all of it fits; whether it moved. For a transport
// that runs the message exchange itself next.
bool Imove_pending_input();
// The same, then asks the hub to run the exchange when the parser is wanted.
void Ipending_input();
// The GPIB line buffer and the count of bytes it holds.
unsigned char* pointerToLineBuffer();
void IsetLineBufferCount(unsigned int count);
unsigned int IlineBufferCount();

// Parser side: look at unread input and take it.
unsigned int Iinput_count();
unsigned char Iinput_byte(unsigned int offset);
unsigned char Iinput_flags(unsigned int offset);
void Iinput_consume(unsigned int n);
