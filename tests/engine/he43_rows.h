#pragma once
// The 4He/3He step rows of one set, allocated and released as the "43"
// reader does it, for tests that fill or clear them by hand.
#include "hediff_stepheat.h"
#include "run_state.h"

#include <cstdlib>

inline double** const kHe43DoubleRows[] = {He43ti,    He43tem, He3atoms, He3atomserr, del3HeF,
                                            FHe3total, He3diff, He3,      He43,        He43err};

inline void AllocateHe43Rows(int s)
{
    for (double** rows : kHe43DoubleRows) {
        std::free(rows[s]);
        rows[s] = static_cast<double*>(std::calloc(HE43_STEP_CAP, sizeof(double)));
    }
    std::free(He43use[s]);
    He43use[s] = static_cast<int*>(std::calloc(HE43_STEP_CAP, sizeof(int)));
}

// Frees the rows and leaves the set without steps.
inline void ReleaseHe43Rows(int s)
{
    for (double** rows : kHe43DoubleRows) {
        std::free(rows[s]);
        rows[s] = nullptr;
    }
    std::free(He43use[s]);
    He43use[s] = nullptr;
    MNHensteps[s] = MNHe43[s] = 0;
}
