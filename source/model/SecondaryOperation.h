#pragma once

#include "FunctionManager.h"
#include "OperationBase.h"

#include <QObject>

namespace Kestrune {

// Base of the modes that work beside the active function (inputs, zero,
// math, analyze and the setup areas).
class SecondaryOperation : public QObject, public OperationBase
{
    Q_OBJECT
public:
    ~SecondaryOperation() override;

    FunctionManager::SUB_FUNCTION activeSecondaryFunction() const { return m_function; }

    void initialize() override;
    void remoteReset() override;
    void setPowerCycleDefaults(bool enableAutoRanging) override;
    bool isEnabled() const override { return m_isEnabled; }
    void setEnabled() override;
    void setDisabled() override;
    virtual void updateInGuardHardware();
    virtual void updateUserInterface();
    virtual void refreshLanguageDependentText();
    bool isLastOperation() const override;
    void setLastOperation() override;

    // The function manager's operation for fn as the given class; null
    // without a manager or for another class.
    template <class Operation>
    static Operation* fromManager(FunctionManager::SUB_FUNCTION fn)
    {
        FunctionManager* pManager = FunctionManager::m_pInstance;
        return pManager != nullptr ? qobject_cast<Operation*>(pManager->secondaryOperation(fn)) : nullptr;
    }

public slots:
    void onExitFunction();

signals:
    void secondaryOperationChanged(Kestrune::FunctionManager::SUB_FUNCTION fn);
    void secondaryOperationCancelled();
    void highSpeed(bool enable, bool is16bit, bool isLittleEndian);

protected:
    explicit SecondaryOperation(FunctionManager::SUB_FUNCTION function);

    FunctionManager* m_pFunctionManager;

private:
    FunctionManager::SUB_FUNCTION m_function;
    bool m_isEnabled = false;

    // The secondary operation enabled most recently.
    inline static SecondaryOperation* m_pLastOperation = nullptr;
};

} // namespace Kestrune
