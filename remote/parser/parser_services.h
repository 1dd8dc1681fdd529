#ifndef PARSER_SERVICES_H
#define PARSER_SERVICES_H

// What the native command handlers need of the remote manager and its views,
// as a table of functions that the remote manager installs at start-up
// (tests install fakes). Each entry may be null; the handlers then take the
// answer given with it below.

#include "RemoteTypes.h"

#include <string>

namespace Parser {

struct Services {
    void* context;

    // Waits until every earlier action on the instrument has completed;
    // 0 or a negative code. Null: nothing is ever in flight (0).
    short (*serializeOperation)(void* context);
    // *RST and SYSTem:PRESet: the remote reset. Null: -31746.
    short (*remoteReset)(void* context);
    // *TRG: the group trigger. Null: -31746.
    short (*executeGroupTrigger)(void* context);
    // *PUD may change the protected user data only with adjustment access.
    // Null: no access.
    bool (*isAdjustmentAccessEnabled)(void* context);
    // The *IDN? text: manufacturer, model, serial number and firmware version
    // joined by commas. Null: empty.
    std::string (*identity)(void* context);
    // The answer of a reading query without a valid value. Null: "+9.91E+37".
    std::string (*undefinedValueAsString)(void* context);
    // Makes language the active command language: 1 when it already was,
    // else 0 after the switch. Null: -31746.
    short (*setEmulationMode)(void* context, ENUM_REMLANG language);
};

// Installs services (null: none). They must outlive their installation.
void installServices(const Services* services);

short serializeOperation();
short remoteReset();
short executeGroupTrigger();
bool isAdjustmentAccessEnabled();
std::string identity();
std::string undefinedValueAsString();
// L1, L2, L3 of every language and the hub's language event.
short setRemoteEmulation(ENUM_REMLANG language);

} // namespace Parser

#endif
