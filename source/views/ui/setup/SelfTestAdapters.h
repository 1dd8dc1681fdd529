#pragma once

#include "ModelAdapterBase.h"
#include "adapters/FixedSizeAdapter.h"
#include "adapters/MaskedPasscodeAdapter.h"
#include "adapters/SettingTableAdapter.h"

#include <QString>
#include <QStringList>

namespace Kestrune {

// The screens of the self test, created by the self-test operation on first
// use. They read the operation at every paint and change it only through its
// setters.

// The progress of a customer run, or the last status once it has ended.
class DiagnosticsSettingsAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit DiagnosticsSettingsAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

    // "Performing Test 3 of 57" and "Loop 1 of 2".
    static QString progressText();
    static QString loopText();

signals:
    void startSelfTest(bool isFactoryRun);

public slots:
    void onTranslate() override {}
    void onRunSelfTestItem(Kestrune::KeyIndexes const& keyIndex);
    void onButtonAttached();
    void onTestPointInfoChanged();
    void onTestInfoChanged(QString text);

private:
    QString m_status;
};

// The factory passcode: only the factory level opens the factory-only settings.
class SelfTestPasswordAdapter : public MaskedPasscodeAdapter
{
    Q_OBJECT
public:
    explicit SelfTestPasswordAdapter(QObject* parent = nullptr);

    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

signals:
    void enterSelfTestFactoryOnlyMode();
};

// Limits, run to fail, loops and saving to USB of factory runs.
class SelfTestFactoryOnlyAdapter : public SettingTableAdapter
{
    Q_OBJECT
public:
    explicit SelfTestFactoryOnlyAdapter(QObject* parent = nullptr);

public slots:
    void onSelfTestLimitsItem(Kestrune::KeyIndexes const& keyIndex);
    void onSelfTestRuntoFailItem(Kestrune::KeyIndexes const& keyIndex);
    void onSelfTestSaveToUSBItem(Kestrune::KeyIndexes const& keyIndex);
};

// The loop and test progress of a factory run.
class SelfFactoryRunTestAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit SelfFactoryRunTestAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

signals:
    void startSelfTest(bool isFactoryRun);
    void setActiveFactoryItem(int index);

public slots:
    void onTranslate() override {}
    void onRunSelfTestItem(Kestrune::KeyIndexes const& keyIndex);
    void onSelfTestPointInfoChanged();
    void onTestInfoChanged(QString text);

private:
    QString m_status;
};

// The failures of the last run: test, description and error.
class SelfRunTestFailuresAdapter : public ModelAdapterBase
{
    Q_OBJECT
public:
    explicit SelfRunTestFailuresAdapter(QObject* parent = nullptr);

    int rowCount(QModelIndex const& parent = QModelIndex()) const override;
    int columnCount(QModelIndex const& parent = QModelIndex()) const override;
    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // The error rounded to a whole percent, halves up: "-2%" for -2.5.
    static QString errorText(double percentage);

public slots:
    void onTranslate() override;
};

// The one-line table of the step-by-step mode: the step typed in place and
// its result, drawn in the result's colour.
class SelfTestPathwayAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit SelfTestPathwayAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;
    bool setData(QModelIndex const& index, QVariant const& value, int role = Qt::EditRole) override;

    void setPathwayMode();

signals:
    void updateDescriptionToGui(QString description);
    void updateStepLimitsAsString(QString low, QString high);
    void updateNominalValueAsString(QString nominal);
    void updatedMeasuredValueAsString(QString measure, QString percentage);
    void setFocusToColumn(int column);
    void setActiveFactoryItem(int index);

public slots:
    void onTranslate() override;
    // The step's result arrived: the step and result cells are read again.
    void onSelfTestCompleted();

private:
    QString m_name;
};

// The nominal value, measured value and limits of the present pathway step.
class SelfTestPathwayResultsAdapter : public FixedSizeAdapter
{
    Q_OBJECT
public:
    explicit SelfTestPathwayResultsAdapter(QObject* parent = nullptr);

    QVariant data(QModelIndex const& index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(QModelIndex const& index) const override;

public slots:
    void onTranslate() override;

private:
    QStringList m_names;
};

} // namespace Kestrune
