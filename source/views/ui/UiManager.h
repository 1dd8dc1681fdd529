#pragma once

#include "InputsOperation.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "Singleton.h"

#include <QObject>
#include <QString>

namespace Kestrune {

class MainScreen;
class PrimaryOperation;

// Placeholder for the UI manager: creates and shows the main screen, releases
// the queued errors and runs the power-on steps that the I/O manager drives;
// the splash screen and the rest of the power-on state machine come later.
// Until then the splash messages of a firmware load are held here and shown
// on the main screen's prompt line.
class UiManager : public QObject, public Quarl::Singleton<UiManager>
{
    Q_OBJECT
public:
    explicit UiManager(QObject* parent = nullptr);
    ~UiManager() override;

    void initialize();
    MainScreen* mainScreen() const { return m_pMainScreen; }
    QString splashMessage() const { return m_splashMessage; }

public slots:
    void onPowerOnHardwarePending();
    void onPowerUpHardwareReady();
    void onMathOperationChanged();
    void onInputsChanged(Kestrune::InputsOperation::INPUT_TYPE terminals);

    // Invoked queued from the I/O thread while inguard firmware is loaded.
    void onUpdateFirmware();
    void onShowFirmwareUpdatingProgress(uchar percent);
    void onFinishedUpdatingFirmware();
    void onErrorUpdatingFirmware();

signals:
    void continueInitialization();
    void splashMessageChanged(QString const& message);
    // Relays: each reading formatter connects its own signal to one of these,
    // and the screens listen here without knowing the active function.
    void primaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
        Kestrune::NumericUnit unit);
    void secondaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
        Kestrune::NumericUnit unit);
    // Relay: the AC functions tell whether their secondary reading is shown.
    void secondaryReadingVisible(bool isVisible);

private:
    void onPowerOnIoPending();
    static PrimaryOperation* activePrimaryOperation();
    void showSplashMessage(QString const& message);

    MainScreen* m_pMainScreen = nullptr;
    QString m_splashMessage;
};

} // namespace Kestrune
