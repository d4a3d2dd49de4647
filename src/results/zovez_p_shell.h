#pragma once

// The process-wide settings that the results window reads: the shell's
// export format, single-history plotting, quit flag and directories, and the
// engine's run flags (NoPlotData, HaveDetrital, DoHyp).

#include "shell_globals.h"

#include "run_state.h"

extern int NoPlotData; // 1: plots built afterwards leave the observed data out
