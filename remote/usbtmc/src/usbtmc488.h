// The USBTMC/USB488 function driver on FunctionFS: loads the gadget with the
// instrument's identity, writes descriptors and strings to ep0 and runs the
// control, bulk-out and interrupt threads. The instrument hands it an event
// handler and talks to it with usbtmc488_message.
#pragma once

#include <cstdint>

enum USBTMC488_MSG_TYPE : std::uint32_t {
    USBTMC488_MSG_DEVICE_CLEAR = 0,
    USBTMC488_MSG_DATA_WITHOUT_EOM = 1,
    USBTMC488_MSG_DATA_WITH_EOM = 2,
    USBTMC488_MSG_DATA_REQUESTED = 3,
    USBTMC488_MSG_DEVICE_TRIGGER = 4,
    USBTMC488_MSG_UPDATE_STATUS_BYTE = 5,
    USBTMC488_MSG_REQUEST_SERVICE = 6,
    USBTMC488_MSG_REN_ENABLE = 7,
    USBTMC488_MSG_REN_DISABLE = 8,
    USBTMC488_MSG_GOTO_LOCAL = 9,
    USBTMC488_MSG_CANCEL_IO = 10,
    USBTMC488_MSG_DEVICE_CLEAR_DONE = 11,
    USBTMC488_MSG_FREE_REQUEST_MSG = 12,
    USBTMC488_MSG_GOTO_LOCAL_LOCKOUT = 13,
    USBTMC488_MSG_UPDATE_LOCAL_STATUS_BYTE = 14,
};

enum USBTMC488_STATUS : int {
    USBTMC488_SUCCESS = 0,
    USBTMC488_FAILED = 1,
    USBTMC488_INTERFACE_ALREADY_ENABLED = 2,
    USBTMC488_INTERFACE_NOT_ENABLED = 3,
    USBTMC488_NO_DATA_REQUESTED = 4,
};

struct USBTMC488_DATA
{
    std::uint32_t length;
    unsigned char* buffer;
};

struct USBTMC488_MESSAGE
{
    std::uint32_t type;
    std::uint8_t value;
    USBTMC488_DATA* data;
};

enum : unsigned int { USBTMC488_STRING_SIZE = 128 };

struct USBTMC488_DEVICE_INFO
{
    std::uint16_t vendorId;
    std::uint16_t productId;
    std::uint16_t deviceRelease;
    char manufacturer[USBTMC488_STRING_SIZE];
    char product[USBTMC488_STRING_SIZE];
    char serialNumber[USBTMC488_STRING_SIZE];
    char configuration[USBTMC488_STRING_SIZE];
    char interface[USBTMC488_STRING_SIZE];
};

typedef void (*USBTMC488_EVENT_HANDLER)(const USBTMC488_MESSAGE*);

struct USBTMC488_THREAD_INFO
{
    long threadId;
    char name[64];
};

int usbtmc488_enable_interface(const USBTMC488_DEVICE_INFO* info, USBTMC488_EVENT_HANDLER handler);
int usbtmc488_disable_interface();
int usbtmc488_message(USBTMC488_MESSAGE* message);
bool usbtmc488_interface_enabled();
void usbtmc488_set_verbosity(unsigned int bits);
unsigned int usbtmc488_get_verbosity();
const char* usbtmc488_show_verbosity_bits();
const char* usbtmc488_status_to_string(int code);
const char* usbtmc488_msg_type_to_string(unsigned int code);
void usbtmc488_get_thread_info(int* count, USBTMC488_THREAD_INFO** array);
void usbtmc488_tsprintf(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Sleeps for ms milliseconds (below 1000), scaled by the settle scale.
void usbtmc488_usleep(unsigned int ms);
// Scales the driver's settle sleeps (enable, disable, I/O stop): 1 keeps the
// given times, 0 skips them (tests).
void usbtmc488_set_settle_scale(unsigned int scale);
