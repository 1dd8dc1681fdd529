#pragma once

#include <QAbstractTableModel>
#include <QMetaObject>
#include <QModelIndex>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace Kestrune {

class Ui_SelfTestPathwayPopup;

// The pathway self test's popup: the grid of test steps over the pathway
// adapter, the present step's description, and its nominal value, measured
// value with result, and limits. Its soft-key item shows it, connects the
// self test's texts and drives the selection and the focus.
class SelfTestPathwayPopup : public QWidget
{
    Q_OBJECT
public:
    explicit SelfTestPathwayPopup(QWidget* parent = nullptr);
    ~SelfTestPathwayPopup() override;

    void initialize(QAbstractTableModel* model);
    void setModel(QAbstractTableModel* model);
    QAbstractTableModel* model() const { return m_pModel; }

    void setSelection(int row);
    void resetSelection();
    QModelIndex selection() const;
    void setFocusToTable(int row, int column);
    void changeTableSize(int width, int height);
    void setTestAttributeNames(QString const& nominal, QString const& measured, QString const& limits);

signals:
    // For the soft-key item and the edit manager; the grid reports edits itself.
    void editModeChanged(bool isBeginEdit);

public slots:
    void onEditModeChanged(bool isBeginEdit);
    void OnUpdateDescriptionToGui(QString const& text);
    void onUpdateNominalValueAsString(QString const& nominal);
    void onUpdatedMeasuredValueAsString(QString const& measure, QString const& percentage);
    void onUpdateStepLimitsAsString(QString const& low, QString const& high);

private:
    std::unique_ptr<Ui_SelfTestPathwayPopup> m_pUi;
    // Not owned.
    QPointer<QAbstractTableModel> m_pModel;
    QMetaObject::Connection m_editConnection;
};

} // namespace Kestrune
