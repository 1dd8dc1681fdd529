#include "InstrumentFixture.h"

#include "UiResources.h"
#include "support/CommandTypes.h"

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "MainScreen.h"
#include "SingleInstanceObjects.h"
#include "UiManager.h"
#include "widgets/SoftkeyButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

using namespace Kestrune;

namespace Testing {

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

    createSingleInstanceObjects();
    uiManager()->setSplashDuration(SPLASH_MS);
}

void InstrumentFixture::TearDown()
{
    inguard.setStreaming(false);
    destroySingleInstanceObjects();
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
    // The function is active before its list is confirmed; the confirmation
    // unlocks the panel's keys.
    ASSERT_TRUE(waitFor([] {
        FunctionManager* functions = FunctionManager::instance();
        return functions->activePrimaryFunction() == FunctionManager::FN_DCV
            && !functions->isFunctionInterfaceLocked() && !FrontPanelManager::areFrontPanelKeysLocked();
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
