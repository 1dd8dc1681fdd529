#pragma once

#include <QObject>

namespace Kestrune {

// The main screen's menus as far as the model relies on them: the end of a
// self-test run completes a remote self test, and a remote adjustment opens
// the certified-stores adjustment.
class MenuManager : public QObject
{
    Q_OBJECT
public:
    // Follows the self-test operation and the function manager, when they exist.
    explicit MenuManager(QObject* parent = nullptr);

public slots:
    void onRunSelfTestAborted(bool isFactory, bool hasFailures);

signals:
    void certifiedStoresAdjustmentSelected();
};

} // namespace Kestrune
