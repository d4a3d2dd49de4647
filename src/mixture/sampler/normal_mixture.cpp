// Entry of the normal-mixture sampler: checks its inputs, sets up, runs the
// chain with the progress hook at the start of every iteration, and writes
// the end-of-run summaries.

#include <cstdio>
#include <cstdlib>

#include "normal_state.h"

int NormRunStatus = NORM_RUN_COMPLETED;

namespace {

// A cancel returns at once, with the files as far as they were written; the
// files are closed so that what was written reaches the disk and no handle
// is left open for the next run.
void release_run(void)
{
    NormCloseFiles();
    nr.compden.clear();
    nr.compdenpr.clear();
    nr.cluster.clear();
    nr.tcluster.clear();
    std::free(DIC);
    std::free(pD);
    DIC = nullptr;
    pD = nullptr;
}

} // namespace

void bayesnorm(int* MYKMIN, int* MYKMAX, int KKK, const char* paramfile, int dirlength, char* directory)
{
    if (NormCheckInputs(paramfile) != 0) {
        NormRunStatus = NORM_RUN_REFUSED;
        return;
    }
    NormSetUp(KKK, paramfile, dirlength, directory);
    for (n = 0; n < MAX; n++) {
        if (fDialog && fDialog(n) != 0) {
            release_run();
            NormRunStatus = NORM_RUN_CANCELLED;
            return;
        }
        NormIteration();
    }
    NormEndOfRun(MYKMIN, MYKMAX, KKK, paramfile);
    release_run();
    NormRunStatus = NORM_RUN_COMPLETED;
}
