#include "commands/Emulation3458Commands.h"

#include "commands/Emulation3458Handlers.h"

#include "RemoteMeasurement.h"

namespace Kestrune {
namespace {

// The format the 3458A answers in; NORM until the view exists.
Parser::QUERY_FORMAT_3458 queryFormat()
{
    Remote3458FunctionView const* pView = RemoteManager::hp3458Configuration();
    return pView != nullptr ? Parser::QUERY_FORMAT_3458(pView->queryFormat()) : Parser::QUERY_FORMAT_NORM;
}

// A reading for a controller that reads without having asked.
bool unqueriedReading(bool send)
{
    RemoteMeasurement* pMeasurement = RemoteManager::measurementConfiguration();
    return pMeasurement != nullptr && pMeasurement->fetchMeasurementsFor3458(send);
}

} // namespace

void installEmulation3458Commands()
{
    Em3458::installFunctionHandlers();
    Em3458::installTriggerHandlers();
    Em3458::installMathHandlers();
    Em3458::installSystemHandlers();
    Parser::set3458QueryFormatReader(queryFormat);
    Parser::setUnqueriedReading3458(unqueriedReading);
}

} // namespace Kestrune
