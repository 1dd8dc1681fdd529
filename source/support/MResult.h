#pragma once

namespace Kestrune {

// The result of every model setter and action. Zero and positive values are
// success; negative values are error codes with texts in the error table.
using MRESULT = short;

// Success: changed, or stored for an operation that is not active.
constexpr MRESULT MR_OK = 0;
// The requested value equals the stored one; nothing was sent.
constexpr MRESULT MR_NO_CHANGE = 1;
// Stored and sent to the inguard; completion follows its acknowledgement.
constexpr MRESULT MR_PENDING = 2;

constexpr MRESULT MR_OPERATION_BUSY = -31767;
constexpr MRESULT MR_NOT_SUPPORTED = -31766;
constexpr MRESULT MR_INV_PARAM = -31763;
constexpr MRESULT MR_OUTSIDE_LIMITS = -31762;
constexpr MRESULT MR_RESOLUTION_TOO_SMALL = -31757;
constexpr MRESULT MR_RESOLUTION_TOO_LARGE = -31756;
constexpr MRESULT MR_ADJUST_NOT_ACTIVATED = -31745;
// No action could be made for the request.
constexpr MRESULT MR_SETTINGS_CONFLICT = -31701;
constexpr MRESULT MR_AUTO_RANGING_NOT_SUPPORTED = -31699;
// The setting could not be stored, so it was not taken.
constexpr MRESULT MR_SAVE_FAILED = -26672;
constexpr MRESULT MR_FAILED = -32768;

constexpr bool isSuccess(MRESULT result)
{
    return result >= 0;
}

} // namespace Kestrune
