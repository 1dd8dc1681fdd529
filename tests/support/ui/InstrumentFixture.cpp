#include "InstrumentFixture.h"

#include "UiResources.h"
#include "support/RegisterFiles.h"
#include "support/CommandTypes.h"

#include "FrontPanelManager.h"
#include "FunctionManager.h"
#include "MainScreen.h"
#include "SingleInstanceObjects.h"
#include "UiManager.h"
#include "guardcrossing/InGuardCommands.h"
#include "rsnrpz_fake.h"
#include "widgets/SoftkeyButton.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>

#include <algorithm>

using namespace Kestrune;

namespace Testing {

void InstrumentFixture::SetUp()
{
    loadUiResources();
    ASSERT_TRUE(inguardLink.isOpen());
    const QString inguardDevice = root.file(QStringLiteral("/dev/ttyS2"));
    QDir().mkpath(QFileInfo(inguardDevice).absolutePath());
    ASSERT_TRUE(QFile::link(inguardLink.slavePath(), inguardDevice));
    // The FPGA register nodes the instrument writes: without them a write
    // fails, and a failed write opens the fatal box that locks the keys.
    for (int node : {2, 3, 4, 5, 6, 7, 9, 10, 12, 15, 16})
        root.write(RegisterFiles::node(node), QByteArray(1, '\0'));
    inguard.start();
    panel.linkTo(QFile::encodeName(root.file(QString::fromLatin1(FrontPanelManager::PORT_NAME))).toStdString());
    panel.start();

    // The panel's key locks are the class's: as at the program's start, the
    // keys wait for the first list, and no remote control of an instrument
    // before locks them.
    FrontPanelManager::unlockFrontPanelKeys();
    FrontPanelManager::lockFrontPanelKeys();
    createSingleInstanceObjects();
    uiManager()->setSplashDuration(SPLASH_MS);
}

void InstrumentFixture::TearDown()
{
    inguard.setStreaming(false);
    destroySingleInstanceObjects();
    panel.stop();
    inguard.stop();
    // A sensor a test plugged in is not the next test's.
    rfsensor::fake::reset();
}

void InstrumentFixture::startPowerOn()
{
    UiManager::instance()->initialize();
    FrontPanelManager::instance()->initialize();
}

void InstrumentFixture::powerOn()
{
    startPowerOn();
    // DC volts is active before its list goes out, and the panel's keys
    // open with a confirmed list.
    ASSERT_TRUE(waitFor([this] {
        FunctionManager* functions = FunctionManager::instance();
        return functions->activePrimaryFunction() == FunctionManager::FN_DCV && !functions->isFunctionInterfaceLocked()
            && !FrontPanelManager::areFrontPanelKeysLocked() && inguardHasListFor(InGuardCommands::DC_VOLTAGE);
    }));
}

bool InstrumentFixture::inguardHasListFor(unsigned short function) const
{
    const QVector<InGuardMessage> commands = inguard.receivedCommands();
    const auto change = std::find_if(commands.cbegin(), commands.cend(), [function](InGuardMessage const& message) {
        return message.type() == FUNCTION_CHANGE_TOKEN && message.payloadAsWord() == function;
    });
    return std::any_of(change, commands.cend(),
                       [](InGuardMessage const& message) { return message.type() == SEND_END_TOKEN; });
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

QWidget* InstrumentFixture::shownWidget(QString const& name) const
{
    const QList<QWidget*> widgets = screen()->findChildren<QWidget*>(name);
    const auto found = std::find_if(widgets.cbegin(), widgets.cend(), [](QWidget* widget) { return widget->isVisible(); });
    return found != widgets.cend() ? *found : nullptr;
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
