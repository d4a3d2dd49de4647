#pragma once
// The settings of one run and what the sampler is given for them. Thinning
// values of 0 and below are mode codes: 0 evaluates the history of the prior
// file once; -1 evaluates a history the user picks and makes synthetic data
// sets from it; -2 samples only the data parameters along such a history; -3
// is -1 without the file prompt (the forward run of a drawn history has put
// the history in place already).

struct RunSettings
{
    int burnin = 0;
    int postburn = 0;
    int thinning = 0;
    float sigtime = 0, sigtemp = 0, sigoff = 0; // proposal widths: time, temperature, offset
    float TSCALE = 0, OFFSCALE = 0;             // a newly born point's temperature and offset
    float FTscale = 0, MHescale = 0, VRscale = 0; // data-parameter resampling
    int proposal = 0;      // 1 resample a proposal outside the prior, 0 reject it
    int rejectComplex = 0; // 1 reject the more complex of two equally good models
};

// The arguments of one sampler call, in the sampler's order.
struct SamplerArguments
{
    int FixTt = 0;
    int RERUN = 0;
    int BURN = 0;
    int M = 0;
    int ITHIN = 0;
    float sigtime = 0, sigtemp = 0, sigoffset = 0, TSCALE = 0, OFFSCALE = 0;
    float FTscale = 0, MHescale = 0, VRscale = 0;
    int GaussianProposal = 0;
    int RejectComplex = 0;
};

// What a thinning code asks of the run control.
struct ThinningDecision
{
    int thinning = 0;           // passed to the sampler
    int fixTt = 0;              // 1: the history is held fixed
    bool asksForHistory = false; // the user picks the history first
};

ThinningDecision decodeThinning(int thinning);

// The sampler reads the prior file as one thermal history to evaluate, not as
// boxes to sample: a forward mode (decoded thinning 0 or -1) of a new run, or
// a run of at most one iteration in all.
bool runEvaluatesOneHistory(const RunSettings &settings, int decodedThinning, int restart);

// The settings as the sampler takes them; restart is the rerun choice.
SamplerArguments samplerArguments(const RunSettings &settings, const ThinningDecision &decision, int restart);

// A run shows its progress (and can be cancelled) when it iterates: more than
// one iteration and a positive thinning.
bool runShowsProgress(const RunSettings &settings, int decodedThinning);

// A chain run (positive thinning, more than one post-burn-in iteration) has
// chain results: every plotting entry and the post-run settings dialog.
bool runMakesChain(const RunSettings &settings, int decodedThinning);

// The sampler calls the progress hook when it iterates at all: more than one
// iteration (a forward calculation keeps one after its burn-in) and not the
// synthetic-data forward calculation.
bool samplerCallsBack(const RunSettings &settings, int decodedThinning);
