// The simulated front panel as a program for running the instrument by hand:
// prints the pty's slave path (or links it where --link says), then takes key
// names typed on standard input ("help" lists them) and sends their codes,
// and prints the lamp and backlight changes the instrument commands (any
// other command line as it came). Stops on SIGINT or SIGTERM.
#include "FrontPanelManager.h"
#include "FrontPanelSimulator.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <map>
#include <mutex>
#include <pthread.h>
#include <thread>
#include <unistd.h>

using Kestrune::FrontPanelManager;
using Kestrune::simulation::FrontPanelSimulator;

namespace {

void usage()
{
    std::cerr << "usage: frontpanel-sim [--link PATH] [--version DIGIT] [--refuse] [--silent]\n";
}

// The panel's keys by name, from the instrument's own key table.
std::map<std::string, char> keyCodes()
{
    std::map<std::string, char> codes;
    for (int code = 1; code < 128; ++code) {
        const FrontPanelManager::KEY_MAPPING key = FrontPanelManager::findKey(int8_t(code));
        if (!key.name.isEmpty())
            codes.emplace(key.name.toStdString(), char(code));
    }
    return codes;
}

void printHelp(std::map<std::string, char> const& codes)
{
    std::cout << "keys:";
    for (auto const& key : codes)
        std::cout << "  " << key.first;
    std::cout << std::endl;
}

std::string trimmed(std::string const& text)
{
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return std::string();
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Prints what the instrument changed on the panel; called on the
// simulator's thread, one line at a time.
class PanelPrinter
{
public:
    explicit PanelPrinter(FrontPanelSimulator const& panel)
        : m_panel(panel)
    {
    }

    void operator()(std::string const& line)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (line.rfind('L', 0) == 0) {
            const std::map<int, bool> leds = m_panel.leds();
            for (auto const& led : leds) {
                const auto previous = m_leds.find(led.first);
                if (previous == m_leds.end() || previous->second != led.second)
                    std::cout << "lamp " << led.first << (led.second ? " on" : " off") << std::endl;
            }
            m_leds = leds;
        } else if (line.rfind("P3,", 0) == 0) {
            std::cout << "backlight " << line.substr(3) << std::endl;
        } else {
            std::cout << "< " << line << std::endl;
        }
    }

private:
    FrontPanelSimulator const& m_panel;
    std::mutex m_mutex;
    std::map<int, bool> m_leds;
};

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
        PanelPrinter printer(simulator);
        simulator.setLineObserver([&printer](std::string const& line) { printer(line); });
        if (!link.empty())
            simulator.linkTo(link);
        std::cout << simulator.slavePath() << std::endl;
        simulator.start();

        const std::map<std::string, char> codes = keyCodes();
        std::thread keys([&simulator, &codes] {
            for (std::string line; std::getline(std::cin, line);) {
                const std::string name = trimmed(line);
                const auto key = codes.find(name);
                if (name.empty())
                    continue;
                if (name == "help")
                    printHelp(codes);
                else if (key != codes.end())
                    simulator.send(std::string(1, key->second));
                else
                    std::cout << "no key \"" << name << "\" (help lists them)" << std::endl;
            }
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
