// gpib-controller [--port N] [--read-wait MS]: the LAN/GPIB gateway on the
// bus of the instrument's board ("/dev/gpib0" below KESTRUNE_ROOT).
#include "GpibBoard.h"
#include "GpibBus.h"
#include "GpibGateway.h"
#include "RemoteTypes.h"
#include "nv.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The language the instrument reports in its store below KESTRUNE_ROOT,
// read afresh each time: the instrument writes it whichever port or the
// panel switches it.
bool instrumentTalksUnasked()
{
    nv::init();
    int language = REMLANG_NATIVE;
    nv::get(nv::REM_LANG, &language, nv::CURRENT);
    return language == REMLANG_3458;
}

} // namespace

int main(int argc, char** argv)
{
    unsigned long port = GpibGateway::DEFAULT_PORT;
    unsigned long readWait = 10000;
    for (int i = 1; i + 1 < argc; i += 2) {
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[i + 1], &end, 10);
        if (*end != '\0' || (std::strcmp(argv[i], "--port") == 0 && value > 65535)) {
            std::fprintf(stderr, "gpib-controller: bad value %s\n", argv[i + 1]);
            return 2;
        }
        if (std::strcmp(argv[i], "--port") == 0)
            port = value;
        else if (std::strcmp(argv[i], "--read-wait") == 0)
            readWait = value;
        else {
            std::fprintf(stderr, "usage: gpib-controller [--port N] [--read-wait MS]\n");
            return 2;
        }
    }
    const char* root = std::getenv("KESTRUNE_ROOT");
    nv::setRoot(root != nullptr ? root : "");
    gpibio::GpibBusClient bus(gpibio::busSocketPath());
    GpibGateway gateway(bus, instrumentTalksUnasked, static_cast<unsigned short>(port));
    if (!gateway.listening())
        return 1;
    gateway.readWaitMs = static_cast<unsigned int>(readWait);
    std::printf("gpib-controller: 127.0.0.1:%u -> %s\n", gateway.port(), gpibio::busSocketPath().c_str());
    std::fflush(stdout);
    gateway.run();
    return 0;
}
