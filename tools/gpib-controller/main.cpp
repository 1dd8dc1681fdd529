// gpib-controller [--port N] [--read-wait MS]: the LAN/GPIB gateway on the
// bus of the instrument's board ("/dev/gpib0" below KESTRUNE_ROOT).
#include "GpibBoard.h"
#include "GpibBus.h"
#include "GpibGateway.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

constexpr const char* USAGE =
    "usage: gpib-controller [--port N] [--read-wait MS]\n"
    "  The LAN/GPIB gateway onto the bus of the instrument's GPIB board (below KESTRUNE_ROOT).\n"
    "  --port N        TCP port on 127.0.0.1 to listen on (default 1234, 0 for any free one)\n"
    "  --read-wait MS  how long the answer to a query waits for the instrument's next byte\n"
    "                  (default 10000)\n"
    "  A client's lines go to the instrument; after a query (a line with '?') its answer comes\n"
    "  back. ++auto 1 reads after every line, ++read reads once, each waiting up to the client's\n"
    "  read time-out (++read_tmo_ms N, default 1000); ++addr N sends what follows to the device\n"
    "  at primary address N (++addr alone answers it; by default the instrument's own);\n"
    "  ++spoll, ++clr, ++trg, ++ifc, ++loc and ++llo act on the bus.\n";

struct Options
{
    unsigned long port = GpibGateway::DEFAULT_PORT;
    unsigned long readWait = 10000;
};

// False (with the reason on stderr) when an option is unknown or its value
// is no number in range.
bool parse(int argc, char** argv, Options& options)
{
    // Arguments are taken in pairs, a name and then its value, so argv[i] is the name in each
    // pass: "--port 5 --read-wait 20" is read at i = 1 and i = 3. An option given twice keeps its
    // last value.
    for (int i = 1; i < argc; i += 2) {
        const bool isPort = std::strcmp(argv[i], "--port") == 0;
        if (!isPort && std::strcmp(argv[i], "--read-wait") != 0) {
            std::fprintf(stderr, "gpib-controller: unknown option %s\n", argv[i]);
            return false;
        }
        // Checked before argv[i + 1] is read as a number: past the last argument that entry is the
        // null pointer.
        if (i + 1 == argc) {
            std::fprintf(stderr, "gpib-controller: %s needs a value\n", argv[i]);
            return false;
        }
        char* end = nullptr;
        const unsigned long value = std::strtoul(argv[i + 1], &end, 10);
        // An empty value needs its own test, because strtoul then leaves end at the terminator
        // just as after a good number. "12x" fails as end stops at the x. The port is held to
        // 65535 so that the cast to unsigned short in main loses nothing.
        if (*argv[i + 1] == '\0' || *end != '\0' || (isPort && value > 65535)) {
            std::fprintf(stderr, "gpib-controller: bad value %s\n", argv[i + 1]);
            return false;
        }
        (isPort ? options.port : options.readWait) = value;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Help counts only as the sole argument and goes to stdout with status 0; a bad command line
    // prints the same text to stderr and ends with 2, a gateway that does not listen with 1.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(USAGE, stdout);
        return 0;
    }
    Options options;
    if (!parse(argc, argv, options)) {
        std::fputs(USAGE, stderr);
        return 2;
    }
    // Declared before the gateway that is given it, so it is destroyed after the gateway.
    gpibio::GpibBusClient bus(gpibio::busSocketPath());
    GpibGateway gateway(bus, static_cast<unsigned short>(options.port));
    if (!gateway.listening())
        return 1;
    gateway.readWaitMs = static_cast<unsigned int>(options.readWait);
    std::printf("gpib-controller: 127.0.0.1:%u -> %s\n", gateway.port(), gpibio::busSocketPath().c_str());
    // When stdout is a pipe or a file it is buffered in full, and without the flush a script
    // waiting for the port would not see this line while run() is at work.
    std::fflush(stdout);
    gateway.run();
    return 0;
}
