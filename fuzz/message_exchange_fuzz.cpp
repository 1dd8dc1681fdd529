// The message exchange fed as a port driver feeds it: program bytes with and
// without END, device triggers, device clears and talk requests in any order,
// on GPIB, Ethernet and USBTMC, with the stub language behind it. Whatever
// comes, a device clear settles the exchange and a query is answered after it.
//
// Input: the first byte picks the port; then each step is one byte, whose
// low three bits say what the controller does and whose upper bits how many
// of the following bytes it writes.
#include "FakePort.h"
#include "RemoteSettings.h"
#include "StubLanguage.h"
#include "umsgx.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

MemoryRemoteSettings* s_pSettings = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    s_pSettings = new MemoryRemoteSettings;
    RemoteSettings::install(s_pSettings);
    Udcas_settle_ms = 0;
    for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470, REMLANG_3458})
        Uregister_language(language, &stub::language());
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The stub's block query makes a response of any size asked: not the
    // exchange's concern, and a size of gigabytes only exhausts memory.
    if (size < 1 || size > 4096 || memmem(data, size, "BIG", 3) != nullptr)
        return 0;
    const ENUM_REMPORT ports[] = {REMPORT_GPIB, REMPORT_ETHERNET, REMPORT_USBTMC};
    s_pSettings->setValue(nv::REM_LANG, REMLANG_NATIVE, false);
    stub::clearCommandLog();
    auto port = std::make_unique<FakePort>(ports[data[0] % 3]);
    resetEngineForTest();

    for (size_t at = 1; at < size;) {
        const uint8_t step = data[at++];
        const size_t count = std::min<size_t>(step >> 3, size - at);
        const std::string bytes(reinterpret_cast<const char*>(data + at), count);
        switch (step & 7) {
        case 0:
        case 1:
        case 2:
            port->write(bytes);
            at += count;
            break;
        case 3:
            port->write(bytes, true);
            at += count;
            break;
        case 4:
            port->trigger();
            break;
        case 5:
            port->deviceClear();
            break;
        case 6:
            port->requestRead();
            break;
        case 7:
            port->read(count, std::chrono::milliseconds(1));
            break;
        }
    }
    // A response the controller never reads holds the exchange: the clear
    // is what ends it.
    port->deviceClear();
    check(port->waitQuiet(), "the exchange does not settle after a device clear");
    s_pSettings->setValue(nv::REM_LANG, REMLANG_NATIVE, false);
    // Bytes sent before the clear may still wait unread on Ethernet: only
    // what is sent from here on counts.
    const std::size_t before = port->sent().size();
    port->write("*IDN?\n", true);
    std::string answer;
    for (int read = 0; read < 2 && answer.find("QUARL,STUB") == std::string::npos; ++read) {
        port->read();
        answer = port->sent().substr(before);
    }
    check(answer == "QUARL,STUB,0,0\n", "no answer after a device clear");
    check(port->waitQuiet(), "the exchange does not settle after the answer");
    return 0;
}
