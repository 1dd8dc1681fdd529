/*
 * Presents the self test: the diagnostics line, the factory password, the factory-only settings,
 * the factory run with its failures, and the pathway test of a single step. The test state lives
 * in the shared SelfTestOperation and is read as cells are drawn, while the adapters hold at most
 * a status text or translated names. Progress slots therefore just ask for a refresh. The
 * customer, factory and pathway modes share that one operation, so each sets its test type on
 * entry or before it starts a run.
 */
#include "setup/SelfTestAdapters.h"

#include "DisplayNumbers.h"
#include "FunctionManager.h"
#include "PromptEvent.h"
#include "language/Language.h"
#include "primary/SelfTestOperation.h"
#include "setup/AccessControl.h"
#include "setup/SelfTest.h"

#include <QBrush>
#include <QColor>
#include <QLocale>
#include <QPen>

#include <cmath>
#include <limits>

namespace Kestrune {

namespace {

constexpr int CHOICE_KEYS = 2;
constexpr int TEST_KEYS = 3;
constexpr int RESULT_DIGITS = 6;
// The highest id that fits the 16 bits handed to setStep(). It is a double so that a typed value
// can be compared before it is converted.
constexpr double STEP_ID_MAXIMUM = std::numeric_limits<uint16_t>::max();

SelfTestOperation* selfTest()
{
    return SelfTestOperation::instance();
}

QString translated(INTERNATIONAL_STRING id)
{
    return language::translateToString(id);
}

// With 3 and 12 this gives the translated label, 3, the translated STR_OF and 12, separated by
// blanks.
QString countText(INTERNATIONAL_STRING what, unsigned current, unsigned total)
{
    return translated(what) + QLatin1Char(' ') + QString::number(current) + QLatin1Char(' ') + translated(STR_OF)
        + QLatin1Char(' ') + QString::number(total);
}

bool isCell(QModelIndex const& index, int rows, int columns)
{
    return index.isValid() && index.row() < rows && index.column() < columns;
}

// A typed whole number within 0 .. maximum; false for anything else, so that
// a value is never narrowed into another one.
bool readWholeNumber(QVariant const& value, double maximum, double& number)
{
    bool isNumber = false;
    // The C locale keeps the point as the decimal sign whatever the system's language. With a
    // maximum of 65535, 12 and 12.0 pass, 12.5 fails the comparison with its truncated value, and
    // -1 and 65536 fail the range. The number is overwritten even when the result is false, so a
    // caller must test the result before using it.
    number = QLocale::c().toDouble(value.toString().trimmed(), &isNumber);
    return isNumber && std::isfinite(number) && number == std::trunc(number) && number >= 0.0 && number <= maximum;
}

} // namespace

DiagnosticsSettingsAdapter::DiagnosticsSettingsAdapter(QObject* parent)
    : FixedSizeAdapter(1, 1, parent)
{
}

// Also used by the factory run screen; empty when there is no operation.
QString DiagnosticsSettingsAdapter::progressText()
{
    SelfTestOperation* pSelfTest = selfTest();
    return pSelfTest ? countText(STR_PERFORMING_TEST, pSelfTest->count(), pSelfTest->totalNumberOfTests()) : QString();
}

QString DiagnosticsSettingsAdapter::loopText()
{
    SelfTestOperation* pSelfTest = selfTest();
    return pSelfTest ? countText(STR_LOOP, pSelfTest->currentLoop(), pSelfTest->totalNumberOfLoops()) : QString();
}

QVariant DiagnosticsSettingsAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        SelfTestOperation* pSelfTest = selfTest();
        // A running test hides the stored status, which shows again once the test is no longer in
        // progress.
        return pSelfTest && pSelfTest->isInProgress() ? progressText() : m_status;
    }
    case Qt::BackgroundRole:
        return QColor(Qt::black);
    case Qt::ForegroundRole:
        return QPen(Qt::white);
    case KeyIndexRole:
        return SelfTest::m_pInstance ? createKeyIndex(SelfTest::m_pInstance->testAsIndex(), TEST_KEYS) : QVariant();
    default:
        return QVariant();
    }
}

Qt::ItemFlags DiagnosticsSettingsAdapter::flags(QModelIndex const&) const
{
    return NO_ITEM_FLAGS;
}

void DiagnosticsSettingsAdapter::onRunSelfTestItem(KeyIndexes const&)
{
    // Sent before the operation is started, so receivers hear of the run before its first
    // progress. The value is false here and true for the factory run.
    emit startSelfTest(false);
    if (SelfTestOperation* pSelfTest = selfTest()) {
        pSelfTest->setSelfTestType(SelfTestOperation::CUSTOMER_RUN_TEST);
        // Forced to one loop, because the factory-only settings write to the same count and a
        // number entered there would otherwise carry over.
        pSelfTest->setSelfTestLoopCount(1);
        pSelfTest->startSelfTest();
    }
}

void DiagnosticsSettingsAdapter::onButtonAttached()
{
    if (FunctionManager* pManager = FunctionManager::m_pInstance)
        pManager->setSelfTest();
}

void DiagnosticsSettingsAdapter::onTestPointInfoChanged()
{
    // The cell fetches the counts when it is drawn, so nothing needs to be stored here.
    refreshRow(0, 0);
}

void DiagnosticsSettingsAdapter::onTestInfoChanged(QString text)
{
    m_status = text;
    refreshRow(0, 0);
}

SelfTestPasswordAdapter::SelfTestPasswordAdapter(QObject* parent)
    : MaskedPasscodeAdapter(parent)
{
}

// Only the factory level opens the factory-only settings; the typed text is
// handed to the access control and kept nowhere.
bool SelfTestPasswordAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    if (!isPasscodeEdit(index, role))
        return false;
    AccessControl* pAccess = AccessControl::m_pInstance;
    SelfTestOperation* pSelfTest = selfTest();
    // The order matters: the password is validated only if both objects exist, and the factory
    // level is asked for afterwards so that the answer reflects the password just given. A
    // password accepted at a lower level still counts as incorrect here.
    bool isFactory = pAccess != nullptr && pSelfTest != nullptr && pAccess->validatePassword(value.toString()) >= 0
        && pAccess->isFactoryAccessEnabled();
    if (isFactory) {
        PromptEvent::clearPrompt();
        // The operation is put into factory mode and reset before the signal, so that whatever
        // opens in response finds it ready.
        pSelfTest->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST);
        pSelfTest->reset();
        emit enterSelfTestFactoryOnlyMode();
    } else {
        PromptEvent::postPrompt(STR_INCORRECT_PASSWORD, 0);
    }
    emit dataChanged(index, index);
    return isFactory;
}

namespace {

// Builds a setting with two keys. The text is derived from the same getter that supplies the
// choice, so the two cannot disagree. The row stores functions and no value, and the caller still
// has to add setChoice and the cells to refresh.
SettingRow choiceRow(INTERNATIONAL_STRING name, std::function<int()> current, std::function<INTERNATIONAL_STRING(int)> text)
{
    SettingRow row;
    row.name = name;
    row.cells = {[current, text] { return translated(text(current())); }};
    row.choice = current;
    row.choiceCount = CHOICE_KEYS;
    return row;
}

TableStyle factoryOnlyList()
{
    TableStyle style;
    // Enabled but without Qt::ItemIsSelectable, so a name is drawn as active and yet cannot be
    // selected.
    style.nameFlags = Qt::ItemIsEnabled | Qt::ItemNeverHasChildren;
    style.repaintsRefusedEdits = false;
    return style;
}

} // namespace

SelfTestFactoryOnlyAdapter::SelfTestFactoryOnlyAdapter(QObject* parent)
    : SettingTableAdapter(factoryOnlyList(), parent)
{
    using S = SelfTestOperation;
    // Each function fetches the operation when it runs and captures no pointer, so the rows do not
    // depend on which operation existed when they were built.
    SettingRow limits = choiceRow(STR_LIMITS, [] { return int(selfTest()->selfTestLimits()); },
        [](int v) { return S::convertToStringEnum(S::SELFTEST_LIMITS(v)); });
    limits.setChoice = [](int v) { selfTest()->setSelfTestLimits(S::SELFTEST_LIMITS(v)); };
    limits.refreshed = {{0, 1}};

    SettingRow runToFail = choiceRow(STR_RUN_TO_FAIL, [] { return int(selfTest()->selfTestRuntoFailStatus()); },
        [](int v) { return S::convertToStringEnum(S::SELFTEST_RUN_TO_FAIL(v)); });
    runToFail.setChoice = [](int v) { selfTest()->setSelfTestRunToFailStatus(S::SELFTEST_RUN_TO_FAIL(v)); };
    runToFail.refreshed = {{1, 1}};

    // Range-checked with the operation's limits before it is narrowed to
    // the 16 bits the operation takes.
    SettingRow loops;
    loops.name = STR_LOOPS;
    loops.cells = {[] { return QString::number(selfTest()->selftestLoopCount()); }};
    // The loop count is typed and has no current key, so a constant stands in for the choice.
    loops.choice = [] { return 0; };
    loops.editColumn = 1;
    loops.conversion = EDIT_CONVERSION::COUNT;
    loops.countMinimum = SelfTestOperation::MINIMUM_LOOP_COUNT;
    loops.countMaximum = SelfTestOperation::MAXIMUM_LOOP_COUNT;
    // The setter's result is handed back, so a refusal by the operation is not lost even after the
    // range check has passed.
    loops.setValue = [](double count) { return selfTest()->setSelfTestLoopCount(uint16_t(count)); };

    SettingRow saveToUsb = choiceRow(STR_SK_SAVE_TO_USB, [] { return int(selfTest()->selfTestSaveToUSBStatus()); },
        [](int v) { return S::convertToStringEnum(S::SELFTEST_SAVE_TO_USB(v)); });
    saveToUsb.setChoice = [](int v) { selfTest()->setSelfTestSaveToUSBStatus(S::SELFTEST_SAVE_TO_USB(v)); };
    saveToUsb.refreshed = {{3, 1}};

    // The positions are the row numbers used in the refreshed lists above and the applyChoice()
    // calls below: limits 0, run to fail 1, loops 2, save to USB 3. Moving a row means changing
    // those numbers with it.
    setRows({limits, runToFail, loops, saveToUsb});
}

void SelfTestFactoryOnlyAdapter::onSelfTestLimitsItem(KeyIndexes const& keyIndex)
{
    applyChoice(0, keyIndex);
}

void SelfTestFactoryOnlyAdapter::onSelfTestRuntoFailItem(KeyIndexes const& keyIndex)
{
    applyChoice(1, keyIndex);
}

void SelfTestFactoryOnlyAdapter::onSelfTestSaveToUSBItem(KeyIndexes const& keyIndex)
{
    // Row 3 and not 2, because the typed loop count lies between.
    applyChoice(3, keyIndex);
}

SelfFactoryRunTestAdapter::SelfFactoryRunTestAdapter(QObject* parent)
    : FixedSizeAdapter(2, 2, parent)
{
}

QVariant SelfFactoryRunTestAdapter::data(QModelIndex const& index, int role) const
{
    if (!isCell(index))
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        if (index.column() != 0)
            return QString();
        // Row 0 shows the loop whether or not a test is running; row 1 switches between progress
        // and the last status, as the diagnostics line does.
        if (index.row() == 0)
            return DiagnosticsSettingsAdapter::loopText();
        SelfTestOperation* pSelfTest = selfTest();
        return pSelfTest && pSelfTest->isInProgress() ? DiagnosticsSettingsAdapter::progressText() : m_status;
    }
    case Qt::TextAlignmentRole:
        return int(Qt::AlignCenter);
    case Qt::BackgroundRole:
        return QColor(Qt::black);
    case Qt::ForegroundRole:
        return QPen(Qt::white);
    default:
        return QVariant();
    }
}

Qt::ItemFlags SelfFactoryRunTestAdapter::flags(QModelIndex const&) const
{
    return NO_ITEM_FLAGS;
}

void SelfFactoryRunTestAdapter::onRunSelfTestItem(KeyIndexes const&)
{
    emit startSelfTest(true);
    if (SelfTestOperation* pSelfTest = selfTest()) {
        // Unlike the customer run, no loop count is set here, so the run keeps the one already in
        // the operation, which the factory-only settings can change.
        pSelfTest->setSelfTestType(SelfTestOperation::FACTORY_RUN_TEST);
        pSelfTest->startSelfTest();
    }
    emit setActiveFactoryItem(0);
}

void SelfFactoryRunTestAdapter::onSelfTestPointInfoChanged()
{
    // A new test point can also be the start of a new loop, so both rows are refreshed.
    refreshRow(0, 0);
    refreshRow(1, 0);
}

void SelfFactoryRunTestAdapter::onTestInfoChanged(QString text)
{
    m_status = text;
    refreshRow(1, 0);
}

SelfRunTestFailuresAdapter::SelfRunTestFailuresAdapter(QObject* parent)
    : ModelAdapterBase(parent)
{
}

int SelfRunTestFailuresAdapter::rowCount(QModelIndex const& parent) const
{
    SelfTestOperation const* pSelfTest = selfTest();
    // Without an operation there are no rows. That also protects data(), which uses selfTest()
    // without a test of its own: with zero rows no index passes isCell().
    return parent.isValid() || pSelfTest == nullptr ? 0 : pSelfTest->numberOfFailures();
}

int SelfRunTestFailuresAdapter::columnCount(QModelIndex const& parent) const
{
    return parent.isValid() ? 0 : 3;
}

QString SelfRunTestFailuresAdapter::errorText(double percentage)
{
    // Rounded as a double: nothing is converted to an integer, so a value
    // that is not a number shows as none.
    if (!std::isfinite(percentage))
        return QString();
    // Halves are rounded upwards: 12.4 gives 12, 12.5 gives 13 and -2.5 gives -2. The 'f' format
    // with no decimals keeps a large value out of exponent notation.
    return QString::number(std::floor(percentage + 0.5), 'f', 0) + translated(STR_PERCENTAGE);
}

QVariant SelfRunTestFailuresAdapter::data(QModelIndex const& index, int role) const
{
    if (role != Qt::DisplayRole || !isCell(index, rowCount(), 3))
        return QVariant();
    const SelfTestOperation::FAILED_TEST_INFO failure = selfTest()->failedTestListItem(index.row());
    switch (index.column()) {
    case 0:
        return QString::number(failure.testId);
    case 1:
        return failure.description;
    default:
        return errorText(failure.percentage);
    }
}

Qt::ItemFlags SelfRunTestFailuresAdapter::flags(QModelIndex const& index) const
{
    return isCell(index, rowCount(), 3) ? SELECTABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

QVariant SelfRunTestFailuresAdapter::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Ids are kept instead of texts, so a static list still follows a change of language.
    static const INTERNATIONAL_STRING headers[] = {STR_TEST, STR_DESCRIPTION, STR_ERROR};
    // The range check guards the array access below; its 3 must agree with the list and with
    // columnCount().
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 || section >= 3)
        return QVariant();
    return translated(headers[section]);
}

// The headers and the error texts are translated as they are drawn: the
// views need only ask again.
void SelfRunTestFailuresAdapter::onTranslate()
{
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
    // With no failures the last row would be -1 and there is no cell to announce. Column 2 is the
    // one whose text includes a translated part, the percentage sign.
    if (rowCount() > 0)
        emit dataChanged(index(0, 2), index(rowCount() - 1, 2));
}

SelfTestPathwayAdapter::SelfTestPathwayAdapter(QObject* parent)
    : FixedSizeAdapter(1, 3, parent)
{
    onTranslate();
}

QVariant SelfTestPathwayAdapter::data(QModelIndex const& index, int role) const
{
    SelfTestOperation* pSelfTest = selfTest();
    if (!isCell(index) || pSelfTest == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case 0:
            return m_name + QLatin1Char(':');
        case 1:
            return QString::number(pSelfTest->stepId());
        default:
            return pSelfTest->testResultAsString();
        }
    case Qt::EditRole:
        return true;
    case Qt::BackgroundRole:
        return QColor(Qt::black);
    case Qt::ForegroundRole:
        return QPen(index.column() == 0 ? Qt::white : Qt::black);
    case ItemBackgroundRole: {
        if (index.column() != 2)
            return QBrush(Qt::black);
        // Untested yellow, passed green, failed red.
        const int result = pSelfTest->testResult();
        // Result 0 means passed and 1 means failed; other values fall through to yellow.
        return QBrush(result == 0 ? Qt::green : result == 1 ? Qt::red : Qt::yellow);
    }
    default:
        return QVariant();
    }
}

Qt::ItemFlags SelfTestPathwayAdapter::flags(QModelIndex const& index) const
{
    // All three cells carry the editable flags, so setData() has to turn away columns 0 and 2
    // itself.
    return isCell(index) ? EDITABLE_ITEM_FLAGS : NO_ITEM_FLAGS;
}

bool SelfTestPathwayAdapter::setData(QModelIndex const& index, QVariant const& value, int role)
{
    SelfTestOperation* pSelfTest = selfTest();
    if (!isCell(index) || index.column() != 1 || role != Qt::EditRole || pSelfTest == nullptr)
        return false;
    double stepId = 0.0;
    // The check must come before the cast, as 16 bits can hold neither 65536 nor the fraction of
    // 2.7. A negative result from setStep() is a refusal, and the cell is then not announced.
    if (!readWholeNumber(value, STEP_ID_MAXIMUM, stepId) || pSelfTest->setStep(uint16_t(stepId)) < 0)
        return false;
    emit dataChanged(index, index);
    return true;
}

void SelfTestPathwayAdapter::setPathwayMode()
{
    // Switches the mode without starting a test; the step id comes later through setData().
    if (SelfTestOperation* pSelfTest = selfTest())
        pSelfTest->setSelfTestType(SelfTestOperation::PATHWAY);
    emit setActiveFactoryItem(0);
}

void SelfTestPathwayAdapter::onTranslate()
{
    m_name = translated(STR_TEST);
}

void SelfTestPathwayAdapter::onSelfTestCompleted()
{
    // The step id and the coloured result are read again, while the label in column 0 does not
    // depend on the test. The focus then goes to the id column, ready for the next entry.
    emit dataChanged(index(0, 1), index(0, 2));
    emit setFocusToColumn(1);
}

SelfTestPathwayResultsAdapter::SelfTestPathwayResultsAdapter(QObject* parent)
    : FixedSizeAdapter(3, 2, parent)
{
    onTranslate();
}

QVariant SelfTestPathwayResultsAdapter::data(QModelIndex const& index, int role) const
{
    SelfTestOperation* pSelfTest = selfTest();
    if (!isCell(index) || pSelfTest == nullptr)
        return QVariant();
    switch (role) {
    case Qt::DisplayRole: {
        if (index.column() == 0)
            return m_names.value(index.row()) + QLatin1Char(':');
        // The order must match the labels set in onTranslate(): nominal, measured, limits.
        // isCell() has already limited the row to 0 to 2, so the lookup stays inside the array.
        const double values[] = {pSelfTest->nominalValue(), pSelfTest->measuredValue(), pSelfTest->testLimits()};
        return DisplayNumbers::significant(values[index.row()], RESULT_DIGITS);
    }
    case Qt::BackgroundRole:
        return QColor(Qt::black);
    case Qt::ForegroundRole:
        return QPen(Qt::white);
    default:
        return QVariant();
    }
}

Qt::ItemFlags SelfTestPathwayResultsAdapter::flags(QModelIndex const&) const
{
    return NO_ITEM_FLAGS;
}

void SelfTestPathwayResultsAdapter::onTranslate()
{
    m_names = QStringList{translated(STR_NOMINAL), translated(STR_MEASURED), translated(STR_LIMITS)};
}

} // namespace Kestrune
