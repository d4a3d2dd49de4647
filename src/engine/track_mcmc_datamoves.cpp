// Move 6 of the sampler: new values for the parameters of the observed data
// and of their error model (fission-track kinetic value or error scale, He
// age / error scale / eU / damage energy, vitrinite value or error scale,
// 4He/3He error scale, reduced initial track length), or a pass of the
// He-zonation sampler over the zoned grains.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "he_variation.h"
#include "he_zoning.h"
#include "hediff_models.h"    // MHeVaryeU_P
#include "hediff_stepheat.h"  // IX, IY, IZ
#include "random.h"
#include "sorting.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"

int iLLocount = -1;

namespace {

// Data kinds (idatamove).
constexpr int KIND_FT = 0;
constexpr int KIND_HE = 1;
constexpr int KIND_VR = 2;
constexpr int KIND_HE43 = 3;
constexpr int KIND_LLO = 4;


int runSets() { return std::min(std::max(ndata_sets, 0), MAXSETS); }
int heAnalyses(int s) { return std::min(std::max(MNHe[s], 0), MAXHE); }

bool inside(double x, double lo, double hi) { return x >= lo && x <= hi; }

// Redraws *value = propose() until it lies in [lo, hi] or maxDraws draws
// were made; returns the number of draws.
template <class T, class Propose>
int redrawIntoBounds(T* value, Propose propose, double lo, double hi, int maxDraws)
{
    int draws = 0;
    do {
        *value = propose();
        draws++;
    } while (!inside(*value, lo, hi) && draws < maxDraws);
    return draws;
}

// A proposal that found no value in its bounds: the working value goes back
// to the current one and the proposal is rejected unscored.
template <class T>
void markOutOfBounds(T* value, T current)
{
    *value = current;
    likattempt = LIKATTEMPT_FAILED;
}

// Redraws that have no draw limit of their own end here: an unreachable
// interval (empty, or far from the current value) would never end them.
template <class T, class Propose>
void drawOrGiveUp(T* value, T current, Propose propose, double lo, double hi)
{
    if (!(lo <= hi)) {
        markOutOfBounds(value, current);
        return;
    }
    redrawIntoBounds(value, propose, lo, hi, DATAMOVE_MAX_DRAWS);
    if (!inside(*value, lo, hi)) markOutOfBounds(value, current);
}

// ---- He analyses ----------------------------------------------------------------------

bool heEligible(int a, int s) { return MySampleHe[a][s] > 0; }
bool heSetEligible(int s) { return MNHe[s] > 0 && Detrital[s] == 0; }

// One He analysis: what it varies of its own (he_variation.h): its error
// scale, eU variation, damage energy or age.
void resampleHeAnalysis(int a, int s, int i)
{
    const double scale = std::fabs(MHescale);
    iattempt = 0;
    float* target;
    float current;
    const int kind = HeVariationOf(s, a);
    if (kind == HE_VARIES_SCALE) {
        target = &MHealpha[a][s];
        current = MHealpha_store[a][s];
        iattempt = redrawIntoBounds(target, [&] { return static_cast<float>(scale * current * DrawNormal() + current); },
                                    HeMinIn, HeMaxIn, DATAMOVE_HE_MAX_DRAWS);
    } else if (kind == HE_VARIES_EU) {
        const double half = MHeVaryeU[s][a];
        target = &MHeVaryeU_P[s][a];
        current = MHeVaryeU_C[s][a];
        iattempt = redrawIntoBounds(
            target, [&] { return static_cast<float>(scale * half * (DrawUniform() - 0.5) + current); }, -half, half,
            DATAMOVE_HE_MAX_DRAWS);
    } else if (kind == HE_VARIES_EB) {
        const double lo = MG2015EbMin[a][s], hi = MG2015EbMax[a][s];
        target = &MHeVaryeU_P[s][a];
        current = MHeVaryeU_C[s][a];
        iattempt = redrawIntoBounds(
            target, [&] { return static_cast<float>(scale * 0.1 * (hi - lo) * (DrawUniform() - 0.5) + current); }, lo,
            hi, DATAMOVE_HE_MAX_DRAWS);
    } else {
        const double prior = MHe_obs_prior[a][s], error = MHe_obs[a][4][s];
        target = &MHe_obs[a][3][s];
        current = MHe_obs_store[a][s];
        iattempt = redrawIntoBounds(
            target, [&] { return static_cast<float>(scale * error * DrawNormal() + current); },
            std::max(0.0, prior - 3.0 * error), prior + 3.0 * error, DATAMOVE_HE_MAX_DRAWS);
    }
    if (iattempt == DATAMOVE_HE_MAX_DRAWS) {
        markOutOfBounds(target, current);
        const int skip = idatamove + iru;
        if (i > BURN && skip >= 0 && skip < MCMC_NSKIP) NForwardSkip[skip] += 1;
    }
}

void resampleHe(int iSample, int i)
{
    int iHe = 0;
    bool pending = true;
    for (int s = 0; s < runSets(); s++) {
        if (!heSetEligible(s)) continue;
        for (int a = 0; a < heAnalyses(s); a++) {
            if (!heEligible(a, s)) continue;
            if (pending) iHe++;
            MHe_obs_store[a][s] = MHe_obs[a][3][s];
            MHealpha_store[a][s] = MHealpha[a][s];
            if ((pending && iHe == iSample) || MHescale < 0.0f) {
                pending = false;
                resampleHeAnalysis(a, s, i);
            }
        }
    }
}

// ---- Fission track ------------------------------------------------------------------------

bool ftEligible(int s) { return MySampleFT[s] == 1 && kinpar[s] >= 0; }

void resampleFT(int s)
{
    const double scale = std::fabs(FTscale);
    if (HIERACHICAL == -1) {
        const float current = MFTalpha_store[s];
        drawOrGiveUp(&MFTalpha[s], current,
                     [&] { return static_cast<float>(scale * current * DrawNormal() + current); }, HeMinIn, HeMaxIn);
        return;
    }
    const double prior = kinetic_par_prior[s], error = kinetic_par_error[s];
    double lo = prior - 3.0 * error, hi = prior + 3.0 * error;
    if (kinpar[s] < MCMC_KINPAR_KINDS) {
        lo = std::max(lo, static_cast<double>(kinpar_limits[0][kinpar[s]]));
        hi = std::min(hi, static_cast<double>(kinpar_limits[1][kinpar[s]]));
    }
    const double current = kinetic_par_store[s];
    drawOrGiveUp(&kinetic_par[s], current, [&] { return current + scale * error * DrawNormal(); }, lo, hi);
}

void resampleFissionTrack(int iSample)
{
    int iFT = 0;
    bool pending = true;
    for (int s = 0; s < runSets(); s++) {
        if (!ftEligible(s)) continue;
        kinetic_par_store[s] = kinetic_par[s];
        MFTalpha[s] = MFTalpha_store[s];
        if (pending) iFT++;
        if ((pending && iFT == iSample) || FTscale < 0.0f) {
            pending = false;
            resampleFT(s);
        }
    }
}

// ---- Vitrinite --------------------------------------------------------------------------------

bool vrEligible(int s) { return MVRconstrain[s] == 1 && MySampleVR[s] == 1; }

void resampleVR(int s)
{
    if (VitriniteVariesScale(s)) {
        const double scale = std::fabs(VRscale);
        const float current = MVRalpha_store[s];
        drawOrGiveUp(&MVRalpha[s], current,
                     [&] { return static_cast<float>(scale * current * DrawNormal() + current); }, HeMinIn, HeMaxIn);
        return;
    }
    // Steps are wider only at the history's fewest points.
    const double k = jumpcase == MOVE_CASE_MINIMUM ? std::fabs(VRscale) : 1.0;
    const double error = MVRErr[s], prior = MVR_obs_prior[s];
    const float current = MVR_obs_store[s];
    drawOrGiveUp(&MVR[s], current, [&] { return static_cast<float>(k * error * DrawNormal() + current); },
                 prior - 3.0 * error, prior + 3.0 * error);
}

void resampleVitrinite(int iSample)
{
    int iVR = 0;
    bool pending = true;
    for (int s = 0; s < runSets(); s++) {
        if (!vrEligible(s)) continue;
        MVR_obs_store[s] = MVR[s];
        MVRalpha_store[s] = MVRalpha[s];
        if (pending) iVR++;
        if (pending && iVR == iSample) {
            pending = false;
            resampleVR(s);
        }
    }
}

// ---- 4He/3He error scale and He zonation ------------------------------------------------------------

// The chain's history, ordered and with the present-day temperature, as
// the forward model's path. Returns false when the history does not fit.
bool installHistoryForModel()
{
    if (N < 0 || N >= prior_capacity || !timee || !temp || !offset || !ttfixed || !rtime || !rtemp) {
        std::printf("He zoning: history of %d points cannot be installed\n", N + 1);
        return false;
    }
    ntime = N;
    // The heap sort addresses its arrays from 1.
    sort4D(N + 1, timee - 1, temp - 1, offset - 1, ttfixed - 1);
    if (FixPresTemp == 0) temp[N] = Present_temp[0];
    for (int k = 0; k <= N; k++) {
        rtemp[k] = temp[k];
        rtime[k] = timee[k];
    }
    return true;
}

// The pass leaves its best zonation as the proposal, which the decision
// scores; the chain's likelihood stays that of the state it holds, so that a
// rejection leaves state and likelihood together.
void runZonationPass(int s, int i)
{
    if (!installHistoryForModel()) return;
    ZonedJacobian = HeZoningMoves(iru, s, i, i - BURN, M, FixTt, nullptr);
}

// The set's 4He/3He file marks its error scale for resampling: it varies
// whether or not any other item of the run varies an error scale.
void resampleHe43(int s)
{
    const float current = MHe43alpha_store[s];
    drawOrGiveUp(&MHe43alpha[s], current, [&] { return static_cast<float>(current * DrawNormal() / 5.0 + current); },
                 He43ErrorMin[s], He43ErrorMax[s]);
}

void resampleHe43AndZoning(int iSample, int i)
{
    int iHe43 = 0;
    bool pending = true;
    for (int s = 0; s < runSets(); s++) {
        if (MySampleHe43[s] == 1) {
            MHe43alpha_store[s] = MHe43alpha[s];
            if (pending) iHe43++;
            if (pending && iHe43 == iSample) {
                pending = false;
                resampleHe43(s);
            }
        } else if (ZonationSampled(s)) {
            runZonationPass(s, i);
        }
    }
}

// ---- Initial track length ---------------------------------------------------------------------------

bool lloEligible(int s) { return lengthredperturb[s] != 0; }

void resampleInitialLength(int iSample)
{
    // Every eligible set keeps its current value before the new one is
    // shared by all sets, so that a rejection can put it back.
    for (int s = 0; s < runSets(); s++)
        if (lloEligible(s)) lengthredstore[s] = lengthred[s];
    int iLLo = 0;
    for (int s = 0; s < runSets(); s++) {
        if (!lloEligible(s)) continue;
        iLLo++;
        if (iLLo != iSample) continue;
        const double step = (lengthredmax - lengthredmin) / 50.0;
        const double current = lengthredstore[s];
        iLLocount = redrawIntoBounds(&lengthred[s], [&] { return current + DrawNormal() * step; }, lengthredmin,
                                     lengthredmax, DATAMOVE_MAX_DRAWS);
        if (!inside(lengthred[s], lengthredmin, lengthredmax)) {
            markOutOfBounds(&lengthred[s], current);
            return;
        }
        if (LLo_equal_for_all)
            for (int t = 0; t < runSets(); t++) lengthred[t] = lengthred[s];
        return;
    }
}

// Items and counter of a kind.
int kindItemCount(int kind)
{
    switch (kind) {
    case KIND_HE: return NHe_data;
    case KIND_VR: return NVR_data;
    case KIND_HE43: return NHe43_data;
    case KIND_LLO: return NLLo_data;
    default: return NFT_data;
    }
}

int* kindMoveCounter(int kind)
{
    switch (kind) {
    case KIND_HE: return &NHe_sample;
    case KIND_VR: return &NVR_sample;
    case KIND_HE43: return &NHe43_sample;
    case KIND_LLO: return &NLLo_sample;
    default: return &NFT_sample;
    }
}

}  // namespace

int ChooseDataKind(void)
{
    const int total = NHe43_data + NHe_data + NFT_data + NLLo_data + NVR_data;
    // Without any item every share is undefined and no kind is chosen.
    float chooseFT = -1.0f, chooseLLo = -1.0f, chooseHe = -1.0f, chooseVR = -1.0f, chooseHe43 = -1.0f;
    if (total > 0) {
        const float t = static_cast<float>(total);
        chooseFT = static_cast<float>(NFT_data) / t;
        chooseLLo = chooseFT + static_cast<float>(NLLo_data) / t;
        chooseHe = chooseLLo + static_cast<float>(NHe_data) / t;
        chooseVR = chooseHe + static_cast<float>(NVR_data) / t;
        chooseHe43 = chooseVR + static_cast<float>(NHe43_data) / t;
    }
    const float u = DrawUniform();
    if (u < chooseFT && SampleFT) return KIND_FT;
    if (u < chooseLLo && SampleLLo) return KIND_LLO;
    if (u < chooseHe && SampleHe) return KIND_HE;
    if (u < chooseVR && SampleVR) return KIND_VR;
    if (u <= chooseHe43 && (SampleHe43 || SampleHeZoning)) return KIND_HE43;
    return KIND_FT;
}

void ProposeDataParameterMove(int i)
{
    idatamove = ChooseDataKind();
    const int count = kindItemCount(idatamove);
    int iSample = static_cast<int>(std::floor(static_cast<float>(count) * DrawUniform())) + 1;
    if (iSample > count) iSample = count;  // a deviate of exactly 1
    *kindMoveCounter(idatamove) += 1;
    switch (idatamove) {
    case KIND_HE: resampleHe(iSample, i); break;
    case KIND_VR: resampleVitrinite(iSample); break;
    case KIND_HE43: resampleHe43AndZoning(iSample, i); break;
    case KIND_LLO: resampleInitialLength(iSample); break;
    default: resampleFissionTrack(iSample); break;
    }
}
