#pragma once

#include "Singleton.h"

#include <QObject>

namespace Kestrune {

class MainScreen;

// Placeholder for the UI manager: creates and shows the main screen and
// releases the queued errors; the power-on state machine comes later.
class UiManager : public QObject, public Quarl::Singleton<UiManager>
{
    Q_OBJECT
public:
    explicit UiManager(QObject* parent = nullptr);
    ~UiManager() override;

    void initialize();
    MainScreen* mainScreen() const { return m_pMainScreen; }

private:
    MainScreen* m_pMainScreen = nullptr;
};

} // namespace Kestrune
