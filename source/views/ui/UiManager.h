#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

class MainScreen;

// Placeholder for the UI manager: creates and shows the main screen, releases
// the queued errors and runs the power-on steps that the I/O manager drives;
// the splash screen and the rest of the power-on state machine come later.
class UiManager : public QObject, public Quarl::Singleton<UiManager>
{
    Q_OBJECT
public:
    explicit UiManager(QObject* parent = nullptr);
    ~UiManager() override;

    void initialize();
    MainScreen* mainScreen() const { return m_pMainScreen; }

public slots:
    void onPowerOnHardwarePending();
    void onPowerUpHardwareReady();

signals:
    void continueInitialization();

private:
    void onPowerOnIoPending();

    MainScreen* m_pMainScreen = nullptr;
};

} // namespace Kestrune
