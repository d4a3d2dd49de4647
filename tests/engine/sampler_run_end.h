#pragma once
// What a whole sampler run leaves behind that the next test must not find:
// its output files still open, the run state, and the run-mode flags it set.
#include "detrital.h"
#include "set_up_fix.h"
#include "track.h"
#include "track_mcmc_fix.h"

inline void EndSamplerRun()
{
    CloseRunOutputFiles();
    FreeDetritalRun();
    FreeDetritalWorkArrays();
    freeAllSetupMemory();
    for (int s = 0; s < MAXSETS; s++) Detrital[s] = 0;
    HaveDetrital = 0;
    NDATAAFT_depth = NDATAHe_depth = NDATAZHe_depth = -1;
    BinaryOutput = 0;
    GEN_SYNTHETIC = 0;
    OUTPUT3 = 0;
    ndata_sets = 0;
    ConstrainStratAge = 0;
}
