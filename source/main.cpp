#include "Errors.h"
#include "KestruneApplication.h"
#include "QuitOnSignals.h"
#include "RunGuard.h"
#include "FrontPanelManager.h"
#include "HighSpeed.h"
#include "IoManager.h"
#include "FunctionManager.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/LookAndFeel.h"
#include "setup/RemotePorts.h"
#include "setup/SelfTest.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerOutput.h"
#include "RemoteManager.h"
#include "RemoteStorage.h"
#include "FrontPanelEvents.h"
#include "UiManager.h"

#include <QDebug>
#include <QResource>

#include <csignal>
#include <exception>
#include <memory>

using namespace Kestrune;

namespace {

template <class T, class... Args>
void create(Args&&... args)
{
    if (Quarl::Singleton<T>::m_pInstance == nullptr)
        Quarl::Singleton<T>::m_pInstance = new T(std::forward<Args>(args)...);
}

template <class T>
void destroy()
{
    delete Quarl::Singleton<T>::m_pInstance;
    Quarl::Singleton<T>::m_pInstance = nullptr;
}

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

    create<FrontPanelEvents>(nullptr);
    create<FrontPanelManager>();
    create<Capabilities>();
    create<DateAndTime>();
    create<LookAndFeel>();
    create<HighSpeed>();
    create<RemotePorts>();
    create<TriggerOutput>();
    create<SelfTest>();
    create<ShuntPropertyList>();
    create<AccessControl>();
    create<UiManager>();
    create<IoManager>();
    create<FunctionManager>();
    create<RemoteManager>();
    create<RemoteStorage>();

    QCoreApplication::setOrganizationName(QStringLiteral("Quarl"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("quarl.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Kestrune"));
    QCoreApplication::setApplicationVersion(Capabilities::instance()->devOrizeVersion());

    UiManager::instance()->initialize();
    FrontPanelManager::instance()->initialize();

    const int exitCode = QApplication::exec();

    // The I/O thread reads the other singletons until it has been joined.
    IoManager::instance()->stopThread();
    destroy<UiManager>();
    destroy<FrontPanelEvents>();
    destroy<FrontPanelManager>();
    destroy<Capabilities>();
    destroy<DateAndTime>();
    destroy<LookAndFeel>();
    destroy<HighSpeed>();
    destroy<RemotePorts>();
    destroy<TriggerOutput>();
    destroy<SelfTest>();
    destroy<ShuntPropertyList>();
    destroy<FunctionManager>();
    destroy<RemoteStorage>();
    destroy<AccessControl>();
    destroy<IoManager>();
    destroy<RemoteManager>();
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
