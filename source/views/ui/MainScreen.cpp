#include "MainScreen.h"

#include "InstrumentException.h"
#include "PromptEvent.h"
#include "language/Language.h"

#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QVBoxLayout>

namespace Kestrune {

MainScreen* MainScreen::s_pInstance = nullptr;

MainScreen::MainScreen(QWidget* parent)
    : QWidget(parent)
    , m_pPromptLine(new QLabel(this))
    , m_pErrorLine(new QLabel(this))
    , m_pPromptTimer(new QTimer(this))
{
    setFixedSize(480, 272);
    auto* layout = new QVBoxLayout(this);
    layout->addStretch();
    layout->addWidget(m_pErrorLine);
    layout->addWidget(m_pPromptLine);
    m_pErrorLine->setStyleSheet(QStringLiteral("color: red"));
    m_pPromptTimer->setSingleShot(true);
    connect(m_pPromptTimer, &QTimer::timeout, m_pPromptLine, &QLabel::clear);
    s_pInstance = this;
}

MainScreen::~MainScreen()
{
    PromptEvent::detach();
    InstrumentException::detach();
    s_pInstance = nullptr;
}

MainScreen* MainScreen::instance()
{
    return s_pInstance;
}

void MainScreen::initialize()
{
    PromptEvent::attach(this);
    InstrumentException::attach(this);
}

QString MainScreen::promptText() const
{
    return m_pPromptLine->text();
}

QString MainScreen::errorText() const
{
    return m_pErrorLine->text();
}

void MainScreen::onShowErrorMessage(QString const& text)
{
    m_pErrorLine->setText(text);
}

void MainScreen::onShowFatalErrorMessage(QString const& text)
{
    QMessageBox box(QMessageBox::Critical, QString(),
                    text + language::translateToString(STR_SUPPORT_CONTACT_INFO) + QLatin1Char('\n')
                        + language::translateToString(STR_SUPPORT_CONTACT_LINK),
                    QMessageBox::Ok, this);
    box.exec();
}

void MainScreen::onPromptEvent(QEvent* event)
{
    if (!PromptEvent::isEvent(event))
        return;
    auto* prompt = static_cast<PromptEvent*>(event);
    m_pPromptTimer->stop();
    m_pPromptLine->setText(prompt->text());
    if (prompt->isAutoClearRequested())
        m_pPromptTimer->start(prompt->timeout());
}

bool MainScreen::event(QEvent* event)
{
    if (PromptEvent::isEvent(event)) {
        onPromptEvent(event);
        return true;
    }
    return QWidget::event(event);
}

} // namespace Kestrune
