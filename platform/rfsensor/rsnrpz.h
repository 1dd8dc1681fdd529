#pragma once

// The RF power sensor library's calls as the driver uses them. Every call
// answers a status: RSNRPZ_SUCCESS or a library error.

#include <cstdint>

extern "C" {

typedef int32_t RSNRPZ_STATUS;
typedef uint32_t RSNRPZ_SESSION;
// Called on the library's own thread when a sensor is plugged or unplugged.
typedef void (*RSNRPZ_DEVICE_CHANGED)(long userArgument);

#define RSNRPZ_SUCCESS ((RSNRPZ_STATUS)0)
// A read that did not finish in time.
#define RSNRPZ_TIMEOUT ((RSNRPZ_STATUS)0xBFFC0A01u)
// Any other failing call; rsnrpz_error_query tells what went wrong.
#define RSNRPZ_INSTRUMENT_ERROR ((RSNRPZ_STATUS)0xBFFA4000u)
#define RSNRPZ_INVALID_SESSION ((RSNRPZ_STATUS)0xBFFF000Eu)
#define RSNRPZ_NO_SENSOR ((RSNRPZ_STATUS)0xBFFF0011u)

// Error codes reported by rsnrpz_error_query.
#define RSNRPZ_ERROR_OVER_RANGE ((int32_t)0xD0000002u)
#define RSNRPZ_ERROR_OVERLOAD ((int32_t)0xD0000008u)

// Texts are written into buffers of this size, terminated.
#define RSNRPZ_TEXT_SIZE 256

RSNRPZ_STATUS rsnrpz_status_setDeviceChangedCallback(RSNRPZ_DEVICE_CHANGED callback, long userArgument);
// `reserved` must be 0.
RSNRPZ_STATUS rsnrpz_GetSensorCount(long reserved, int* pCount);
// The sensor at 1-based `index`: its resource name, type and serial number.
RSNRPZ_STATUS rsnrpz_GetSensorInfo(long reserved, int index, char* name, char* type, char* serial);
RSNRPZ_STATUS rsnrpz_init(char const* name, int idQuery, int reset, RSNRPZ_SESSION* pSession);
RSNRPZ_STATUS rsnrpz_close(RSNRPZ_SESSION session);

RSNRPZ_STATUS rsnrpz_chans_abort(RSNRPZ_SESSION session);
RSNRPZ_STATUS rsnrpz_chans_getCount(RSNRPZ_SESSION session, int* pCount);
RSNRPZ_STATUS rsnrpz_chan_reset(RSNRPZ_SESSION session, int channel);
RSNRPZ_STATUS rsnrpz_chan_mode(RSNRPZ_SESSION session, int channel, int mode);
RSNRPZ_STATUS rsnrpz_chan_setInitContinuousEnabled(RSNRPZ_SESSION session, int channel, int enabled);
RSNRPZ_STATUS rsnrpz_trigger_setCount(RSNRPZ_SESSION session, int channel, int count);
RSNRPZ_STATUS rsnrpz_chan_setContAvAperture(RSNRPZ_SESSION session, int channel, double seconds);
RSNRPZ_STATUS rsnrpz_chan_abort(RSNRPZ_SESSION session, int channel);

// Starts one reading on every channel.
RSNRPZ_STATUS rsnrpz_chans_initiate(RSNRPZ_SESSION session);
RSNRPZ_STATUS rsnrpz_chan_isMeasurementComplete(RSNRPZ_SESSION session, int channel, int* pComplete);
// The reading in watts.
RSNRPZ_STATUS rsnrpz_meass_fetchMeasurement(RSNRPZ_SESSION session, int channel, double* pWatts);
RSNRPZ_STATUS rsnrpz_error_query(RSNRPZ_SESSION session, int32_t* pErrorCode, char* message);
RSNRPZ_STATUS rsnrpz_error_message(RSNRPZ_SESSION session, RSNRPZ_STATUS status, char* message);

RSNRPZ_STATUS rsnrpz_chan_zero(RSNRPZ_SESSION session, int channel);
RSNRPZ_STATUS rsnrpz_chans_isZeroingComplete(RSNRPZ_SESSION session, int* pComplete);

RSNRPZ_STATUS rsnrpz_avg_setAutoEnabled(RSNRPZ_SESSION session, int channel, int enabled);
RSNRPZ_STATUS rsnrpz_avg_configureAvgManual(RSNRPZ_SESSION session, int channel, int count);
RSNRPZ_STATUS rsnrpz_chan_getCorrectionFrequency(RSNRPZ_SESSION session, int channel, double* pHertz);
RSNRPZ_STATUS rsnrpz_chan_setCorrectionFrequency(RSNRPZ_SESSION session, int channel, double hertz);

} // extern "C"
