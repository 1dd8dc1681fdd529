#pragma once

#include <QString>

namespace Kestrune {

// Bits 12 to 14 of an error code give its class; classes 3 to 7 are ignored.
enum ERROR_CLASS {
    USER_ERROR = 0,
    NON_FATAL_ERROR = 1,
    FATAL_ERROR = 2,
};

// The code of every exception caught at a handler's boundary.
constexpr short EXCEPTION_ERROR = short(0xA00B);

ERROR_CLASS errorClass(short code);

// Report an error from any thread: user errors become a prompt, non-fatal
// errors go to the error line and fatal errors to a message box; both of the
// latter are logged. An empty text means toErrorString(code).
void postError(short code, QString const& text);
void postError(short code);
// As postError, and a user error is logged too: a loss the user may look up
// after the prompt has gone. Like a non-fatal error, it is reported once
// while it repeats.
void postLoggedError(short code);
void postUserError(short code);
void postClearError();
void postAssert(short code, char const* file, int line);
QString toErrorString(short code);

// Back to the state at program start: nothing suppressed, queued, attached or
// logged yet. The reporting state is process-wide; test programs call this
// before each test so that every test starts where the program does.
void resetErrorReporting();

// Texts posted for exceptions caught at a boundary.
QString exceptionText(char const* what, char const* file, int line, char const* function);
QString unknownExceptionText(char const* file, int line, char const* function);

} // namespace Kestrune

// Post an escaped exception as error 0xA00B with where it was caught.
#define KESTRUNE_POST_EXCEPTION(exception) \
    Kestrune::postError(Kestrune::EXCEPTION_ERROR, \
        Kestrune::exceptionText((exception).what(), __FILE__, __LINE__, Q_FUNC_INFO))
#define KESTRUNE_POST_UNKNOWN_EXCEPTION() \
    Kestrune::postError(Kestrune::EXCEPTION_ERROR, \
        Kestrune::unknownExceptionText(__FILE__, __LINE__, Q_FUNC_INFO))
