/*
 * Supplies ready-made native handlers that fetch a view, call one of its members and return a
 * parser result. The view type and its accessor are fixed once per ViewHandlers instance, the
 * member once per handler, all as template arguments. Each handler is therefore a plain static
 * function that fits a handler table and keeps no state.
 */
#pragma once

// Native handlers that are one call of a handler template: each instance
// names the view (by its remote manager accessor) and the view member, so a
// command group installs them as a table.

#include "native_dispatch.h"
#include "parser_errors.h"
#include "parser_extract.h"
#include "parser_query.h"
#include "parser_templates.h"
#include "uoutput.h"

#include <string>

namespace Kestrune {

// The accessor runs on every command, not at installation, so a view may appear or vanish between
// commands; a null view answers PARSER_ERR_UNAVAILABLE.
template <class View, View* (*viewOf)()>
struct ViewHandlers
{
    template <short (View::*set)(bool)>
    static short setBoolean(const NativeCall& call)
    {
        View* view = viewOf();
        return view ? Parser::setBooleanState(view, set, call.params) : short(PARSER_ERR_UNAVAILABLE);
    }

    template <bool (View::*get)() const>
    static short queryBoolean(const NativeCall&)
    {
        View* view = viewOf();
        return view ? Parser::queryBooleanState(view, get) : short(PARSER_ERR_UNAVAILABLE);
    }

    template <short (View::*set)(double)>
    static short setReal(const NativeCall& call)
    {
        View* view = viewOf();
        return view ? Parser::setRealValue(view, set, call.params) : short(PARSER_ERR_UNAVAILABLE);
    }

    template <std::string (View::*get)() const>
    static short queryString(const NativeCall&)
    {
        View* view = viewOf();
        return view ? Parser::queryValueAsString(view, get) : short(PARSER_ERR_UNAVAILABLE);
    }

    template <short (View::*set)(unsigned char)>
    static short setChoice(const NativeCall& call)
    {
        View* view = viewOf();
        return view ? Parser::setEnumeratedState(view, set, call.params) : short(PARSER_ERR_UNAVAILABLE);
    }

    // Both members are handed to the parser template along with the parameters; no parameter is
    // looked at here.
    template <short (View::*set)(double), short (View::*preset)()>
    static short setRealOrPreset(const NativeCall& call)
    {
        View* view = viewOf();
        return view ? Parser::setRealOrPreset(view, set, preset, call.params) : short(PARSER_ERR_UNAVAILABLE);
    }

    // A whole, non-negative number.
    template <short (View::*set)(unsigned)>
    static short setUnsigned(const NativeCall& call)
    {
        View* view = viewOf();
        if (!view)
            return PARSER_ERR_UNAVAILABLE;
        // An extraction error returns before the setter runs, so this starting zero is never
        // applied in place of a bad parameter.
        unsigned int value = 0;
        if (const short error = Parser::extractValue(call.params, &value, 0))
            return error;
        return (view->*set)(value);
    }

    template <unsigned (View::*get)() const>
    static short queryUnsigned(const NativeCall&)
    {
        View* view = viewOf();
        if (!view)
            return PARSER_ERR_UNAVAILABLE;
        // Comes after the view check, so a missing view is reported without starting a response,
        // and before the getter, so a refused query reads nothing.
        if (const short refused = Parser::queryPreamble())
            return refused;
        Uunsigned_int_response((view->*get)());
        return 0;
    }

    // A member without parameters whose result is the command's.
    template <short (View::*run)()>
    static short call(const NativeCall&)
    {
        View* view = viewOf();
        return view ? (view->*run)() : short(PARSER_ERR_UNAVAILABLE);
    }
};

} // namespace Kestrune
