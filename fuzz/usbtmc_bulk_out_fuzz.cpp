// USBTMC bulk-out packets as a host may send them: any headers, sizes,
// attributes and payload cut into packets of any length reach the port
// without a crash, and once the host disables and enables the function and
// the device is cleared, a query is answered as usual.
//
// Input: packets, each a length byte (times 4) and that many bytes.
#include "FakeFunctionFs.h"
#include "FakePort.h"
#include "GadgetControl.h"
#include "RemoteSettings.h"
#include "ScratchFolder.h"
#include "StubLanguage.h"
#include "umsgx.h"
#include "UsbHostSimulator.h"
#include "UsbTmc.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <thread>

namespace {

void check(bool condition, const char* what)
{
    if (!condition) {
        fprintf(stderr, "%s\n", what);
        abort();
    }
}

functionfs::FakeFunctionFs* s_pFunctionFs = nullptr;
UsbHostSimulator* s_pHost = nullptr;
FakePort* s_pHub = nullptr;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("KESTRUNE_ROOT", Fuzzing::scratchFolder("kestrune-usb-fuzz").c_str(), 1);
    functionfs::GadgetControl::install(new functionfs::RecordingGadgetControl);
    s_pFunctionFs = new functionfs::FakeFunctionFs;
    functionfs::FunctionFsFiles::install(s_pFunctionFs);
    usbtmc488_set_settle_scale(0);
    usb::usbCablePollMs = 2;
    usb::usbStartSettleMs = 0;
    RemoteSettings::install(new MemoryRemoteSettings);
    Udcas_settle_ms = 0;
    for (ENUM_REMLANG language : {REMLANG_NATIVE, REMLANG_4470, REMLANG_3458})
        Uregister_language(language, &stub::language());
    s_pHub = new FakePort(REMPORT_USBTMC);
    resetEngineForTest();
    // Any ids but zero switch the port on.
    usb::USBportRem.setIdentity({0x1234, 0xABCD, "K", "1"});
    std::thread([] { usb::USBTMCentry(); }).detach();
    s_pHost = new UsbHostSimulator(*s_pFunctionFs);
    check(s_pFunctionFs->waitInitWrites(2, std::chrono::seconds(10)), "the function does not start");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    check(s_pHost->enable(), "the endpoints do not open");
    const int bulkOut = s_pFunctionFs->hostEnd(2);
    for (size_t at = 0; at < size;) {
        const size_t wanted = data[at++] * 4u;
        const size_t length = std::min(wanted, size - at);
        if (::send(bulkOut, data + at, length, MSG_NOSIGNAL | MSG_DONTWAIT) < 0)
            break;
        at += length;
    }
    check(s_pHost->disable(), "the endpoints do not close");
    s_pHub->deviceClear();
    check(s_pHub->waitQuiet(), "the exchange does not settle");

    check(s_pHost->enable(), "the endpoints do not open again");
    check(s_pHost->sendOut("*IDN?\n", 1), "a query cannot be sent");
    std::string answer;
    for (auto const& transfer : s_pHost->readMessage(2, 16384))
        answer += transfer.payload;
    if (answer != "QUARL,STUB,0,0\n")
        fprintf(stderr, "answer: '%s'\n", answer.c_str());
    check(answer == "QUARL,STUB,0,0\n", "the query is not answered");
    check(s_pHost->disable(), "the endpoints do not close");
    return 0;
}
