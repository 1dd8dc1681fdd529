/*
 * Runs a small test command set behind the LanguageDispatcher interface. The engine reaches
 * runNext through the dispatcher, one command per call; runNext cuts the next piece off the
 * message and hands it to run, which logs it, upper-cases the header and tries the added commands
 * before the fixed table. Handlers return 0 or an error code, and the built-in ones that answer
 * call queryPreamble before they produce output. The log and the added commands are shared state
 * behind one mutex, which is not held while a handler runs.
 */
#include "StubLanguage.h"

#include "RemoteStatus.h"
#include "event.h"
#include "remmain.h"
#include "umsgx.h"
#include "uoutput.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace stub {
namespace {

// Guards s_extraCommands as well as s_log. It is not recursive, so code holding it must not call a
// function that locks it again.
std::mutex s_logMutex;
std::vector<std::string> s_log;
std::map<std::string, ExtraCommand> s_extraCommands;

bool parseNumber(const std::string& text, long* value)
{
    // strtol turns an empty string into 0 with end at the terminator, which the last test would
    // accept as a number.
    if (text.empty())
        return false;
    char* end = nullptr;
    *value = std::strtol(text.c_str(), &end, 10);
    return *end == '\0';
}

short parseMask(const std::string& parameter, unsigned char* mask)
{
    // Text that is no number gives -32664 and a number outside 0 to 255 gives -31762, so "abc"
    // gets the first and "256" the second. The mask is written only on success.
    long value = 0;
    if (!parseNumber(parameter, &value))
        return -32664;
    if (value < 0 || value > 255)
        return -31762;
    *mask = static_cast<unsigned char>(value);
    return 0;
}

using Handler = short (*)(const std::string& parameter);

short idn(const std::string&)
{
    if (short refused = queryPreamble())
        return refused;
    isIdnQuery = true;
    Ustart_response();
    Uprint_aard("QUARL,STUB,0,0");
    Uend_aard_response();
    return 0;
}

// The getter is a template argument, so each register gets a plain function that fits Handler.
template <unsigned char (RemoteStatus::*Get)()>
short byteQuery(const std::string&)
{
    if (short refused = queryPreamble())
        return refused;
    Uint_response((RemoteStatus::instance().*Get)());
    return 0;
}

template <int (RemoteStatus::*Set)(unsigned char)>
short setMask(const std::string& parameter)
{
    unsigned char mask = 0;
    if (short error = parseMask(parameter, &mask))
        return error;
    return static_cast<short>((RemoteStatus::instance().*Set)(mask));
}

short cls(const std::string&)
{
    RemoteStatus::instance().clear();
    return 0;
}

short nothing(const std::string&)
{
    return 0;
}

short errorQuery(const std::string&)
{
    if (short refused = queryPreamble())
        return refused;
    // Popping comes after the preamble, so a refused query takes no error off.
    const RemoteError error = RemoteStatus::instance().popError();
    Uprintf_response("%d,\"%s\"", error.code(), error.text().c_str());
    return 0;
}

short pushCode(const std::string& parameter)
{
    long code = 0;
    if (!parseNumber(parameter, &code))
        return -32664;
    RemoteStatus::instance().pushError(static_cast<short>(code));
    return 0;
}

short bigQuery(const std::string& parameter)
{
    // A bad size is turned down before queryPreamble, so none of the preamble's steps run for it.
    long size = 0;
    if (!parseNumber(parameter, &size) || size < 0)
        return -32664;
    if (short refused = queryPreamble())
        return refused;
    const std::string data = bigBlockData(static_cast<unsigned int>(size));
    Ubblock_binary_response(reinterpret_cast<const unsigned char*>(data.data()),
                            static_cast<unsigned int>(data.size()));
    return 0;
}

// L1, L2, L3: the language switch, through the hub's language event
// (native 1, 4470A 2, 3458A 4).
template <unsigned int LANGUAGE_BIT>
short switchLanguage(const std::string&)
{
    EVTnotifier.notify(REM_LANGUAGE_EVENT, LANGUAGE_BIT).signal();
    return 0;
}

struct Command
{
    const char* header;
    Handler handler;
};

// run compares these exactly with an upper-cased header, so entries must be upper case, and "*SRE"
// and "*SRE?" are separate commands.
const Command COMMANDS[] = {
    {"*IDN?", idn},
    {"*STB?", byteQuery<&RemoteStatus::stb>},
    {"*ESR?", byteQuery<&RemoteStatus::esr>},
    {"*SRE", setMask<&RemoteStatus::setSre>},
    {"*SRE?", byteQuery<&RemoteStatus::sre>},
    {"*ESE", setMask<&RemoteStatus::setEse>},
    {"*ESE?", byteQuery<&RemoteStatus::ese>},
    {"*CLS", cls},
    {"*TRG", nothing}, {"SYST:ERR?", errorQuery}, {"ERR", pushCode}, {"BIG?", bigQuery},
    {"L1", switchLanguage<1>}, {"L2", switchLanguage<2>}, {"L3", switchLanguage<4>},
};

std::string trimmed(const std::string& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    // Without this exit substr would get npos as its start and throw.
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

short run(const std::string& command)
{
    {
        // Logged before the lookup, so unknown and failing commands show up too.
        std::lock_guard<std::mutex> lock(s_logMutex);
        s_log.push_back(command);
    }
    // "*sre 16" becomes header "*SRE" and parameter "16"; with no blank the whole text is the
    // header.
    const auto blank = command.find_first_of(" \t");
    std::string header = command.substr(0, blank);
    const std::string parameter = blank == std::string::npos ? "" : trimmed(command.substr(blank));
    std::transform(header.begin(), header.end(), header.begin(),
                   [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    // Copied under the lock and called after its release, because an added command may itself call
    // commandLog or setExtraCommand, which lock the same mutex.
    ExtraCommand extra;
    {
        std::lock_guard<std::mutex> lock(s_logMutex);
        const auto found = s_extraCommands.find(header);
        if (found != s_extraCommands.end())
            extra = found->second;
    }
    if (extra)
        return extra(parameter);
    for (const Command& entry : COMMANDS)
        if (header == entry.header)
            return entry.handler(parameter);
    // An unknown header of letters alone is accepted and does nothing: "FOO" returns 0, while
    // "FOO?" and "FOO1" return UERR_SYNTAX.
    const bool lettersOnly = std::all_of(header.begin(), header.end(),
                                         [](unsigned char c) { return std::isalpha(c); });
    return lettersOnly ? 0 : UERR_SYNTAX;
}

short runNext(void*, const char** cursor, bool)
{
    for (;;) {
        const char* start = *cursor;
        if (*start == '\0')
            return UERR_END_OF_MESSAGE;
        // The cursor moves past the separator before the command runs, so a failing command is not
        // met again. In "*CLS;;ERR 5" the first call stops at the second ';', and the next call
        // skips the empty piece and runs "ERR 5".
        const char* end = std::strchr(start, ';');
        const std::size_t length = end ? static_cast<std::size_t>(end - start) : std::strlen(start);
        *cursor = start + length + (end ? 1 : 0);
        const std::string command = trimmed(std::string(start, length));
        if (!command.empty())
            return run(command);
    }
}

const LanguageDispatcher STUB = {nullptr, runNext, nullptr, nullptr};

} // namespace

const LanguageDispatcher& language()
{
    return STUB;
}

std::vector<std::string> commandLog()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    return s_log;
}

void clearCommandLog()
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    s_log.clear();
}

short queryPreamble()
{
    // The refusal is tested after the wait and before UmxReadtoQuery, which a refused query does
    // not reach.
    Usignal_if_response_blocked();
    Uwait_for_parser_to_unblock();
    if (RemoteStatus::instance().indefiniteResponseSent())
        return UERR_QUERY_AFTER_INDEFINITE;
    UmxReadtoQuery();
    return 0;
}

void setExtraCommand(const std::string& header, ExtraCommand handler)
{
    std::lock_guard<std::mutex> lock(s_logMutex);
    if (handler)
        s_extraCommands[header] = std::move(handler);
    else
        s_extraCommands.erase(header);
}

std::string bigBlockData(unsigned int n)
{
    std::string data(n, 'A');
    // The letters start over every 26 bytes: n = 28 gives A to Z, then A and B.
    for (unsigned int i = 0; i < n; ++i)
        data[i] = static_cast<char>('A' + i % 26);
    return data;
}

} // namespace stub
