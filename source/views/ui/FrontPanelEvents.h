#pragma once

#include "FunctionManager.h"
#include "Singleton.h"

#include <QObject>

class QEvent;

namespace Kestrune {

// The application-wide key filter: turns the front panel's key events into
// soft-key, select, back and trigger requests, changes the primary function
// for the function keys and opens the secondary areas the active function
// allows, with a short prompt for those it does not.
class FrontPanelEvents : public QObject, public Quarl::Singleton<FrontPanelEvents>
{
    Q_OBJECT
public:
    explicit FrontPanelEvents(QObject* parent = nullptr);
    ~FrontPanelEvents() override;

    bool eventFilter(QObject* watched, QEvent* event) override;

    bool performPress(Qt::Key key);
    bool performPressWithShift(Qt::Key key);
    bool performPressWithControl(Qt::Key key);
    bool handleBackKey();

    bool isInputsAllowed(FunctionManager::FUNCTION fn) const;
    bool isMathAllowed(FunctionManager::FUNCTION fn) const;
    bool isAnalyzeAllowed(FunctionManager::FUNCTION fn) const;
    bool isMemorySetupAllowed(FunctionManager::FUNCTION fn) const;
    bool isInstrumentSetupAllowed(FunctionManager::FUNCTION fn) const;
    bool isTriggerSetupAllowed(FunctionManager::FUNCTION fn) const;

signals:
    void softkeyRequested(int softkeyIndex);
    void selectRequested();
    void backRequested();
    void runStopTriggerEvent();
    void hardButtonTriggerEvent();
};

} // namespace Kestrune
