#ifndef NATIVE_HANDLERS_H
#define NATIVE_HANDLERS_H

// The native handlers of the common commands, of the STATus and SYSTem
// subsystems and of the language commands.

#include "native_dispatch.h"

namespace Parser {

// Common commands.
short command_handle_CLS(const NativeCall& call);
short command_handle_ESE(const NativeCall& call);
short command_handle_ESEQRY(const NativeCall& call);
short command_handle_ESRQRY(const NativeCall& call);
short command_handle_IDNQRY(const NativeCall& call);
short command_handle_OPC(const NativeCall& call);
short command_handle_OPCQRY(const NativeCall& call);
short command_handle_OPTQRY(const NativeCall& call);
short command_handle_PSC(const NativeCall& call);
short command_handle_PSCQRY(const NativeCall& call);
short command_handle_PUD(const NativeCall& call);
short command_handle_PUDQRY(const NativeCall& call);
short command_handle_RST(const NativeCall& call);
short command_handle_SRE(const NativeCall& call);
short command_handle_SREQRY(const NativeCall& call);
short command_handle_STBQRY(const NativeCall& call);
short command_handle_TRG(const NativeCall& call);
short command_handle_WAI(const NativeCall& call);

// STATus.
short command_handle_STAT_OPER_CONDQRY(const NativeCall& call);
short command_handle_STAT_OPER_ENAB(const NativeCall& call);
short command_handle_STAT_OPER_ENABQRY(const NativeCall& call);
short command_handle_STAT_OPER_EVENQRY(const NativeCall& call);
short command_handle_STAT_PRES(const NativeCall& call);
short command_handle_STAT_QUES_CONDQRY(const NativeCall& call);
short command_handle_STAT_QUES_ENAB(const NativeCall& call);
short command_handle_STAT_QUES_ENABQRY(const NativeCall& call);
short command_handle_STAT_QUES_EVENQRY(const NativeCall& call);

// SYSTem.
short command_handle_SYST_ERRQRY(const NativeCall& call);
short command_handle_SYST_LOC(const NativeCall& call);
short command_handle_SYST_REM(const NativeCall& call);
short command_handle_SYST_RWL(const NativeCall& call);
short command_handle_SYST_VERSQRY(const NativeCall& call);
short command_handle_SYST_PRESET(const NativeCall& call);

// L1, L2, L3: the entry's constant is the language.
short setRemoteEmulation(const NativeCall& call);

} // namespace Parser

#endif
