#pragma once

#include "Singleton.h"

#include <QObject>

#include <atomic>

namespace Kestrune {

// Placeholder: start-up, shutdown and the key locks that function changes and
// remote control set; the front-panel link comes with its own work.
class FrontPanelManager : public QObject, public Quarl::Singleton<FrontPanelManager>
{
    Q_OBJECT
public:
    explicit FrontPanelManager(QObject* parent = nullptr);
    ~FrontPanelManager() override;

    void initialize();

    static void lockFrontPanelKeys();
    static void lockFrontPanelKeysForRemote(bool lockout);
    static void unlockFrontPanelKeys();
    static bool areFrontPanelKeysLocked();
    static bool isRemoteKeylockoutActive();

public slots:
    // The end of the transaction that followed a function change.
    void onUnlockFrontPanel(bool isInRemote);

signals:
    void unlockFunction();

private:
    // Changed by the function manager and remote control while the key path
    // reads them. Keys stay locked until the first transaction after power-on.
    inline static std::atomic<bool> m_areFrontPanelKeysLocked{true};
    inline static std::atomic<bool> m_areFrontPanelKeysLockedForRemote{false};
    inline static std::atomic<bool> m_isRemoteWithLocalLockoutActive{false};
};

} // namespace Kestrune
