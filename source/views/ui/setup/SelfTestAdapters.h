#pragma once

#include "ModelAdapterBase.h"

#include <QString>

namespace Kestrune {

// The screens of the self test, created by the self-test operation on first use.

class DiagnosticsSettingsAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit DiagnosticsSettingsAdapter(QObject* parent = nullptr);
};

// The masked passcode entry: the factory level selects factory runs.
class SelfTestPasswordAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelfTestPasswordAdapter(QObject* parent = nullptr);

    // The validation's result; a factory passcode makes the runs factory runs.
    short enterPasscode(QString const& passcode);
};

class SelfTestFactoryOnlyAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelfTestFactoryOnlyAdapter(QObject* parent = nullptr);
};

class SelfTestPathwayAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelfTestPathwayAdapter(QObject* parent = nullptr);

public slots:
    // The step's texts changed: the rows are read again.
    void onSelfTestCompleted();

signals:
    void updateStepLimitsAsString(QString low, QString high);
    void updateDescriptionToGui(QString description);
    void updateNominalValueAsString(QString nominal);
    void updatedMeasuredValueAsString(QString measure, QString percentage);
};

class SelfFactoryRunTestAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelfFactoryRunTestAdapter(QObject* parent = nullptr);

    // The run item: a factory run starts.
    void runTest();
};

// The failures of the last run: test, description, error.
class SelfRunTestFailuresAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelfRunTestFailuresAdapter(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
};

} // namespace Kestrune
