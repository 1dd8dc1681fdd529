/*
 * Connects the parser to the remote side: a constant table of callbacks is installed first, then
 * the native language, then the command groups one after another. The callbacks look up
 * RemoteManager and its views on each call, so the table itself holds no pointer to them.
 */
#include "NativeCommandSet.h"

#include "RemoteManager.h"
#include "commands/CalculateCommands.h"
#include "commands/CalibrationCommands.h"
#include "commands/CommunicationCommands.h"
#include "commands/ConfigureCommands.h"
#include "commands/CounterCommands.h"
#include "commands/Emulation3458Commands.h"
#include "commands/Emulation4470Commands.h"
#include "commands/MeasurementCommands.h"
#include "commands/RfPowerCommands.h"
#include "commands/RouteDisplayCommands.h"
#include "commands/SenseCommands.h"
#include "commands/ShuntCommands.h"
#include "commands/SystemCommands.h"
#include "commands/TemperatureCommands.h"
#include "commands/TriggerCommands.h"
#include "native_language.h"
#include "parser_errors.h"
#include "parser_services.h"

namespace Kestrune {
namespace {

// The entries are positional and must keep the order of the members of Parser::Services. The
// lambdas ignore their void* argument; those that test for a manager or view answer
// PARSER_ERR_UNAVAILABLE when there is none, or an empty string for the identity.
const Parser::Services SERVICES = {
    nullptr,
    [](void*) { return RemoteManager::serializeOperation(); },
    [](void*) -> short {
        RemoteManager* manager = RemoteManager::m_pInstance;
        return manager ? manager->remoteReset() : short(PARSER_ERR_UNAVAILABLE);
    },
    [](void*) -> short {
        RemoteMeasurement* measurement = RemoteManager::measurementConfiguration();
        return measurement ? measurement->executeGroupTrigger() : short(PARSER_ERR_UNAVAILABLE);
    },
    [](void*) { return RemoteManager::isAdjustmentAccessEnabled(); },
    [](void*) {
        RemotePortsView* ports = RemoteManager::portConfiguration();
        return ports ? ports->identity() : std::string();
    },
    [](void*) { return RemoteManager::undefinedValueAsString(); },
    [](void*, ENUM_REMLANG language) -> short {
        RemotePortsView* ports = RemoteManager::portConfiguration();
        if (!ports)
            return PARSER_ERR_UNAVAILABLE;
        // The caller can tell three answers apart: the error above, 1 for an accepted mode and 0
        // for a refused one.
        return ports->setEmulationMode(language) ? 1 : 0;
    },
};

} // namespace

void installNativeCommandSet()
{
    // The parser gets the table's address, which stays valid because SERVICES has static storage.
    Parser::installServices(&SERVICES);
    Parser::registerNativeLanguage();
    installCalculateCommands();
    installRouteDisplayCommands();
    installSystemCommands();
    installCommunicationCommands();
    installTriggerCommands();
    installSenseCommands();
    installMeasurementCommands();
    installConfigureCommands();
    installEmulation3458Commands();
    installCounterCommands();
    installRfPowerCommands();
    installShuntCommands();
    installTemperatureCommands();
    installCalibrationCommands();
    installEmulation4470Commands();
}

} // namespace Kestrune
