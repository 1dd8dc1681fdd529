/*
 * Lays out one self-test step as text around an editable grid. The grid works on the model given
 * to initialize(), and most methods pass straight through to it, while the update slots write
 * ready-made strings into labels. The one reaction of its own is to the grid's edit signal, after
 * which the focus returns to the value column.
 */
#include "SelfTestPathwayPopup.h"

#include "FontRepository.h"
#include "UiHelpers.h"
#include "language/Language.h"
#include "popups/PopupGridEditableCatalog.h"
#include "ui_SelfTestPathwayPopup.h"

namespace Kestrune {

namespace {

const QString SEPARATOR = QStringLiteral(":");
constexpr int VALUE_COLUMN = 1;
constexpr int TABLE_HEIGHT = 40;
constexpr int DESCRIPTION_HEIGHT = 25;

} // namespace

SelfTestPathwayPopup::SelfTestPathwayPopup(QWidget* parent)
    : QWidget(parent, Qt::CustomizeWindowHint)
    , m_pUi(std::make_unique<Ui_SelfTestPathwayPopup>())
{
    m_pUi->setupUi(this);
    UiHelpers::setWhiteOnBlack(this);
    UiHelpers::setWhiteOnBlack(m_pUi->m_pTable);
    for (QLabel* label : {m_pUi->m_pNominal, m_pUi->m_pNominalValue, m_pUi->m_pMeasured, m_pUi->m_pMeasuredValue,
                          m_pUi->m_pMeasuredPercentage, m_pUi->m_pLimits, m_pUi->m_pLimitsLow, m_pUi->m_pLimitsTo,
                          m_pUi->m_pLimitsHigh}) {
        label->setFont(FontRepository::labelFont());
        label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    // Replaces the flags set in the loop, so it has to come after it; this label keeps only the
    // vertical centring.
    m_pUi->m_pLimitsTo->setAlignment(Qt::AlignVCenter);
    m_editConnection = connect(m_pUi->m_pTable, &CustomWidget::CatalogPopupBase::editModeChanged, this,
                               &SelfTestPathwayPopup::onEditModeChanged);
}

SelfTestPathwayPopup::~SelfTestPathwayPopup()
{
    // The grid is a child widget and is destroyed by the QWidget base, after m_pUi is gone.
    // Cutting the connection first keeps a late edit signal from reaching a slot that uses m_pUi.
    disconnect(m_editConnection);
}

void SelfTestPathwayPopup::initialize(QAbstractTableModel* model)
{
    m_pUi->m_pTable->initialize(model);
    m_pUi->m_pTable->setFixedHeight(TABLE_HEIGHT);
    m_pUi->m_pTextLabel->setFixedHeight(DESCRIPTION_HEIGHT);
    // Also stores the pointer, without which model() would return null.
    setModel(model);
}

void SelfTestPathwayPopup::setModel(QAbstractTableModel* model)
{
    // A QPointer, so model() turns null if the model is destroyed elsewhere.
    m_pModel = model;
    m_pUi->m_pTable->setModel(model);
}

void SelfTestPathwayPopup::setSelection(int row)
{
    m_pUi->m_pTable->setSelection(row);
}

void SelfTestPathwayPopup::resetSelection()
{
    m_pUi->m_pTable->resetSelection();
}

QModelIndex SelfTestPathwayPopup::selection() const
{
    return m_pUi->m_pTable->selection();
}

void SelfTestPathwayPopup::setFocusToTable(int row, int column)
{
    m_pUi->m_pTable->setFocusToTable(row, column);
}

void SelfTestPathwayPopup::changeTableSize(int width, int height)
{
    // Replaces the height of 40 from initialize(), so call it afterwards. With 480 and 200 the
    // grid becomes 480 by 200 and the popup 200 high; the popup's width is not touched.
    m_pUi->m_pTable->setFixedSize(width, height);
    setFixedHeight(height);
}

// Each caption gets one separator, an empty one too.
void SelfTestPathwayPopup::setTestAttributeNames(QString const& nominal, QString const& measured,
                                                 QString const& limits)
{
    m_pUi->m_pNominal->setText(nominal + SEPARATOR);
    m_pUi->m_pMeasured->setText(measured + SEPARATOR);
    m_pUi->m_pLimits->setText(limits + SEPARATOR);
}

// The cursor goes back to the grid after an edit, unless the popup has gone.
void SelfTestPathwayPopup::onEditModeChanged(bool isBeginEdit)
{
    // The start of an edit needs nothing, and isHidden() covers a popup closed during the edit,
    // which must not pull the focus back.
    if (isBeginEdit || isHidden())
        return;
    // An edit in row 3 ends with the focus on row 3, column 1. Without a selection the invalid
    // index gives row -1, which is passed on as it is.
    setFocusToTable(selection().row(), VALUE_COLUMN);
}

void SelfTestPathwayPopup::OnUpdateDescriptionToGui(QString const& text)
{
    m_pUi->m_pTextLabel->setText(text);
}

void SelfTestPathwayPopup::onUpdateNominalValueAsString(QString const& nominal)
{
    m_pUi->m_pNominalValue->setText(nominal);
}

void SelfTestPathwayPopup::onUpdatedMeasuredValueAsString(QString const& measure, QString const& percentage)
{
    // Value and percentage are written together, so the result shown belongs to the value beside
    // it.
    m_pUi->m_pMeasuredValue->setText(measure);
    m_pUi->m_pMeasuredPercentage->setText(percentage);
}

// "to" in the language of the moment, whatever it was when last written.
void SelfTestPathwayPopup::onUpdateStepLimitsAsString(QString const& low, QString const& high)
{
    m_pUi->m_pLimitsLow->setText(low);
    m_pUi->m_pLimitsTo->setText(language::translateToString(STR_TO));
    m_pUi->m_pLimitsHigh->setText(high);
}

} // namespace Kestrune
