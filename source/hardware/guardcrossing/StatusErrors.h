#pragma once

#include <algorithm>
#include <cstddef>
#include <iterator>

namespace Kestrune {

// A non-zero status word of a RESPONSE_END and the error it is posted as.
struct STATUS_ERROR
{
    unsigned short status;
    short code;
};

// The error of `status` in `table`, or `otherwise` for a status it lacks.
template <std::size_t N>
short errorForStatus(STATUS_ERROR const (&table)[N], unsigned short status, short otherwise)
{
    auto row = std::find_if(std::begin(table), std::end(table),
                            [status](STATUS_ERROR const& known) { return known.status == status; });
    return row == std::end(table) ? otherwise : row->code;
}

} // namespace Kestrune
