#include "run_settings.h"

ThinningDecision decodeThinning(int thinning)
{
    ThinningDecision d;
    d.thinning = thinning;
    if (thinning == -3) {
        d.thinning = -1;
    } else if (thinning < 0) {
        d.asksForHistory = true;
        if (thinning == -2) {
            d.thinning = 1;
            d.fixTt = 1;
        }
    }
    return d;
}

bool runEvaluatesOneHistory(const RunSettings &s, int decodedThinning, int restart)
{
    const bool forwardMode = decodedThinning == 0 || decodedThinning == -1;
    return (forwardMode && restart == 0) || s.burnin + s.postburn <= 1;
}

SamplerArguments samplerArguments(const RunSettings &s, const ThinningDecision &d, int restart)
{
    SamplerArguments a;
    a.FixTt = d.fixTt;
    a.RERUN = restart;
    a.BURN = s.burnin;
    a.M = s.postburn;
    a.ITHIN = d.thinning;
    a.sigtime = s.sigtime;
    a.sigtemp = s.sigtemp;
    a.sigoffset = s.sigoff;
    a.TSCALE = s.TSCALE;
    a.OFFSCALE = s.OFFSCALE;
    a.FTscale = s.FTscale;
    a.MHescale = s.MHescale;
    a.VRscale = s.VRscale;
    a.GaussianProposal = s.proposal;
    a.RejectComplex = s.rejectComplex;
    return a;
}

bool runShowsProgress(const RunSettings &s, int decodedThinning)
{
    return s.burnin + s.postburn > 1 && decodedThinning > 0;
}

bool runMakesChain(const RunSettings &s, int decodedThinning)
{
    return decodedThinning > 0 && s.postburn > 1;
}

bool samplerCallsBack(const RunSettings &s, int decodedThinning)
{
    // A forward calculation (thinning 0) keeps one iteration after the burn-in.
    const int iterations = s.burnin + (decodedThinning == 0 ? 1 : s.postburn);
    return iterations > 1 && decodedThinning != -1;
}
