#include "FrontPanelFixture.h"

#include <QCoreApplication>
#include <QInputMethodEvent>

namespace Testing {

bool KeyRecorder::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease) {
        auto* key = static_cast<QKeyEvent*>(event);
        keys.push_back({event->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(), key->count(),
                        event->spontaneous()});
        return true;
    }
    if (event->type() == QEvent::InputMethod) {
        auto* input = static_cast<QInputMethodEvent*>(event);
        keys.push_back({event->type(), 0, Qt::NoModifier, input->commitString(), false, 0, event->spontaneous()});
        return true;
    }
    return QObject::eventFilter(watched, event);
}

FrontPanelTest::FrontPanelTest()
    : m_keyFilter(nullptr)
{
    Kestrune::Capabilities::m_pInstance = &m_capabilities;
    Kestrune::FrontPanelEvents::m_pInstance = &m_keyFilter;
    // Only what reaches the key filter is looked at here, not what it does.
    QCoreApplication::instance()->removeEventFilter(&m_keyFilter);
    m_keyFilter.installEventFilter(&m_keys);
    Kestrune::PromptEvent::attach(&m_screen);
    Kestrune::FrontPanelManager::unlockFrontPanelKeys();
    m_panel.linkTo(m_root.file(QString::fromLatin1(Kestrune::FrontPanelManager::PORT_NAME)).toStdString());
    m_panel.start();
}

FrontPanelTest::~FrontPanelTest()
{
    Kestrune::PromptEvent::detach();
    Kestrune::FrontPanelEvents::m_pInstance = nullptr;
    Kestrune::Capabilities::m_pInstance = nullptr;
    Kestrune::FrontPanelManager::unlockFrontPanelKeys();
}

void FrontPanelTest::start()
{
    m_manager.initialize();
    ASSERT_TRUE(m_manager.isReading());
    // The version request and the backlight.
    ASSERT_TRUE(waitForLines(2));
    ASSERT_TRUE(QTest::qWaitFor([this] { return m_panel.backlightLevels().size() == 1; }, DEADLINE_MS));
}

bool FrontPanelTest::waitForLines(std::size_t count)
{
    return QTest::qWaitFor([this, count] { return m_panel.lineCount() >= count; }, DEADLINE_MS);
}

void FrontPanelTest::sendAndSettle(std::string const& codes)
{
    m_marker = m_marker == '8' ? '9' : '8';
    const QString marker = QString(QLatin1Char(m_marker));
    ASSERT_TRUE(m_panel.send(codes + m_marker));
    ASSERT_TRUE(QTest::qWaitFor([this, marker] { return panelVersion() == marker; }, DEADLINE_MS));
    QCoreApplication::sendPostedEvents();
}

QString FrontPanelTest::panelVersion() const
{
    return m_capabilities.frontPanelVersion();
}

} // namespace Testing
