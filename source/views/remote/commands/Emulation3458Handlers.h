#pragma once

// What the 3458A handler groups share: the views they work through, how a
// parameter that is a word of its list or that word's number is read, and
// the layout of a 3458A answer.

// Before any Qt header: the parser's types use the name `slots`.
#include "em3458_table.h"
#include "native_dispatch.h"
#include "par_3458_exec.h"
#include "par_3458_helpers.h"
#include "parser_errors.h"
#include "parser_query.h"
#include "scpi_params.h"
#include "uoutput.h"

#include "Remote3458FunctionView.h"
#include "RemoteManager.h"

#include <cmath>

namespace Kestrune::Em3458 {

using View = Remote3458FunctionView;

enum : short {
    WRONG_TYPE = SCPI_ERR_WRONG_TYPE,
    INVALID_VALUE = SCPI_ERR_NUMERIC_FORMAT,
    NOT_A_SIGN = SCPI_ERR_NOT_BOOLEAN,
    UNAVAILABLE = PARSER_ERR_UNAVAILABLE,
};

// The function list of FUNC? and FSOURCE?.
inline const char* const FUNCTION_WORDS = "OFF|DCV|ACV|ACDCV|OHM|OHMF|DCI|ACI|ACDCI|FREQ|PER|DSAC|DSDC|SSAC|SSDC";

// One parameter as the 3458A reads it: absent, a word (its number in the
// list), a number, or anything else.
struct Choice {
    enum Kind { ABSENT, WORD, NUMBER, OTHER } kind = ABSENT;
    double number = 0.0; // the word's number, or the number given

    bool isAbsent() const { return kind == ABSENT; }
    bool isWord() const { return kind == WORD; }
    bool isNumber() const { return kind == NUMBER; }
    bool isWordOrNumber() const { return kind == WORD || kind == NUMBER; }
    int value() const { return SCPI_Round(number); }
    // The number is a whole one from low to high.
    bool isWithin(int low, int high) const
    {
        return isWordOrNumber() && number == std::floor(number) && number >= low && number <= high;
    }
    bool isAbout(double target) const { return std::fabs(number - target) < 1e-6; }
};

inline Choice choiceOf(const strParam& param)
{
    Choice choice;
    if (param.type == PARAM_ABSENT)
        return choice;
    unsigned char index = 0;
    if (param.type == PARAM_CHAR_DATA && SCPI_ParamToCharDataItem(&param, &index) == 0) {
        choice.kind = Choice::WORD;
        choice.number = index;
    } else if (param.type == PARAM_NUMERIC && SCPI_ParamToDouble(&param, &choice.number) == 0) {
        choice.kind = Choice::NUMBER;
    } else {
        choice.kind = Choice::OTHER;
    }
    return choice;
}

// A word or number accepted without effect; anything else is the wrong type.
inline short acceptWordOrNumber(const strParam& param)
{
    const Choice choice = choiceOf(param);
    return choice.isAbsent() || choice.isWordOrNumber() ? short(0) : short(WRONG_TYPE);
}

inline View* view()
{
    return RemoteManager::hp3458Configuration();
}

// A command that works through the 3458A view.
template <short (*command)(View& view, strParam* params)>
short withView(const NativeCall& call)
{
    View* pView = view();
    return pView != nullptr ? command(*pView, call.params) : short(UNAVAILABLE);
}

// A 3458A answer: the preamble, the header in ALPHA, the values in order.
template <typename Values>
short answer(const char* header, Values values)
{
    if (const short refused = Parser::queryPreamble())
        return refused;
    Ustart_response();
    Parser::Uprint_3458_header(header);
    values();
    Uend_response();
    return 0;
}

// Installs the handlers of each group.
void installFunctionHandlers();
void installTriggerHandlers();
void installMathHandlers();
void installSystemHandlers();

} // namespace Kestrune::Em3458
