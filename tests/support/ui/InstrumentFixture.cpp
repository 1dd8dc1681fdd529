#include "InstrumentFixture.h"

#include "UiResources.h"
#include "support/CommandTypes.h"

#include "FrontPanelEvents.h"
#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "HighSpeed.h"
#include "IoManager.h"
#include "MainScreen.h"
#include "RemoteManager.h"
#include "RemoteStorage.h"
#include "UiManager.h"
#include "setup/AccessControl.h"
#include "setup/Capabilities.h"
#include "setup/DateAndTime.h"
#include "setup/LookAndFeel.h"
#include "setup/RemotePorts.h"
#include "setup/SelfTest.h"
#include "setup/ShuntPropertyList.h"
#include "setup/TriggerOutput.h"
#include "widgets/SoftkeyButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Kestrune;

namespace Testing {

namespace {

template <class T, class... Args>
void create(Args&&... args)
{
    Quarl::Singleton<T>::m_pInstance = new T(std::forward<Args>(args)...);
}

template <class T>
void destroy()
{
    delete Quarl::Singleton<T>::m_pInstance;
    Quarl::Singleton<T>::m_pInstance = nullptr;
}

} // namespace

void InstrumentFixture::SetUp()
{
    loadUiResources();
    ASSERT_TRUE(inguardLink.isOpen());
    const QString inguardDevice = root.file(QStringLiteral("/dev/ttyS2"));
    QDir().mkpath(QFileInfo(inguardDevice).absolutePath());
    ASSERT_TRUE(QFile::link(inguardLink.slavePath(), inguardDevice));
    inguard.start();
    panel.linkTo(QFile::encodeName(root.file(QString::fromLatin1(FrontPanelManager::PORT_NAME))).toStdString());
    panel.start();

    // The program's order of creation.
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
    uiManager()->setSplashDuration(SPLASH_MS);
}

void InstrumentFixture::TearDown()
{
    inguard.setStreaming(false);
    // The program's order of destruction, after the I/O thread has been
    // joined: it reads the other single-instance objects.
    if (IoManager* pIo = IoManager::m_pInstance)
        pIo->stopThread();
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
    panel.stop();
    inguard.stop();
}

void InstrumentFixture::startPowerOn()
{
    UiManager::instance()->initialize();
    FrontPanelManager::instance()->initialize();
}

void InstrumentFixture::powerOn()
{
    startPowerOn();
    ASSERT_TRUE(waitFor([] {
        FunctionManager* functions = FunctionManager::instance();
        return functions->activePrimaryFunction() == FunctionManager::FN_DCV
            && !functions->isFunctionInterfaceLocked();
    }));
}

bool InstrumentFixture::waitFor(std::function<bool()> const& condition)
{
    return QTest::qWaitFor(condition, DEADLINE_MS);
}

UiManager* InstrumentFixture::uiManager() const
{
    return UiManager::instance();
}

MainScreen* InstrumentFixture::screen() const
{
    return MainScreen::instance();
}

bool InstrumentFixture::pressKey(QString const& name)
{
    for (int code = 1; code < 128; ++code) {
        if (FrontPanelManager::findKey(int8_t(code)).name == name)
            return panel.send(std::string(1, char(code)));
    }
    return false;
}

QImage InstrumentFixture::grabScreen() const
{
    return screen()->grab().toImage().convertToFormat(QImage::Format_RGB32);
}

QStringList InstrumentFixture::softkeyTexts() const
{
    QStringList texts;
    for (int i = 0; i < MainScreen::SOFTKEY_COUNT; ++i) {
        CustomWidget::SoftkeyButton* key = screen()->softkeyButton(i);
        texts << (key->line2().isEmpty() ? key->line1() : key->line1() + QLatin1Char('\n') + key->line2());
    }
    return texts;
}

QVector<unsigned short> InstrumentFixture::inguardCommands() const
{
    return typesOf(inguard.receivedCommands());
}

} // namespace Testing
