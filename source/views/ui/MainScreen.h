#pragma once

#include <QWidget>

class QLabel;
class QTimer;

namespace Kestrune {

// The 480x272 main screen: for now the prompt line and the error line.
class MainScreen : public QWidget
{
    Q_OBJECT
public:
    explicit MainScreen(QWidget* parent = nullptr);
    ~MainScreen() override;

    static MainScreen* instance();
    void initialize();

    QString promptText() const;
    QString errorText() const;

public slots:
    void onShowErrorMessage(QString const& text);
    void onShowFatalErrorMessage(QString const& text);
    void onPromptEvent(QEvent* event);

protected:
    bool event(QEvent* event) override;

private:
    static MainScreen* s_pInstance;
    QLabel* m_pPromptLine;
    QLabel* m_pErrorLine;
    QTimer* m_pPromptTimer;
};

} // namespace Kestrune
