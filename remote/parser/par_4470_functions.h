#ifndef PAR_4470_FUNCTIONS_H
#define PAR_4470_FUNCTIONS_H

// The 4470A handlers that need no remote view: fixed answers, the
// measurement event registers and the error queue of the remote status, and
// the calibration and probe commands that are accepted and store nothing.

#include "native_dispatch.h"

namespace Parser {

short command_handle_EM4470_OPTQRY(const NativeCall& call);
short command_handle_EM4470_MESE(const NativeCall& call);
short command_handle_EM4470_MESEQRY(const NativeCall& call);
short command_handle_EM4470_MESRQRY(const NativeCall& call);
short command_handle_EM4470_EXQQRY(const NativeCall& call);
short command_handle_EM4470_DEVTNQRY(const NativeCall& call);
short command_handle_EM4470_DDQQRY(const NativeCall& call);
short command_handle_EM4470_CALQRY(const NativeCall& call);
short command_handle_EM4470_CHSEQRY(const NativeCall& call);
short command_handle_EM4470_HV_LINQRY(const NativeCall& call);
short command_handle_EM4470_ENBCAL(const NativeCall& call);
short command_handle_EM4470_CLRMEM(const NativeCall& call);
short command_handle_EM4470_EXITCAL(const NativeCall& call);
short command_handle_EM4470_SERIAL(const NativeCall& call);
short command_handle_EM4470_PRTQRY(const NativeCall& call);
short command_handle_EM4470_PRT_DATAQRY(const NativeCall& call);
short command_handle_EM4470_PRT_COEF(const NativeCall& call);
short command_handle_EM4470_PRT_DEL(const NativeCall& call);
short command_handle_EM4470_SELSPOT(const NativeCall& call);

} // namespace Parser

#endif
