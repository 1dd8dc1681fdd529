#include "KestruneApplication.h"

#include "Errors.h"
#include "ThreadHandOver.h"

#include <exception>

KestruneApplication::KestruneApplication(int& argc, char** argv)
    : QApplication(argc, argv)
{
    Kestrune::watchQueuedSignals();
}

bool KestruneApplication::notify(QObject* receiver, QEvent* event)
{
    // Events posted from other threads were announced when posted.
    Kestrune::acknowledgeDelivery(event);
    try {
        return QApplication::notify(receiver, event);
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
    return false;
}
