/*
 * Turns signed 16-bit error codes into texts and passes them on by the class held in the code's
 * upper bits. Fatal and non-fatal errors go to InstrumentException, user errors to the prompt. Two
 * atomic ids remember the last code reported, so an error that keeps recurring is passed on once
 * until another code or a clearing comes between. Texts come from two tables, one translated and
 * one fixed, and the helpers at the end build the texts for exceptions.
 */
#include "Errors.h"

#include "InstrumentException.h"
#include "PromptEvent.h"
#include "language/Language.h"

#include <QFileInfo>

#include <atomic>

namespace Kestrune {

namespace {

// The last non-fatal or logged user error: a repeat of it is not reported.
std::atomic<unsigned short> s_nonFatalErrorId{0};
// Kept apart from the non-fatal id, so errors of one kind do not make a repeat of the other look
// new. Only resetErrorReporting() clears it.
std::atomic<unsigned short> s_fatalErrorId{0};

struct TranslatableError
{
    INTERNATIONAL_STRING id;
    short code;
};

// Holds string ids rather than texts, so each lookup asks for the translation afresh.
const TranslatableError s_translatableErrorStrings[] = {
    {STR_ERROR_FAILED, -32768},
    {STR_ERROR_OPERATION_BUSY, -31767},
    {STR_ERROR_NOT_SUPPORTED, -31766},
    {STR_ERROR_MEMORY_FULL, -31765},
    {STR_ERROR_READ_TOO_SLOW, -31764},
    {STR_ERROR_INV_PARAM, -31763},
    {STR_ERROR_OUTSIDE_LIMITS, -31762},
    {STR_ERROR_TOO_SMALL, -31761},
    {STR_ERROR_TOO_LARGE, -31760},
    {STR_ERROR_RANGE_TOO_SMALL, -31759},
    {STR_ERROR_RANGE_TOO_LARGE, -31758},
    {STR_ERROR_RESOLUTION_TOO_SMALL, -31757},
    {STR_ERROR_RESOLUTION_TOO_LARGE, -31756},
    {STR_ERROR_NO_MORE_RANGES, -31755},
    {STR_ERROR_FREQUENCY_TOO_SMALL, -31754},
    {STR_ERROR_FREQUENCY_TOO_LARGE, -31753},
    {STR_ERROR_AMPLITUDE_TOO_SMALL, -31752},
    {STR_ERROR_AMPLITUDE_TOO_LARGE, -31751},
    {STR_ERROR_OFFSET_TOO_SMALL, -31750},
    {STR_ERROR_OFFSET_TOO_LARGE, -31749},
    {STR_ERROR_PASSWORD_ENTRY_ABORTED, -31748},
    {STR_ERROR_PASSWORD_UNRECOGNIZED, -31747},
    {STR_ERROR_OPERATION_UNAVALABLE, -31746},
    {STR_ERROR_ADJUST_NOT_ACTIVATED, -31745},
    {STR_ERROR_FACTORY_MODE_NOT_ACTIVATED, -31744},
    {STR_ERROR_INPUT_ZERO_FAIL, -31743},
    {STR_ERROR_CAL_DATA_CORRUPT, -31742},
    {STR_ERROR_CAL_NV_WRITE_FAILED, -31741},
    {STR_ERROR_ADJUST_MODEL_NOT_ALLOWED, -31740},
    {STR_ERROR_ADJUST_OUTSIDE_LIMITS, -31739},
    {STR_ERROR_ADJUST_MEASUREMENT_NOISY, -31738},
    {STR_ERROR_ADJUST_TARGET_INVALID, -31737},
    {STR_ERROR_ABORTED, -31736},
    {STR_ERROR_CLEAR_STORES_FIRST, -31735},
    {STR_ERROR_CERTIFIED_STORES_NOT_ACTIVATED, -31734},
    {STR_ERROR_STORAGE_FULL, -31733},
    {STR_ERROR_NO_INTERNAL_DRIVE, -31732},
    {STR_ERROR_MEASUREMENT_INITIATION_FAILED, -31731},
    {STR_ERROR_MEASUREMENT_ABORTED, -31729},
    {STR_ERROR_ZERO_OPERATION_FAILED, -31728},
    {STR_ERROR_IO_OPERATION_FAILED, -26592},
    // A setting the card could not keep, as the setters return it.
    {STR_ERROR_SETTING_NOT_SAVED, -26672},
    {STR_AC_DC_DIFF_EXISTS, -31714},
    {STR_VALUE_CANNOT_ZERO, -31715},
    {STR_AC_DC_DIFF_MAX_LIMIT_EXCEEDED, -31712},
    {STR_MAX_SHUNT_LIMIT_REACHED, -31711},
    {STR_CHANGES_CANNOT_SAVED, -31710},
    {STR_CANNOT_DELETE_IMMEDIATE_SHUNT, -31718},
};

struct PlainError
{
    short code;
    char const* text;
};

// Texts shown as they stand, without translation. The class bits of every code here come out as 2.
const PlainError s_ErrorStrings[] = {
    {-22536, "Remote initialization failed"},
    {-22535, "GPIO failure"},
    {-22473, "Internal communications\nReady not received"},
    {-22472, "Internal communications\nComplete not received"},
    {-22470, "Internal communications\nReceive checksum fail"},
    {-22471, "Measurement system checksum fail\nRetry firmware update"},
    {-22376, "Loader - unexpected command"},
    {-22375, "Loader - invalid command"},
    {-22373, "Loader - corrupted communication"},
    {-22372, "Loader - not in update mode"},
    {-22371, "Loader - data failed checksum"},
    {-22370, "Loader - hardware fault"},
    {-22465, "Measurement system reported\nunexpected command"},
    {-22464, "Measurement system reported\ninvalid command"},
    {-22463, "Measurement system reported\ncorrupted communication"},
    {-22462, "Measurement system reported\ninvalid configuration"},
};

QString fileName(char const* path)
{
    return QFileInfo(QString::fromUtf8(path)).fileName();
}

} // namespace

ERROR_CLASS errorClass(short code)
{
    // Bits 12 to 14 hold the class; the mask drops the sign bit above them. -22536 is 0xA7F8 as
    // unsigned and gives 2, -31767 is 0x83E9 and gives 0.
    return ERROR_CLASS((static_cast<unsigned short>(code) >> 12) & 7);
}

void postError(short code, QString const& text)
{
    const unsigned short id = static_cast<unsigned short>(code);
    // Called only when an error is really reported, so a repeat costs no table search or
    // translation.
    auto textOrDefault = [&]() { return text.isEmpty() ? toErrorString(code) : text; };
    switch (int(errorClass(code))) {
    case FATAL_ERROR:
        // exchange stores the new id and returns the old one in a single step, so two threads
        // posting the same code at once report it once. Only the code is compared, not the text:
        // A, A, B, A is reported as A, B, A.
        if (s_fatalErrorId.exchange(id) != id)
            InstrumentException::fatalError(id, textOrDefault());
        break;
    case NON_FATAL_ERROR:
        if (s_nonFatalErrorId.exchange(id) != id)
            InstrumentException::nonFatalError(id, textOrDefault());
        break;
    case USER_ERROR:
        // The prompt shows the table's text for the code; a text handed in is not used for this
        // class. Repeats are not held back here, unlike in postLoggedError().
        postUserError(code);
        break;
    default:
        break;
    }
}

void postError(short code)
{
    postError(code, QString());
}

// A user error logged counts as the last error logged, as a non-fatal one
// does: the same again (a full card at every reading) is neither shown nor
// logged until another error or the prompt's clearing comes between.
void postLoggedError(short code)
{
    // Must come before the exchange below: postError() makes its own comparison with the same id,
    // and a non-fatal code stored here first would look like a repeat and go unreported.
    if (errorClass(code) != USER_ERROR) {
        postError(code);
        return;
    }
    const unsigned short id = static_cast<unsigned short>(code);
    if (s_nonFatalErrorId.exchange(id) == id)
        return;
    postUserError(code);
    InstrumentException::log(id, toErrorString(code));
}

void postUserError(short code)
{
    // Negative codes are errors; zero or a positive code means success and takes the prompt away.
    if (code < 0)
        PromptEvent::postPrompt(toErrorString(code), 0);
    else
        PromptEvent::clearPrompt();
}

void postClearError()
{
    // The next non-fatal or logged user error is reported even if it is the same as the last. The
    // fatal id stays, so a repeated fatal error is still held back.
    s_nonFatalErrorId = 0;
}

void postAssert(short code, char const* file, int line)
{
    postError(code, QStringLiteral("Assertion error: %1 (%2)").arg(fileName(file)).arg(line));
}

QString toErrorString(short code)
{
    // Codes are compared as signed values, and this table is searched first, so its text would win
    // if a code stood in both. A code found in neither gets the fixed text at the end.
    for (auto const& row : s_translatableErrorStrings) {
        if (row.code == code)
            return language::translateToString(row.id);
    }
    for (auto const& row : s_ErrorStrings) {
        if (row.code == code)
            return QString::fromUtf8(row.text);
    }
    return QStringLiteral("Unrecognized Error...");
}

void resetErrorReporting()
{
    // Both ids go back to their starting value, so a code reported before the reset is reported
    // again after it.
    s_nonFatalErrorId = 0;
    s_fatalErrorId = 0;
    InstrumentException::reset();
    PromptEvent::reset();
}

QString exceptionText(char const* what, char const* file, int line, char const* function)
{
    // Each arg call fills the lowest markers still left, so the order of the calls matters: the
    // first takes %1 and %2, then the line takes %3 and the function %4. "bad value" in
    // "src/Clock.cpp" at 12 in "now" gives "Exception: bad value. Clock.cpp, 12, now".
    return QStringLiteral("Exception: %1. %2, %3, %4")
        .arg(QString::fromUtf8(what), fileName(file))
        .arg(line)
        .arg(QString::fromUtf8(function));
}

QString unknownExceptionText(char const* file, int line, char const* function)
{
    return QStringLiteral("Unknown exception. %1, %2, %3")
        .arg(fileName(file))
        .arg(line)
        .arg(QString::fromUtf8(function));
}

} // namespace Kestrune
