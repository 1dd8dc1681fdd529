/*
 * Joins the function, menu and soft-key managers to the parts of the display behind one widget.
 * Control comes in through slots for readings, function changes, soft keys and setup requests, and
 * private helpers switch the overlay, title and prompt. The chart slots show the usual path: they
 * set the statistics state, add a menu through the soft-key manager, then bring the function
 * overlay forward. The getters lend out pointers that the screen keeps, and several of these start
 * as null, so callers have to check them.
 */
#pragma once

#include "BackNavigation.h"
#include "FunctionManager.h"
#include "KeyIndexes.h"
#include "MeasurementStatus.h"
#include "NumericUnit.h"
#include "language/InternationalString.h"
#include "softkeys/Breadcrumb.h"

#include <QMessageBox>
#include <QPointer>
#include <QVector>
#include <QWidget>

#include <array>
#include <memory>

class QBoxLayout;
class QLayout;
class QStackedWidget;
class QTimer;

namespace CustomWidget {
class SoftkeyButton;
}

namespace Kestrune {

class FunctionOverlay;
class MenuManager;
class PrimaryFunctionStatus;
class RfPowerOverlay;
class ScreenTests;
class SoftkeyManager;
class UiManager;
class Ui_MainScreen;

// The one full-screen widget, 480 x 272: function title, status line,
// breadcrumb or screen title, the overlays of the measurement area, the prompt
// line and the five soft keys.
class MainScreen : public QWidget
{
    Q_OBJECT
public:
    // showOverlay takes these as a plain int, so the values are written out: onChartingSettings
    // passes FUNCTION_OVERLAY, which arrives as 0. Inserting an entry in the middle would shift
    // the numbers of those after it.
    enum OVERLAY { FUNCTION_OVERLAY = 0, SETUP_OVERLAY = 1, INPUTS_OVERLAY = 2, RF_POWER_OVERLAY = 3 };
    // Also the size of m_softkeyButtons, so valid soft-key indexes run from 0 to 4.
    static constexpr int SOFTKEY_COUNT = 5;
    static constexpr int SOFTKEY_CLICK_MS = 100;

    explicit MainScreen(QWidget* parent = nullptr);
    // Defined out of line because the unique_ptr members point to types that are only declared
    // here; deleting them needs the complete types.
    ~MainScreen() override;

    static MainScreen* instance();
    void initialize();

    SoftkeyManager* softkeyManager() const { return m_pSoftkeyManager; }
    // Lends the pointer while the screen keeps ownership. It can be null, which
    // onAnalyzeStatisticsSelected checks before using it.
    MenuManager* menuManager() const { return m_pMenuManager.get(); }
    PrimaryFunctionStatus* primaryFunctionStatus() const { return m_pPrimaryFunctionStatus.get(); }
    // Null until the overlay has been set, so onChartingSettings tests it before the call.
    FunctionOverlay* functionOverlay() const { return m_pFunctionOverlay; }
    RfPowerOverlay* rfPowerOverlay() const { return m_pRfPowerOverlay; }
    int currentOverlay() const;
    QLayout* softkeyLayout() const;
    QString currentTitle() const { return m_currentTitle; }
    bool isBreadcrumbVisible() const;
    // The at() call throws std::out_of_range for an index outside 0 to 4. A negative index becomes
    // a huge unsigned one and throws too. A valid index still gives null while its button has not
    // been filled in.
    CustomWidget::SoftkeyButton* softkeyButton(int index) const { return m_softkeyButtons.at(index); }
    // The fatal error box while one is shown.
    QMessageBox* fatalErrorBox() const { return m_pFatalErrorBox; }

    void reset();
    void setShrunkPrimaryReading(QString const& text);
    void setShrunkSecondaryReading(QString const& text);
    void setShrunkPrimaryAndSecondaryReading();
    // Only records the flag that isSecondaryReadingLabelShown returns; nothing is redrawn from
    // here.
    void setSecondaryReadingLabelStatus(bool isVisible) { m_isSecondaryReadingVisible = isVisible; }
    bool isSecondaryReadingLabelShown() const { return m_isSecondaryReadingVisible; }
    static QString formatReading(QString const& value, NumericUnit const& unit);
    // Declared but not defined here: enterSetup takes it by reference, so users of this header do
    // not need its contents.
    struct SetupEntry;

    // The self test's display and keyboard tests.
    void setupDisplayTests();
    void startDisplayTest();
    void startKeyboardTest();
    ScreenTests* screenTests() const { return m_pScreenTests; }
    // The downgrade question's box, once it has been shown.
    static QMessageBox* downgradeMessageBox();

signals:
    void selfTestKeyChanged(QString text);

public slots:
    // The argument types are spelled with their full namespace because moc stores signatures as
    // text, and connections made by name or queued must find the same spelling.
    void onPrimaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status, QString valueString,
                                          Kestrune::NumericUnit unit);
    void onSecondaryFormattedReadingChanged(Kestrune::MeasurementStatus::MEASUREMENT_STATUS status,
                                            QString valueString, Kestrune::NumericUnit unit);
    void onShowErrorMessage(QString const& text);
    void onShowFatalErrorMessage(QString const& text);
    // The certified-stores adjustment, once the adjustment is at its step.
    void onShowCertifiedAdjustmentScreen();
    // onChartingSettings calls this with true after it has selected the function overlay.
    void onShowShrunkenMeasurements(bool isEnabled);
    void onSoftkeySelect(int softkeyIndex);
    void onPrimaryFunction(Kestrune::FunctionManager::FUNCTION fn);
    void onSecondaryFunction(Kestrune::FunctionManager::SUB_FUNCTION sub);
    void onZeroSetup();
    void onAnalyzeSetup();
    void onInstrumentSetup();
    void onInputsSetup();
    void onMathSetup();
    void onTriggerSetup();
    void onMemorySetup();
    void onMoreSetup();
    void onBack();
    void onRemoteControl(bool isLockedOut);
    void onLocalControl();
    void showBreadcrumb(QVector<INTERNATIONAL_STRING> const& path);
    void onDowngradeModel();
    void onHideDowngradeMessage();
    // The analyze entry menu's chart and statistics views.
    void onAnalyzeStatisticsSelected(Kestrune::KeyIndexes const& keyIndex);
    void onChartWithStatisticsSelected();
    void onChartOnlySelected();
    void onChartingSettings();

protected:
    bool event(QEvent* event) override;

private slots:
    void onSoftkeyRelease();
    void onClearPrompt();
    void onUpdateScreenTitle(QString const& title);
    void onInputRoutingChanged(QString const& text);
    void showBreadCrumbTitle(QString const& title);
    void hideBreadCrumbTitle();
    void onShuntPropertiesChanged(QString const& text);
    void onLanguageChanged();
    void onAdjustActiveStoreChanged(INTERNATIONAL_STRING id);
    void onCertifiedStoresAdjustmentSettings();

private:
    void enterSetup(SetupEntry const& entry);
    void showActiveFunctionOverlay();
    void updateRfPowerTitleLink(FunctionManager::FUNCTION fn);
    BackState backState() const;
    void goBack();
    bool onPromptEvent(QEvent* event);
    void showPrompt(QString const& text, QColor const& colour);
    void setFunctionTitle(FunctionManager::FUNCTION fn);
    void showShuntTitle();
    void initializeOverlays();
    void initializeAnnunciators();
    void setOverlayLayout(QWidget* widget);
    void showOverlay(int index);

    Breadcrumb m_breadcrumb{STR_NULL};
    // Has no default here, unlike the pointers set to nullptr, so the constructor must set it
    // before anything reads it.
    QTimer* m_pPromptTimer;
    QString m_currentTitle;
    // The title line shows the breadcrumb path, not a screen title.
    bool m_isBreadcrumbPathShown = false;
    FunctionManager* m_pFunctionManager = nullptr;
    UiManager* m_pUiManager = nullptr;
    SoftkeyManager* m_pSoftkeyManager;
    ScreenTests* m_pScreenTests;
    // No parent: it goes with the screen, before the soft-key manager.
    std::unique_ptr<MenuManager> m_pMenuManager;
    // Members are destroyed in reverse order of declaration, so this object goes before
    // m_pMenuManager, and its destructor drops its remaining per-function connections.
    std::unique_ptr<PrimaryFunctionStatus> m_pPrimaryFunctionStatus;
    QStackedWidget* m_pOverlayStack = nullptr;
    FunctionOverlay* m_pFunctionOverlay = nullptr;
    RfPowerOverlay* m_pRfPowerOverlay = nullptr;
    std::unique_ptr<Ui_MainScreen> m_pUi;
    // The empty braces make all five entries null rather than leaving them undefined.
    std::array<CustomWidget::SoftkeyButton*, SOFTKEY_COUNT> m_softkeyButtons{};
    // QPointer turns null by itself when the box is deleted, so fatalErrorBox never returns a
    // dangling pointer.
    QPointer<QMessageBox> m_pFatalErrorBox;
    // Held only while RF power is the function.
    QMetaObject::Connection m_rfPowerTitleLink;
    int m_selectedSoftkey = 0;
    bool m_isSoftkeyBusy = false;
    bool m_isShrunkenShown = false;
    bool m_isSecondaryReadingVisible = false;
    // FN_NONE marks that no function has been taken over yet.
    FunctionManager::FUNCTION m_currentPrimaryFunction = FunctionManager::FN_NONE;
};

} // namespace Kestrune
