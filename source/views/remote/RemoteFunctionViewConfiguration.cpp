// CONFigure and CONFigure? of the remote function view.
#include "RemoteFunctionView.h"

#include "RemoteFunctionConfigurationAction.h"

namespace Kestrune {

short RemoteFunctionView::setConfiguration(REMOTE_FUNCTION function, StringOrNumericParam const& param)
{
    return reported(new RemoteFunctionConfigurationAction(function, param));
}

std::string RemoteFunctionView::configurationAsString() const
{
    return requested<std::string>(new RemoteFunctionConfigurationQueryAction);
}

} // namespace Kestrune
