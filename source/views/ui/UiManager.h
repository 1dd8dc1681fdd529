#pragma once

#include "InputsOperation.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "Singleton.h"
#include "language/InternationalString.h"

#include <QFinalState>
#include <QSplashScreen>
#include <QState>
#include <QStateMachine>
#include <QString>
#include <QTimer>

#include <memory>

namespace Kestrune {

class FunctionManager;
class IoManager;
class MainScreen;
class PrimaryOperation;
class RemoteManager;

// Brings the front panel from power-on to a running instrument: a state
// machine on the GUI thread shows the splash, starts the I/O side, sets up the
// model, wires it to the display, starts the remote side, then shows the main
// screen and restores the last function. Afterwards it relays readings to the
// display.
class UiManager : public QStateMachine, public Quarl::Singleton<UiManager>
{
    Q_OBJECT
public:
    static constexpr int SPLASH_MS = 500;

    UiManager();
    ~UiManager() override;

    void initialize();
    MainScreen* screen() const { return m_pMainScreen; }
    // Invokable: the operations call it by name.
    Q_INVOKABLE void reset();
    // Announces the date as the status line shows it.
    void refreshIndicators();
    static QString labelTitle(INTERNATIONAL_STRING id);
    static void initStyle();
    void initializeSplashScreen();

    QSplashScreen const& splashScreen() const { return m_splash; }
    QString splashMessage() const { return m_splash.message(); }
    // Shortened by tests.
    void setSplashDuration(int milliseconds) { m_pStartTimer->setInterval(milliseconds); }

public slots:
    // Invoked queued from the I/O thread while inguard firmware is loaded;
    // they only write the splash.
    void onUpdateFirmware();
    void onShowFirmwareUpdatingProgress(uchar perc);
    void onFinishedUpdatingFirmware();
    void onErrorUpdatingFirmware();
    // Connected by the power-on; the model's tests connect them too.
    void onInputsChanged(Kestrune::InputsOperation::INPUT_TYPE terminals);
    void onMathOperationChanged();

signals:
    void continueInitialization();
    void dateChanged(QString formattedDate);
    void secondaryReadingVisible(bool isVisible);
    // Relays: each reading formatter connects its own signal to one of these,
    // and the screens listen here without knowing the active function.
    void primaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
                                        Kestrune::NumericUnit unit);
    void secondaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status,
                                          QString valueString, Kestrune::NumericUnit unit);
    void splashMessageChanged(QString const& message);

private slots:
    void onPowerOnIoPending();
    void onPowerOnHardwarePending();
    void onPowerUpHardwareReady();
    void onPowerUpComplete();
    void onSystemReady();
    void onLanguageChanged();

private:
    void setupPowerOnStateTransitions();
    void setupRunningStateTransitions();
    void setupRemoteInterfaces();
    void showSplashMessage(INTERNATIONAL_STRING id);
    void showSplashMessage(QString const& message);
    PrimaryOperation* activePrimaryOperation() const;

    QSplashScreen m_splash;
    MainScreen* m_pMainScreen = nullptr;
    std::unique_ptr<QTimer> m_pStartTimer;
    QState* m_pPowerOnState;
    QState* m_pSplashState;
    QState* m_pIoPendingState;
    QState* m_pHardwarePendingState;
    QState* m_pHardwareReadyState;
    QFinalState* m_pPowerUpCompleteState;
    QState* m_pRunningState;
    QFinalState* m_pFinalState;
    IoManager* m_pIoManager = nullptr;
    RemoteManager* m_pRemoteManager = nullptr;
    FunctionManager* m_pFunctionManager = nullptr;
};

} // namespace Kestrune
