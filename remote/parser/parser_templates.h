#ifndef PARSER_TEMPLATES_H
#define PARSER_TEMPLATES_H

// The two shapes most native handlers take: hand one parameter to one
// member of a remote view, or answer a query with one view getter. A handler
// is then a single call naming the view and its member.

#include "parser_extract.h"
#include "parser_query.h"
#include "scpi_params.h"
#include "uoutput.h"

#include <string>

namespace Parser {

template <class View>
short setBooleanState(View* view, short (View::*set)(bool), strParam* params)
{
    bool value = false;
    if (const short error = extractValue(params, &value, 0))
        return error;
    return (view->*set)(value);
}

template <class View>
short queryBooleanState(View* view, bool (View::*get)() const)
{
    if (const short refused = queryPreamble())
        return refused;
    Ubool_response((view->*get)());
    return 0;
}

template <class View>
short setRealValue(View* view, short (View::*set)(double), strParam* params)
{
    double value = 0;
    if (const short error = extractValue(params, &value, 0))
        return error;
    return (view->*set)(value);
}

template <class View>
short queryValueAsString(View* view, std::string (View::*get)() const)
{
    if (const short refused = queryPreamble())
        return refused;
    Uprintfast_response((view->*get)().c_str());
    return 0;
}

// The parameter's position in the command's choice list goes to the view.
template <class View>
short setEnumeratedState(View* view, short (View::*set)(unsigned char), strParam* params)
{
    if (params[0].type != PARAM_CHAR_DATA)
        return SCPI_ERR_WRONG_TYPE;
    return (view->*set)(params[0].charData.index);
}

// The first choice (MINimum, DEFault, ...) runs the preset member, a number
// the value member.
template <class View>
short setRealOrPreset(View* view, short (View::*set)(double), short (View::*preset)(), strParam* params)
{
    if (params[0].type == PARAM_CHAR_DATA && params[0].charData.index == 0)
        return (view->*preset)();
    double value = 0;
    if (params[0].type != PARAM_NUMERIC || SCPI_ParamToDouble(&params[0], &value) != SCPI_OK)
        return SCPI_ERR_WRONG_TYPE;
    return (view->*set)(value);
}

} // namespace Parser

#endif
