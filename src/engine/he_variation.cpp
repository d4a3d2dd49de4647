#include "he_variation.h"

#include "run_state.h"

namespace {

bool InRun(int s, int a) { return s >= 0 && s < MAXSETS && a >= 0 && a < MAXHE; }

}  // namespace

bool HeAsksEUVariation(int s, int a) { return InRun(s, a) && MHeVaryeU[s][a] > 0.0f; }

// Negative G2015 codes (4 to 6) sample the trapping energy between the
// analysis's bounds.
bool HeAsksEbVariation(int s, int a) { return InRun(s, a) && MRaddam[a][s] <= -4 && MRaddam[a][s] >= -6; }

int HeVariationOf(int s, int a)
{
    // A detrital set's grains take no part in the He move.
    if (!InRun(s, a) || MySampleHe[a][s] <= 0 || Detrital[s]) return HE_VARIES_NOTHING;
    if (MySampleHe[a][s] == 2) return HE_VARIES_SCALE;
    if (HeAsksEUVariation(s, a)) return HE_VARIES_EU;
    if (HeAsksEbVariation(s, a)) return HE_VARIES_EB;
    return HE_VARIES_AGE;
}

float HeVariationStart(int s, int a) { return HeVariesEb(s, a) ? MG2015Eb[a][s] : 0.0f; }

bool VitriniteVariesScale(int s) { return s >= 0 && s < MAXSETS && MySampleVR[s] == 1 && MVRScaleSampled[s] != 0; }

bool He43VariesScale(int s) { return s >= 0 && s < MAXSETS && MNHe43[s] != 0 && MySampleHe43[s] == 1; }

bool RunVariesHe43Scale(void)
{
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++)
        if (He43VariesScale(s)) return true;
    return false;
}

int HeVariationFlag(int s, int a)
{
    if (InRun(s, a) && MySampleHe[a][s] < 0) return -1;
    return HeVariationOf(s, a);
}

void SettleHeVariationSwitches(void)
{
    eUvary = Ebvary = 0;
    const int sets = ndata_sets < MAXSETS ? ndata_sets : MAXSETS;
    for (int s = 0; s < sets; s++) {
        const int analyses = MNHe[s] < MAXHE ? MNHe[s] : MAXHE;
        for (int a = 0; a < analyses; a++) {
            if (HeVariesEU(s, a)) eUvary = 1;
            if (HeVariesEb(s, a)) Ebvary = 1;
        }
    }
}
