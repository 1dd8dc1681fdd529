// Response output: the IEEE 488.2 response syntax (units separated by
// semicolons, elements by commas, definite-length blocks, arbitrary ASCII
// responses) over whichever port is active. On GPIB and USBTMC text goes into
// the output ring and a writer waits for room; on Ethernet it is written
// straight to the port driver. In the DEADLOCK state nothing is written.
#pragma once

// Unit brackets.
void Ustart_response();
void Uend_response();
// Ends an arbitrary ASCII unit and marks the indefinite response.
void Uend_aard_response();

// Whole units.
void Uint_response(int value);
void Uunsigned_int_response(unsigned int value);
void Udouble_response(double value);
void Ubool_response(bool value);
void Uprintf_response(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Uprintfast_response(const char* text);
// Control characters escaped as \b \t \n \f \r; no quotes added.
void Ustr_response(const char* text);
void Ubblock_response(const char* text, unsigned int n);
void Ubblock_binary_response(const unsigned char* bytes, unsigned int n);
void Ubblock_binary_response_no_header(const unsigned char* bytes, unsigned int n);

// Comma-list elements: the first after a unit start prints no comma.
// Ustart_comma prints only that comma.
void Ustart_comma();
void Uprintf_comma(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Uprintfast_comma(const char* text);

// Low-level writers. Uprint's newlines end the message (END on GPIB and
// USBTMC, the line-end setting on Ethernet); it stops only for a device clear
// or an abort. The others also stop when new input arrives while a response
// is due, and then mark the output stopped for the rest of the message.
void Uprint(const char* text);
void Uprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Uprint_no_newline(const char* text);
void Uprintf_no_newline(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Uprint_raw(const unsigned char* bytes, unsigned int n);
void Uprint_eoi(const unsigned char* bytes, unsigned int n);
// Arbitrary ASCII response data; false (nothing printed) during a device
// clear or an abort.
bool Uprint_aard(const char* text);
bool Uprintf_aard(const char* format, ...) __attribute__((format(printf, 1, 2)));
// The response message terminator: untranslated, END on its last byte.
void Uprint_terminator(const char* eol);

// Digits of the definite-length block header for n bytes.
unsigned int Ublock_digits(unsigned int n);
