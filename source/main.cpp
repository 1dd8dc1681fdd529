// Before any Qt header: the parser's types use the name `slots`.
#include "par_3458_exec.h"
#include "par_3458_helpers.h"
#include "par_4470_exec.h"

#include "Errors.h"
#include "InstrumentException.h"
#include "KestruneApplication.h"
#include "QuitOnSignals.h"
#include "RunGuard.h"
#include "SingleInstanceObjects.h"
#include "StoredFile.h"
#include "FrontPanelManager.h"
#include "GpibDirectSend.h"
#include "RemoteManager.h"
#include "setup/Capabilities.h"
#include "UiManager.h"
#include "NativeCommandSet.h"
#include "LanguageDispatcher.h"
#include "gpibtask.h"

#include <QDebug>
#include <QResource>

#include <csignal>
#include <exception>
#include <memory>

using namespace Kestrune;

namespace {

void onTerminate()
{
    Kestrune::postError(EXCEPTION_ERROR, QStringLiteral("Unknown exception - terminate. %1, %2, %3")
                                             .arg(QString::fromUtf8(__FILE__).section(QLatin1Char('/'), -1))
                                             .arg(__LINE__)
                                             .arg(QString::fromUtf8(Q_FUNC_INFO)));
}

int run(int argc, char** argv)
{
    qSetMessagePattern(QStringLiteral("%{message}"));
    QGuiApplication::setDesktopSettingsAware(false);
    // Owned until the process ends: the managers created below are not
    // deleted when start-up throws, and may still refer to it.
    auto* application = new KestruneApplication(argc, argv);
    // Ctrl-C and a stop request end the event loop, so the shutdown below runs.
    QuitOnSignals quitOnSignals({SIGINT, SIGTERM});
    QObject::connect(&quitOnSignals, &QuitOnSignals::quitRequested, application, &QCoreApplication::quit);

    // Only now that no other instance can be writing them.
    StoredFile::removeLeftovers();
    InstrumentException::openLog();
    createSingleInstanceObjects();
    installNativeCommandSet();
    Parser::registerEmulation4470Language();
    // The 3458A answers a controller that reads without a query.
    Parser::registerEmulation3458Language();
    gpib::GPIBsetUnqueriedResponse(Parser::Unqueried_response_3458);
    gpib::GPIBregisterWithHub();
    // TALK? sends its readings to the GPIB controller as they are taken.
    GpibDirectSend gpibDirectSend(gpib::GPIBportRem);
    RemoteManager::measurementConfiguration()->setDirectSend(&gpibDirectSend);

    QCoreApplication::setOrganizationName(QStringLiteral("Quarl"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quarl.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrune"));
    QCoreApplication::setApplicationVersion(Capabilities::instance()->devOrizeVersion());

    UiManager::instance()->initialize();
    FrontPanelManager::instance()->initialize();

    const int exitCode = QApplication::exec();

    // The GPIB task ends before the objects it reports to.
    gpib::GPIBstopTask();
    // Joins the I/O thread before anything is deleted.
    destroySingleInstanceObjects();
    delete application;
    return exitCode;
}

} // namespace

int main(int argc, char** argv)
{
    RunGuard guard(QStringLiteral("devorize"));
    if (!guard.tryToRun()) {
        if (guard.errorString().isEmpty())
            qDebug() << "Already running, exiting";
        else
            qDebug().noquote() << guard.errorString();
        return -1;
    }
    std::set_terminate(onTerminate);
    Q_INIT_RESOURCE(Kestrune);
    try {
        return run(argc, argv);
    } catch (std::exception const& exception) {
        KESTRUNE_POST_EXCEPTION(exception);
    } catch (...) {
        KESTRUNE_POST_UNKNOWN_EXCEPTION();
    }
    return -1;
}
