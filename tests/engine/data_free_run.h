#pragma once
// The run state of a sampler test that reads a prior written by the test:
// one set that carries no data of any kind, the present-day temperature
// taken from the prior, no constraints; and its release afterwards.
#include "track_mcmc_fix.h"

inline void StartDataFreeRunState()
{
    allocateRunState();
    for (int s = 0; s < MAXSETS; ++s) {
        IGNORE_ALL[s] = OnlyVR[s] = IGNORE_PREDEP[s] = Detrital[s] = DummySample[s] = 0;
        MNHe[s] = MNHe43[s] = MNAr[s] = NumberOSL[s] = HaveOSL[s] = 0;
        MySampleFT[s] = MySampleVR[s] = lengthredperturb[s] = MVRconstrain[s] = 0;
        M_IsZonedInput[s] = M_IsZoned[s] = 0;
        kinpar[s] = 0;
        Present_temp[s] = 10.0f;
        Present_temp_err[s] = 0.0f;
        Depth[s] = 0.0f;
        for (int k = 0; k < MAXFIXED; ++k)
            time_cen_fixed[s][k] = time_err_fixed[s][k] = temp_cen_fixed[s][k] = temp_err_fixed[s][k] =
                time_fixed[s][k] = temp_fixed[s][k] = 0;
    }
    ndata_sets = 1;
    nzr1 = nzr2 = 0;
    FixPresTemp = 1;
    ConstrainStratAge = 0;
    StratTimeMax = 0;
    Gradient = 0;
    HaveDetrital = 0;
    BinaryOutput = 0;
}

inline void EndDataFreeRunState()
{
    CloseRunOutputFiles();
    FreeLengthEnvelopes();
    FreeStartStateRows();
    ndata_sets = 0;
    ConstrainStratAge = 0;
    GEN_SYNTHETIC = 0;
    BinaryOutput = 0;
    NO_STRATAGE = 1;
    OUTPUT3 = 0;
}
