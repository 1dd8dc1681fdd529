// The entry validators that the model's settings hand to the edit fields. They
// prompt through the views, so they are made here and the model does not link
// against the UI.
#include "AnalyzeOperation.h"
#include "DoubleValidatorWithPrompt.h"
#include "IntValidatorWithPrompt.h"
#include "MResult.h"
#include "OwnedView.h"
#include "primary/AcquisitionSettings.h"
#include "setup/LookAndFeel.h"

#include <utility>

namespace Kestrune {

namespace {

constexpr int NPLC_ENTRY_DECIMALS = 3;
constexpr int APERTURE_ENTRY_DECIMALS = 9;
constexpr int ANALYZE_INPUT_MAXIMUM = 9999999;
// An entry may keep its unit after a blank ("10 ms", "1.00 PLC").
const QString ENTRY_UNIT_DELIMITER = QStringLiteral(" ");

// A refused entry is named as the lists name it, with the limits.
OwnedView<DoubleValidatorWithPrompt> entryValidator(
    double minimum, double maximum, int decimals, QObject* pParent)
{
    auto pValidator = makeOwnedView<DoubleValidatorWithPrompt>(minimum, maximum, decimals, pParent);
    pValidator->setIgnoreAnnotationDelimiter(ENTRY_UNIT_DELIMITER);
    pValidator->setErrorPrompt(MR_OUTSIDE_LIMITS);
    return pValidator;
}

} // namespace

DoubleValidatorWithPrompt* AcquisitionSettings::validatorForNplc()
{
    m_pNplcValidator = entryValidator(minimumNplc(), maximumNplc(), NPLC_ENTRY_DECIMALS, this);
    m_pNplcValidator->followRange([this] { return std::make_pair(minimumNplc(), maximumNplc()); });
    return m_pNplcValidator.get();
}

DoubleValidatorWithPrompt* AcquisitionSettings::validatorForAperture()
{
    m_pApertureValidator =
        entryValidator(minimumApertureTime(), maximumApertureTime(), APERTURE_ENTRY_DECIMALS, this);
    return m_pApertureValidator.get();
}

IntValidatorWithPrompt* LookAndFeel::validatorForBrightness() const
{
    if (!m_pBrightnessValidator) {
        m_pBrightnessValidator = makeOwnedView<IntValidatorWithPrompt>(0, MAXIMUM_PERCENT, nullptr);
        m_pBrightnessValidator->setIgnoreAnnotationDelimiter(QStringLiteral("%"));
    }
    return m_pBrightnessValidator.get();
}

IntValidatorWithPrompt* AnalyzeOperation::inputValidator() const
{
    if (!m_pInputValidator)
        m_pInputValidator = makeOwnedView<IntValidatorWithPrompt>(0, ANALYZE_INPUT_MAXIMUM, nullptr);
    return m_pInputValidator.get();
}

} // namespace Kestrune
