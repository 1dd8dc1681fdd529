// The simulated front panel as a program for running the instrument by hand:
// prints the pty's slave path (or links it where --link says), prints every
// command line received, and sends each line typed on standard input as key
// codes. Stops on SIGINT or SIGTERM.
#include "FrontPanelSimulator.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using Kestrune::simulation::FrontPanelSimulator;

namespace {

void usage()
{
    std::cerr << "usage: frontpanel-sim [--link PATH] [--version DIGIT] [--refuse] [--silent]\n";
}

} // namespace

int main(int argc, char** argv)
{
    std::string link;
    char version = '1';
    FrontPanelSimulator::Reply reply = FrontPanelSimulator::Reply::ACKNOWLEDGE;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--link" && i + 1 < argc) {
            link = argv[++i];
        } else if (argument == "--version" && i + 1 < argc && std::strlen(argv[i + 1]) == 1) {
            version = argv[++i][0];
        } else if (argument == "--refuse") {
            reply = FrontPanelSimulator::Reply::REFUSE;
        } else if (argument == "--silent") {
            reply = FrontPanelSimulator::Reply::SILENT;
        } else {
            usage();
            return 2;
        }
    }

    // Block the stop signals in every thread; the main thread waits for them.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    try {
        FrontPanelSimulator simulator;
        simulator.setVersion(version);
        simulator.setReply(reply);
        simulator.setLineObserver([](std::string const& line) { std::cout << "< " << line << std::endl; });
        if (!link.empty())
            simulator.linkTo(link);
        std::cout << simulator.slavePath() << std::endl;
        simulator.start();

        std::thread keys([&simulator] {
            for (std::string line; std::getline(std::cin, line);)
                simulator.send(line);
        });
        keys.detach();

        int signal = 0;
        sigwait(&stopSignals, &signal);
        simulator.stop();
        if (!link.empty())
            ::unlink(link.c_str());
        // The key thread may still sit in a read of standard input.
        std::_Exit(0);
    } catch (std::exception const& error) {
        std::cerr << "frontpanel-sim: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
