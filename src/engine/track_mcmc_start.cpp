// The start of a sampler run: the run state and modes, the prior and the
// bounds derived from it, the per-sample start state, the starting history
// and the stratigraphic start values.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "he_variation.h"
#include "deposition_order.h"
#include "hediff_models.h"
#include "random.h"
#include "out_of_memory.h"
#include "present_day_mark.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"
#include "track_mcmc_summary.h"

namespace {

// Radial profile points of the zoning model (0..200) and the entries of an
// expected-profile row.
constexpr int RADIAL_POINTS = NGRID;
constexpr int EXPECTED_PROFILE_ENTRIES = 202;

int lastDataSet() { return ndata_sets > 0 ? ndata_sets - 1 : 0; }

bool isFreeBox(int i) { return ttfixed[i] < 0; }

// -0.0 prints as "-0.000000"; a sign turned on a zero range must not show.
double withoutNegativeZero(double v) { return v == 0.0 ? 0.0 : v; }

template <typename T>
T* zeroedRow(T*& row, int count)
{
    if (row == nullptr) row = static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
    else std::memset(row, 0, static_cast<size_t>(count) * sizeof(T));
    if (row == nullptr) {
        ThrowOutOfMemory("sampler start state");
    }
    return row;
}

// ---- Prior listings of the run summary --------------------------------------------

// The fixed values of point i, when it stands for a fixed point (index > 0 as
// the listing has always shown them).
bool fixedPointOf(int i, int* k)
{
    *k = ttfixed[i];
    return *k > 0 && *k < rnfixed && *k < PRIOR_MAX_FIXED;
}

void WritePointListing(int echoFixedToStdout)
{
    for (int i = 0; i <= N; i++) {
        WriteSummary("%d\t%f\t%f\t%f\t%f\t%d\n", i, timee[i], etime[i], temp[i], etemp[i], ttfixed[i]);
        int k = 0;
        if (!fixedPointOf(i, &k)) continue;
        WriteSummary("%f\t%f\t%f\t%f\n", rtime_fixed[k], rtime_err_fixed[k], rtemp_fixed[k], rtemp_err_fixed[k]);
        if (echoFixedToStdout)
            std::printf("XXA %f\t%f\t%f\t%f\n", rtime_fixed[k], rtime_err_fixed[k], rtemp_fixed[k],
                        rtemp_err_fixed[k]);
    }
}

void WriteFirstListing(void)
{
    WriteSummary("Setting tt points 1 = %d\n", N);
    for (int i = 0; i < N; i++) {
        const double shownRange = isFreeBox(i) ? etemp[i] : withoutNegativeZero(-etemp[i]);
        WriteSummary("%f %f %f %f %f\n", timee[i], etime[i], temp[i], shownRange, offset[i]);
    }
    WriteSummary("%f %f\n", temp[N], etemp[N]);
    if (ndata_sets > 1) {
        WriteSummary("%d %f %f\n", joffset, 0.5 * (offmin + offmax), 0.5 * (offmax - offmin));
        WriteSummary("%f %f\n", 0.5 * (poffmin + poffmax), 0.5 * (poffmax - poffmin));
    }
    WriteSummary("Max allowable dTdt = %f No reheating = %d Rate Tolerance %f\n", MaxdTdt, NoReheat,
                 RateTolerance);
    WriteSummary("Age/VR rescaling ranges = Min : %lf Max : %lf \n", (double)MinHeErrorScale,
                 (double)MaxHeErrorScale);
}

// ---- Prior steps ------------------------------------------------------------------

// Moves box i into slot k through single precision (the box order keeps the
// values it moves in float) and box k into slot i.
void ExchangeBoxes(int i, int k)
{
    const double t = timee[k], et = etime[k], T = temp[k], eT = etemp[k];
    const int f = ttfixed[k];
    timee[k] = (float)timee[i];
    etime[k] = (float)etime[i];
    temp[k] = (float)temp[i];
    etemp[k] = (float)etemp[i];
    ttfixed[k] = ttfixed[i];
    timee[i] = t;
    etime[i] = et;
    temp[i] = T;
    etemp[i] = eT;
    ttfixed[i] = f;
}

// A box lying entirely older than the last box kept in place changes place with it.
void OrderBoxes(void)
{
    int k = 0;
    for (int i = 1; i <= ntime - 1; i++) {
        if (timee[i] - std::fabs(etime[i]) > timee[k] + etime[k]) {
            ExchangeBoxes(i, k);
            k = i;
        }
    }
}

void DeriveBoxBounds(void)
{
    stempmaxplot = 0;
    stempminplot = 1000;
    stimemax = (float)(timee[0] + std::fabs(etime[0]));
    stempmax = 0;
    stempmin = 1000;
    ptempmax = 0;
    ptempmin = 1000;
    ptimemax = 0;
    ptimemin = 1.0e6f;
    t_llimit = t_ulimit = 0;
    PreDepUpperlimit = (float)(2.0 * StratTimeMax);
    for (int i = 0; i <= N; i++) {
        const double upperTemp = temp[i] + std::fabs(etemp[i]);
        const double lowerTemp = temp[i] - std::fabs(etemp[i]);
        if (i < N && isFreeBox(i)) {
            const double upperTime = timee[i] + std::fabs(etime[i]);
            const double lowerTime = timee[i] - std::fabs(etime[i]);
            if (upperTime > ptimemax) ptimemax = (float)upperTime;
            if (lowerTime < ptimemin) ptimemin = (float)lowerTime;
            if (upperTemp > ptempmax) ptempmax = (float)upperTemp;
            if (lowerTemp < ptempmin) ptempmin = (float)lowerTemp;
            t_llimit = (float)lowerTime;
            t_ulimit = (float)upperTime;
        }
        if (upperTemp > stempmaxplot) {
            stempmaxplot = (float)upperTemp;
            if (i < N) stempmax = (float)upperTemp;
        }
        if (lowerTemp < stempminplot) {
            stempminplot = (float)lowerTemp;
            if (i < N) stempmin = (float)lowerTemp;
        }
    }
    for (int s = 0; s < ndata_sets; s++) {
        const float reach = Present_temp[s] + 2.0f * (Present_temp_err[s] + 0.1f);
        if (reach > stempmaxplot) stempmaxplot = reach;
    }
}

void DeriveOffsetRange(void)
{
    const int last = lastDataSet();
    offmax1 = 0;
    if (FixPresTemp == 0 && ndata_sets > 1) offmax1 = std::fabs(Present_temp[0] - Present_temp[last]);
    if (offmax > offmax1) offmax1 = offmax;
    offmin1 = offmin;
    if (Gradient && ndata_sets > 1) offmax1 = std::fabs(Depth[last] - Depth[0]) / 1000.0f * offmax1;
}

bool validDataSet(int s) { return s >= 0 && s < ndata_sets; }

// The temperature extent of the density grid reaches the offsets of the
// reference samples of a profile.
void ExtendGridForProfile(void)
{
    const int last = lastDataSet();
    if (ndata_sets <= 1 || (nzr2 == 0 && nzr1 == last)) return;
    if (!validDataSet(nzr1) || !validDataSet(nzr2)) {
        std::printf("Reference samples %d %d outside the run's %d data sets: grid extent not widened\n",
                    nzr1, nzr2, ndata_sets);
        return;
    }
    if (nzr2 != 0) {
        float zscale1 = 0;
        if (Gradient) zscale1 = (Depth[nzr2] - Depth[0]) / 1000.0f;
        else if (Depth[nzr1] != Depth[nzr2]) zscale1 = (Depth[0] - Depth[nzr2]) / (Depth[nzr1] - Depth[nzr2]);
        stempminplot += offmax * zscale1;
        if (offmax * zscale1 + stempmin < stempminplot) stempminplot = offmax * zscale1 + stempmin;
        if (stempminplot > 0) stempminplot = 0;
    }
    if (nzr1 != last) {
        // Without a gradient the upper extent is kept as found.
        const float zscale2 = Gradient ? (Depth[nzr2] - Depth[last]) / 1000.0f : 0.0f;
        stempmaxplot += offmax * zscale2;
        if (offmax * zscale2 + stempmax > stempmaxplot) stempmaxplot = offmax * zscale2 + stempmax;
    }
}

void DerivePresentDayBox(void)
{
    ptempmaxpresent = (float)(temp[N] + std::fabs(etemp[N]));
    ptempminpresent = (float)(temp[N] - std::fabs(etemp[N]));
    sigtemp_present = (ptempmaxpresent - ptempminpresent) / 10.0f;
}

// The prior reader keeps at least one point before the present (N >= 1).
void LargestBoxTime(void)
{
    stimemax = (float)(timee[0] + std::fabs(etime[0]));
    for (int i = 1; i < N; i++) {
        const float upper = (float)(timee[i] + std::fabs(etime[i]));
        if (upper > stimemax) stimemax = upper;
    }
}

// Sizes the annealing workspace once for the longest history the run can
// score: the sampler's most points (or the prior's, for a fixed history)
// with the constraint points, over the whole temperature extent of the
// boxes, constraints and offsets. The scoring loop then allocates nothing.
void ReserveAnnealingWorkspace(void)
{
    const int points = (N + 1 > MCMC_MAXPOINTS_COUNT ? N + 1 : MCMC_MAXPOINTS_COUNT) + MAXFIXED + 2;
    const double offsets = std::fabs(offmax) + std::fabs(offmin) + std::fabs(poffmax) + std::fabs(poffmin);
    ReserveAnnealingSteps(AnnealingStepsBound(points, (stempmax - stempmin) + offsets));
}

void DerivePriorDensities(void)
{
    temperature_prior = (ptempmax != ptempmin) ? 1.0f / (ptempmax - ptempmin) : 1.0f;
    offprior = poffprior = 1.0f;
    if (offmax - offmin > 1.0e-5f && SINGLE == 0 && NFIX >= 0) {
        offprior = 1.0f / (offmax - offmin);
        if (poffmax - poffmin > 1.0e-5f) poffprior = 1.0f / (poffmax - poffmin);
    }
}

// ---- Per-sample start state: exclusions and per-sample arrays ------------------------

void ExcludeIgnoredSample(int s)
{
    MFTIgnore[s] = 0;
    for (int a = 0; a < MAXHE; a++) MHeIgnore[a][s] = 0;
    if (!IGNORE_ALL[s]) return;
    MFTIgnore[s] = 1;
    for (int a = 0; a < MAXHE; a++) MHeIgnore[a][s] = 1;
    MVRconstrain[s] = 0;
    if (!PredictIgnoredAtEnd) IGNORE_ALL[s] = 0;
}

void PrepareZoningRows(int s)
{
    if (!M_IsZonedInput[s]) return;
    double** bestRows[] = {Z_USpatialML, Z_ThSpatialML, Z_SmSpatialML, Z_R_zonedML,
                           Z_USpatialMP, Z_ThSpatialMP, Z_SmSpatialMP, Z_R_zonedMP};
    for (double** rows : bestRows) zeroedRow(rows[s], MAXZONES);
    for (int r = 0; r < 2; r++) {
        zeroedRow(M_USpatialExp[r][s], EXPECTED_PROFILE_ENTRIES);
        zeroedRow(M_ThSpatialExp[r][s], EXPECTED_PROFILE_ENTRIES);
        zeroedRow(M_SmSpatialExp[r][s], EXPECTED_PROFILE_ENTRIES);
    }
}

void ClearLuminescenceMeans(int s)
{
    if (!HaveOSL[s]) return;
    OSLageMean[0][s] = OSLageMean[1][s] = 0;
    OSLMisfitMean[0][s] = OSLMisfitMean[1][s] = 0;
    // Both moments: a spread left from an earlier run would start this one's sum.
    for (int k = 1; k <= NOSLPAR; k++) oslsamplemean[k][0][s] = oslsamplemean[k][1][s] = 0;
    for (int a = 0; a < OSL_MAX_ANALYSES; a++) OSLPredictedMean[0][s][a] = OSLPredictedMean[1][s][a] = 0;
    OSLDrawsMean[s] = OslDraws{};
}

void WidenBoundsForConstraints(int s)
{
    for (int j = 0; j < MAXFIXED; j++) {
        const float t = time_cen_fixed[s][j] + std::fabs(time_err_fixed[s][j]);
        const float T = temp_cen_fixed[s][j] + std::fabs(temp_err_fixed[s][j]);
        if (t > stimemax) stimemax = t;
        if (T > stempmax) stempmax = T;
    }
}

void PrepareSampleExclusionsAndRows(void)
{
    for (int s = 0; s < ndata_sets; s++) {
        ExcludeIgnoredSample(s);
        PrepareZoningRows(s);
        ClearLuminescenceMeans(s);
        WidenBoundsForConstraints(s);
    }
}

// ---- Per-sample start state: moments, stores and flags ----------------------------------

}  // namespace

void ClearRunningMoments(int s)
{
    for (int r = 0; r < 2; r++) {
        MeanFTAPred[r][s] = MeanMTLPred[r][s] = MeanKinPred[r][s] = 0;
        MeanFTOldestTrackMean[r][s] = MeanVRPred[r][s] = 0;
        MeanLLo[r][s] = MeanFTalpha[r][s] = MeanHe43alpha[r][s] = 0;
        MeanVRObs[r][s] = MeanVRalpha[r][s] = 0;
        for (int a = 0; a < MAXHE; a++) MeanHeAPred[a][r][s] = MeanHeAObs[a][r][s] = MeanHealpha[a][r][s] = 0;
    }
    lengthred[s] = lengthred0;
    for (int k = 0; k < 4; k++) count_acc[s][k] = count_prop[s][k] = 0;
}

namespace {

int heAnalysisCount(int s) { return MNHe[s] < 0 ? 0 : (MNHe[s] > MAXHE ? MAXHE : MNHe[s]); }

void StartZonedGrain(int s)
{
    M_IsZonedS[s] = M_IsZoned[s];
    for (int k = 0; k < MCMC_NZONES; k++) {
        R_zonedP[s][k] = USpatialP[s][k] = ThSpatialP[s][k] = SmSpatialP[s][k] = 0;
        // The radii go with the values, so that the trace and a rejection see
        // the grain as the set-up left it.
        R_zonedS[s][k] = Z_R_zoned[s] ? Z_R_zoned[s][k] : 0;
        USpatialS[s][k] = Z_USpatial[s] ? Z_USpatial[s][k] : 0;
        ThSpatialS[s][k] = Z_ThSpatial[s] ? Z_ThSpatial[s][k] : 0;
        SmSpatialS[s][k] = Z_SmSpatial[s] ? Z_SmSpatial[s][k] : 0;
        for (int r = 0; r < 2; r++) {
            if (M_USpatialExp[r][s]) M_USpatialExp[r][s][k] = 0;
            if (M_ThSpatialExp[r][s]) M_ThSpatialExp[r][s][k] = 0;
            if (M_SmSpatialExp[r][s]) M_SmSpatialExp[r][s][k] = 0;
        }
        CountZones[s][k] = 0;
        if (HeZonestream)
            std::fprintf(HeZonestream, "Start %d %lf %lf %lf %lf \n", k, R_zonedS[s][k], USpatialS[s][k],
                         ThSpatialS[s][k], SmSpatialS[s][k]);
    }
}

void StartHeAnalyses(int s)
{
    if (heAnalysisCount(s) == 0 || Detrital[s]) return;
    for (int a = 0; a < heAnalysisCount(s); a++) {
        MHe_obs_store[a][s] = MHe_obs_prior[a][s] = MHe_obs[a][3][s];
        // Each analysis starts as read, whatever the other analyses vary: the
        // model scores the start from the same value the chain keeps, so the
        // start's likelihood is that of its state.
        MHeVaryeU_P[s][a] = MHeVaryeU_C[s][a] = MHeVaryeU_Store[s][a] = HeVariationStart(s, a);
        if (MySampleHe[a][s] == 1) SampleHe = 1;
        if (a == 0 && MNHe43[s] != 0 && MySampleHe43[s]) SampleHe43 = 1;
    }
    if (ZonationSampled(s)) SampleHeZoning = 1;
    if (ZonationSampled(s) && M_IsZoned[s] != 0) StartZonedGrain(s);
}

void StartOtherParameters(int s)
{
    kinetic_par_store[s] = kinetic_par_prior[s] = kinetic_par[s];
    // The chain keeps every set's error scales, varied or not: what it
    // records and writes to the restart file of a set it does not vary is
    // the set's own scale, never a store left at 0 or by an earlier run.
    MFTalpha_store[s] = MFTalpha[s];
    MVRalpha_store[s] = MVRalpha[s];
    if (MySampleFT[s] == 1 && kinpar[s] >= 0) SampleFT = 1;
    MVR_obs_store[s] = MVR_obs_prior[s] = MVR[s];
    if (MySampleVR[s] == 1) SampleVR = 1;
    if (lengthredperturb[s] != 0) SampleLLo = 1;
    // The stored present-day temperature starts as the current one, so that
    // nothing of an earlier run shows through.
    Present_temp_store[s] = Present_temp[s];
}

void PrepareMomentsStoresAndFlags(void)
{
    for (int s = 0; s < ndata_sets; s++) {
        ClearRunningMoments(s);
        StartHeAnalyses(s);
        StartOtherParameters(s);
    }
}

// ---- Stratigraphic start --------------------------------------------------------------

float unif(void)
{
    float u = 0;
    UNIF(&u, &IX, &IY, &IZ);
    return u;
}

void DrawStratigraphicStart(int s)
{
    float u = unif();
    pre_depn[s][0] = PreDepUpperlimit - u * (PreDepUpperlimit - (time_cen_fixed[s][0] + time_err_fixed[s][0]));
    pre_depn_store[s][0] = pre_depn[s][0];
    u = unif();
    if (tempflag) pre_depn[s][1] = tempmax1 - (tempmax1 - tempmin1) * u;
    else pre_depn[s][1] = (float)(temp[0] + (u - 0.5) * 2.0 * etemp[0]);
    pre_depn_store[s][1] = pre_depn[s][1];
    time_fixed_store[s][0] = time_fixed[s][0];
    temp_fixed_store[s][0] = temp_fixed[s][0];
    u = unif();
    time_fixed[s][0] = time_cen_fixed[s][0] + time_err_fixed[s][0] * (u - 0.5f);
    u = unif();
    temp_fixed[s][0] = temp_cen_fixed[s][0] + temp_err_fixed[s][0] * (u - 0.5f);
    time_fixed_AV[s][0] = time_fixed_SD[s][0] = 0;
    temp_fixed_AV[s][0] = temp_fixed_SD[s][0] = 0;
    pre_depn_AV[s][0] = pre_depn_AV[s][1] = pre_depn_SD[s][0] = pre_depn_SD[s][1] = 0;
    if (OnlyVR[s] || IGNORE_PREDEP[s]) {
        pre_depn[s][0] = time_fixed[s][0] + 0.01f;
        pre_depn[s][1] = temp_fixed[s][0];
        pre_depn_store[s][0] = time_fixed_store[s][0] + 0.01f;
        pre_depn_store[s][1] = temp_fixed_store[s][0];
    }
}

// The deposition times in the samples' order, each inside its own box; a
// time drawn again is said in the run's log.
void OrderDepositionTimes(void)
{
    const std::string redrawn = OrderNewRunDepositionTimes(unif);
    size_t from = 0;
    for (size_t end = redrawn.find('\n'); end != std::string::npos; from = end + 1, end = redrawn.find('\n', from))
        NoteNewRun("%s", redrawn.substr(from, end - from).c_str());
}

// Two samples at one elevation share their present-day temperature, and
// their deposition when both have a box (one without has none to share).
void TakeOverSameElevation(int s)
{
    if (s == 0 || std::fabs(Depth[s] - Depth[s - 1]) >= 0.001f) return;
    if (HasDepositionBox(s) && HasDepositionBox(s - 1)) {
        time_fixed[s][0] = time_fixed[s - 1][0];
        temp_fixed[s][0] = temp_fixed[s - 1][0];
        time_fixed_store[s][0] = time_fixed_store[s - 1][0];
        temp_fixed_store[s][0] = temp_fixed_store[s - 1][0];
    }
    Present_temp[s] = Present_temp[s - 1];
    Present_temp_store[s] = Present_temp_store[s - 1];
}

void WritePredepValues(const float* v)
{
    if (!stream5) return;
    if (BinaryOutput) {
        for (int k = 0; k < 6; k++) WriteBinaryF32(stream5, v[k]);
    } else {
        std::fprintf(stream5, "%f\t%f\t%f\t%f\t%f\t%f\n", v[0], v[1], v[2], v[3], v[4], v[5]);
    }
}

void WritePredepHead(int s)
{
    const float group1[6] = {pre_depn[s][0],       pre_depn[s][1],       (float)temp[0],
                             (float)etemp[0],      pre_depn_store[s][0], pre_depn_store[s][1]};
    const float group2[6] = {time_cen_fixed[s][0], time_err_fixed[s][0], temp_cen_fixed[s][0],
                             temp_err_fixed[s][0], time_fixed[s][0],     temp_fixed[s][0]};
    WritePredepValues(group1);
    WritePredepValues(group2);
}

void WritePredepCount(void)
{
    if (!stream5) return;
    if (BinaryOutput) WriteBinaryI32(stream5, ndata_sets);
    else std::fprintf(stream5, "%d\n", ndata_sets);
}

void StartConstraintOfSet(int s)
{
    WriteSummary("Constrained points Sample %d Z = %f\n", s, Depth[s]);
    TakeOverSameElevation(s);
    WritePredepHead(s);
    if (ForwardOnlyRun) {
        pre_depn[s][0] = time_fixed[s][0];
        pre_depn[s][1] = temp_fixed[s][0];
    } else if (RERUN == 0) {
        pre_depn[s][0] = pre_depn_store[s][0];
        pre_depn[s][1] = pre_depn_store[s][1];
    }
    WriteSummary("Predep %f %f %f %f \n", time_cen_fixed[s][0], time_err_fixed[s][0], pre_depn[s][0], pre_depn[s][1]);
    WriteSummary("Strat age %f %f  %f %f\n", time_fixed[s][0], time_fixed_store[s][0], temp_fixed[s][0],
                 temp_fixed_store[s][0]);
    WriteSummary("Present Temp %f %f\n", Present_temp[s], Present_temp_store[s]);
    std::printf("Strat age %f %f  %f %f\n", time_fixed[s][0], time_fixed_store[s][0], temp_fixed[s][0],
                temp_fixed_store[s][0]);
    std::printf("Present Temp %f %f\n", Present_temp[s], Present_temp_store[s]);
    Ipre_dep[0][s] = Ipre_dep[1][s] = Ipre_dep[2][s] = 0;
    Iaccpre_dep[0][s] = Iaccpre_dep[1][s] = 0;
}

// ---- Data-parameter stores before the chain -------------------------------------------

void StoreRadialProfiles(int s)
{
    for (int r = 0; r < 2; r++) {
        double* rows[] = {M_USpatialExp[r][s], M_ThSpatialExp[r][s], M_SmSpatialExp[r][s]};
        for (double* row : rows)
            if (row) std::memset(row, 0, RADIAL_POINTS * sizeof(double));
    }
    const double* current[] = {M_USpatial[s], M_ThSpatial[s], M_SmSpatial[s]};
    double** stores[] = {M_USpatialStore, M_ThSpatialStore, M_SmSpatialStore};
    // The zoning rows hold the grid's entries only, fewer without 4He/3He data.
    const int entries = std::min(ZoningGridEntries(s), RADIAL_POINTS);
    for (int k = 0; k < 3; k++) {
        double* store = zeroedRow(stores[k][s], RADIAL_POINTS);
        if (current[k]) std::memcpy(store, current[k], entries * sizeof(double));
    }
}

void StoreHe43State(int s)
{
    He43MisfitStore[s] = He43Misfit[s];
    const int last = MNHensteps[s] < HE43_STEP_CAP - 1 ? MNHensteps[s] : HE43_STEP_CAP - 1;
    for (int k = 0; k <= last; k++) RHe43totalStore[s][k] = RHe43total[s][k];
}

void StoreHeParameters(int s)
{
    if (heAnalysisCount(s) == 0 || Detrital[s]) return;
    for (int a = 0; a < heAnalysisCount(s); a++) {
        if (MySampleHe[a][s] <= 0) continue;
        SampleHe = 1;
        MHe_obs_store[a][s] = MHe_obs[a][3][s];
        NHe_data++;
    }
    // A sampled zonation has its profiles averaged over the kept samples for
    // the expected model: their store starts from the grain's own zoning.
    if (ZonationSampled(s)) {
        SampleHeZoning = 1;
        StoreRadialProfiles(s);
    }
    if (MNHe43[s] == 0) return;
    NHe43_data++;
    if (MySampleHe43[s]) SampleHe43 = 1;
    StoreHe43State(s);
}

void StoreArgonState(int s)
{
    if (MNAr[s] <= 0) return;
    ARGONDONE = 1;
    const int last = labsteps[s] < NGRID - 1 ? labsteps[s] : NGRID - 1;
    for (int k = 1; k <= last; k++) ArageStore[s][k] = Arage[s][k];
    ArgonMisfitStore[s] = ArgonMisfit[s];
}

void StoreLuminescenceState(int s)
{
    if (NumberOSL[s] <= 0) return;
    OSLageStore[s] = (float)OSLPRED[s];
    OSLMisfitStore[s] = OSLMisfit[s];
    for (int k = 0; k <= NOSLPAR; k++) oslstore[s][k] = oslsample[s][k];
    StoreLuminescencePredictions(s);
}

void StoreScalarParameters(int s)
{
    if (NOVITRINITE == 0 && MVRconstrain[s] == 1 && MySampleVR[s]) {
        SampleVR = 1;
        NVR_data++;
        MVR_obs_store[s] = MVR_obs_prior[s] = MVR[s];
    }
    if (MySampleFT[s] == 1 && kinpar[s] >= 0) {
        SampleFT = 1;
        NFT_data++;
        kinetic_par_store[s] = kinetic_par[s];
    }
    if (lengthredperturb[s]) {
        lengthredstore[s] = lengthred[s];
        SampleLLo = 1;
        NLLo_data++;
    }
}

void StoreDetritalDensities(void)
{
    if (!HaveDetrital) return;
    for (int i = 0; i < DETRITAL_NPDF; i++) {
        if (!Detrital_pdf_store[i] || !Detrital_pdf[i]) continue;
        for (int m = 0; m < KDetritalComp; m++) Detrital_pdf_store[i][m] = Detrital_pdf[i][m];
    }
}

}  // namespace

// ---- Phase 1 -----------------------------------------------------------------------------

void ResetRunState(float sigtimeIn, float sigtempIn)
{
    std::memset(icount, 0, sizeof icount);
    std::memset(iaccept, 0, sizeof iaccept);
    std::memset(NForwardSkip, 0, sizeof NForwardSkip);
    std::memset(jcount, 0, sizeof jcount);
    std::memset(NStepsLast, 0, sizeof NStepsLast);
    NBIRTH = NDEATH = 0;
    nmoves = DICcount = 0;
    NFT_sample = NHe_sample = NVR_sample = NHe43_sample = NLLo_sample = NAr_sample = NUThZoning_sample = 0;
    SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
    NFT_data = NHe_data = NVR_data = NHe43_data = NLLo_data = 0;
    OSLwrite = 0;
    AVERAGE = 0;
    nav_prop = 0.5f;
    HECORRK = 0;
    KTHIN = 1;
    store_best_LL = 0;
    OUTPUT3 = 0;
    postburnin = 0;
    time_taken_burn = time_taken_total = 0;
    HeMinIn = MinHeErrorScale;
    HeMaxIn = MaxHeErrorScale;
    stimemax = 40.0f;
    stempmin = stempmax = 0;
    logpost = 0;
    lik = 0;
    DICMEAN = 0;
    icancel = 0;
    idatamove = 0;
    Njumps = 5;
    KDetritalComp = NDetritalComp != 0 ? NDetritalComp : 1;
    ForwardOnlyRun = 0;
    PrintHeZoning = 0;
    std::memset(zoneCount, 0, sizeof zoneCount);

    predepflag = sigtimeIn < 0 ? 1 : 0;
    tempflag = sigtempIn < 0 ? 1 : 0;
    sigtime = std::fabs(sigtimeIn);
    sigtemp = std::fabs(sigtempIn);
    sigtime_predep = sigtime;
    sigtemp_predep = sigtemp;
    betatime = sigtime;
}

// ---- Phase 6 -----------------------------------------------------------------------------

void DecodeRunModes(int burn, int m, int ithin)
{
    static const float limits[2][MCMC_KINPAR_KINDS] = {{0.5f, 0.0f, 0.0f, -6.0f, 0.0f, -6.0f},
                                                       {6.0f, 2.0f, 2.0f, 6.0f, 1.0f, 1.0f}};
    std::memcpy(kinpar_limits, limits, sizeof limits);
    BURN = burn < 0 ? 0 : burn;
    M = m < 0 ? 0 : m;
    IRV = 0;
    GEN_SYNTHETIC = 0;
    if (ithin == 0) {
        GEN_SYNTHETIC = GEN_SYNTHETIC_FORWARD;
        M = 1;
        ithin = 1;
        IRV = 1;
    } else if (ithin == -1) {
        GEN_SYNTHETIC = GEN_SYNTHETIC_DATA;
        ithin = 1;
    } else if (ithin < -1) {
        // Other negative thinnings are no mode: a negative thinning would give
        // a negative kept-sample count in every sample file.
        ithin = -ithin;
    }
    ITHIN = ithin;
    JTHIN = 5 * ITHIN;
    std::memset(jcount, 0, sizeof jcount);
    offmin = offmax = poffmin = poffmax = 0;
    stimemax = 40.0f;
    stempmin = stempmax = 0;
    SampleFT = SampleHe = SampleVR = SampleHe43 = SampleLLo = SampleHeZoning = 0;
    OSLwrite = 0;
    ForwardOnlyRun = IsForwardOnlyRun();
}

// A run of no iteration at all reads its prior as a single path like a run of
// one, and evaluates it the same way rather than closing an empty chain.
int IsForwardOnlyRun(void) { return GEN_SYNTHETIC == GEN_SYNTHETIC_DATA || BURN + M <= 1; }

// ---- Phase 7 -----------------------------------------------------------------------------

// The forward model evaluates a path of at most TRACK_PATH_CAP points, two of
// which a stratigraphic constraint may take before the history: a longer
// single-path history is refused with the file and the limit rather than
// scored as impossible without a word.
int RefuseHistoryPastPathCapacity(void)
{
    const int points = ntime + 1;
    const int limit = TRACK_PATH_CAP - (ConstrainStratAge != 0 ? TRACK_PATH_CONSTRAINT_POINTS : 0);
    if (points <= limit) return 0;
    char why[120] = "";
    if (limit < TRACK_PATH_CAP)
        std::snprintf(why, sizeof why, " (%d, less the %d that the stratigraphic constraint adds)", TRACK_PATH_CAP,
                      TRACK_PATH_CONSTRAINT_POINTS);
    std::snprintf(PriorFileMessage, sizeof PriorFileMessage,
                  "%sMTdata.txt: the thermal history has %d points; the forward models evaluate at most %d%s",
                  myfoo != nullptr ? myfoo : "", points, limit, why);
    std::printf("%s\n", PriorFileMessage);
    return 1;
}

// A forward run evaluates the history it is given, a best model of an
// inversion among them: where the samples give their own present-day
// temperatures, the history's present-day point holds the first sample's (as
// the chain set it) and a profile's marked present-day offset the last
// sample's. Samples at the elevation of either take the same; any other keeps
// the centre of its own range.
void PresentDayFromGivenHistory(void)
{
    const int last = lastDataSet();
    Present_temp[0] = static_cast<float>(temp[N]);
    if (last > 0 && IsPresentDayMark(offset[N]))
        Present_temp[last] = static_cast<float>(PresentDayTemperatureOfMark(offset[N]));
    for (int s = 1; s < last; s++) {
        if (std::fabs(Depth[s] - Depth[0]) <= 0.001f) Present_temp[s] = Present_temp[0];
        else if (std::fabs(Depth[s] - Depth[last]) <= 0.001f) Present_temp[s] = Present_temp[last];
    }
}

int PriorGivesOnePath(void)
{
    return (GEN_SYNTHETIC > 0 && RERUN == 0) || BURN + M <= 1;
}

int ReadPriorAndBounds(void)
{
    const int status = PriorGivesOnePath() ? Get_TTDataSYN() : Get_TTData();
    if (status != 0 || RefuseHistoryPastPathCapacity() != 0) {
        WriteSummary("%s\n", PriorFileMessage);
        return 1;
    }
    N = ntime;
    EnsureStoredHistoryCapacity();
    SettleHeVariationSwitches();
    WriteSummary("HIERACHICAL %d\n", Ebvary == 1 ? 3 : (eUvary == 1 ? 2 : HIERACHICAL));
    WriteFirstListing();
    if (GEN_SYNTHETIC <= 0) OrderBoxes();
    DeriveBoxBounds();
    DeriveOffsetRange();
    ExtendGridForProfile();
    WriteSummary("Reference samples %d %d %f %d\n", nzr1, nzr2, ElevationDiffModel, ndata_sets);
    WriteSummary("DoHyp %d %d\n", DoHyp, NHypsometry);
    WriteSummary("Gradient %d\n", Gradient);
    TOFFSET = std::abs((int)std::floor(stempminplot));
    WriteSummary("Setting tt points 2 = %d TOFFSET %d\n", N, TOFFSET);
    WritePointListing(1);
    DerivePresentDayBox();
    if (GEN_SYNTHETIC <= 0) LargestBoxTime();
    WriteSummary("Setting tt points 3 = %d \n", N);
    WritePointListing(0);
    PrepareSampleExclusionsAndRows();
    SINGLE = ndata_sets == 1 ? 1 : 0;
    if (SINGLE) sigoffset = OFFSCALE = 1.0f;
    WriteSummary("Initial model no of tt points = %d \n", N);
    WritePointListing(0);
    WriteSummary("\n");
    DerivePriorDensities();
    ReserveAnnealingWorkspace();
    ntime = N;
    std::printf("PReset temps %f %f \n", temp[N], Present_temp[0]);
    if (FixPresTemp == 0 && ForwardOnlyRun) PresentDayFromGivenHistory();
    else if (FixPresTemp == 0 && ForwardRun == 0) temp[N] = Present_temp[0];
    PrepareMomentsStoresAndFlags();
    return 0;
}

// ---- Phases 8 and 9 ----------------------------------------------------------------------

void SetStartingHistory(void)
{
    for (int i = 0; i <= N; i++) {
        rtime[i] = rtime_store[i] = timee[i];
        rtemp[i] = rtemp_store[i] = temp[i];
        if (!ForwardOnlyRun) offset[i] = 0.5f * (offmin + offmax);
    }
    if (!ForwardOnlyRun) offset[N] = 0.5f * (poffmin + poffmax);
}

void StartPresentDayOffsetAndNFIX(void)
{
    if (FixPresTemp == 0 && SINGLE == 0) offset[N] = std::fabs(Present_temp[0] - Present_temp[lastDataSet()]);
    if (NFIX == 1) NFIX = -1;
    else if (NFIX != -1) NFIX = ntime;
    KTHIN = 1;
    store_best_LL = 0;
}

void WriteStartingModel(void)
{
    for (int k = 0; k < N; k++)
        WriteSummary("EEK %d\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%d\n", k, rtime[k], etime[k], rtemp[k], etemp[k], offset[k],
                     offmax, offmin, ttfixed[k]);
    WriteSummary("EEK 1 %d\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%d\n", N, rtime[N], etime[N], rtemp[N], etemp[N], offset[N],
                 poffmax, poffmin, ttfixed[N]);
}

void AllocateLengthEnvelopes(void)
{
    FreeLengthEnvelopes();
    const int kept = ITHIN > 0 ? M / ITHIN : M;
    lenlimit = (int)std::floor(0.025 * kept);
    if (lenlimit < 1) lenlimit = 1;
    for (int s = 0; s < ndata_sets; s++) {
        length_tails[s] = new LengthTailSketch[LENGTH_ENVELOPE_BINS];
        if (FixPresTemp == 0) Present_temp_AV[s] = 0;
    }
}

void FreeLengthEnvelopes(void)
{
    for (LengthTailSketch*& tails : length_tails) {
        delete[] tails;
        tails = nullptr;
    }
}

void StratigraphicStart(void)
{
    tempmin1 = tempflag ? 100.0f : stempmin;
    tempmax1 = stempmax;
    if (tempmin1 > tempmax1) tempmin1 = tempmin1 - tempmax1;
    NO_STRATAGE = 1;
    if (ConstrainStratAge == 0) return;
    NO_STRATAGE = 0;
    if (RERUN == 0) {
        for (int s = 0; s < ndata_sets; s++) DrawStratigraphicStart(s);
        OrderDepositionTimes();
    }
    WritePredepCount();
    for (int s = 0; s < ndata_sets; s++) StartConstraintOfSet(s);
}

// ---- Phase 12 ------------------------------------------------------------------------------

void PrepareDataParameterStores(void)
{
    NFT_data = NHe_data = NVR_data = NHe43_data = NLLo_data = 0;
    for (int s = 0; s < ndata_sets; s++) {
        StoreHeParameters(s);
        StoreArgonState(s);
        StoreLuminescenceState(s);
        StoreScalarParameters(s);
    }
    StoreDetritalDensities();
}

void FreeStartStateRows(void)
{
    for (int s = 0; s < MAXSETS; s++) {
        for (int r = 0; r < 2; r++) {
            double** rows[] = {&M_USpatialExp[r][s], &M_ThSpatialExp[r][s], &M_SmSpatialExp[r][s]};
            for (double** row : rows) {
                std::free(*row);
                *row = nullptr;
            }
        }
        double** stores[] = {&M_USpatialStore[s], &M_ThSpatialStore[s], &M_SmSpatialStore[s]};
        for (double** row : stores) {
            std::free(*row);
            *row = nullptr;
        }
    }
}

// ---- Phase 4: observed detrital data and the detrital set-up ---------------------------------

namespace {

constexpr int DETRITAL_GRID_STEPS = DETRITAL_NPDF - 1;  // 200 steps between the 201 points
constexpr int GRAINS_PER_STORE_CELL = 200;              // sampled grains per elevation and component

int hypsometryCount(void)
{
    if (NHypsometry < 0) return 0;
    if (NHypsometry > MCMC_MAXHYPSO) {
        std::printf("NHypsometry %d past the capacity of %d elevations: only %d used\n", NHypsometry,
                    MCMC_MAXHYPSO, MCMC_MAXHYPSO);
        return MCMC_MAXHYPSO;
    }
    return NHypsometry;
}

// Counts of the observed detrital data that have their arrays (a count
// without its array lists nothing rather than reading through null).
int aftAgeCount(void) { return (DetritalAge && DetritalAgeError) ? NDetritalAFT : 0; }
int lengthCount(void) { return DetritalLength ? NDetritalLength : 0; }
int heAgeCount(void) { return (DetritalHeAge && DetritalHeAgeError) ? NDetritalAHe + NDetritalZHe : 0; }

void WriteObservedDetritalData(FILE* fp)
{
    std::fprintf(fp, "Observed AFT ages\n%d\nAge \t Error \t Comp\n", NDetritalAFT);
    for (int g = 0; g < aftAgeCount(); g++) {
        const int comp = DetritalAgeComp ? DetritalAgeComp[g] : 0;
        std::fprintf(fp, "%lf\t%lf\t%d\n", DetritalAge[g], DetritalAgeError[g], comp);
        std::printf("%lf\t", DetritalAge[g]);
        std::printf("%lf\t", DetritalAgeError[g]);
        std::printf("%d\n", comp);
    }
    std::fprintf(fp, "-------------------\n");
    std::fprintf(fp, "Observed AFT Lengths\n%d\nLength \t Comp \n", NDetritalLength);
    for (int g = 0; g < lengthCount(); g++)
        std::fprintf(fp, "%lf\t%d\n", DetritalLength[g], DetritalLengthComp ? DetritalLengthComp[g] : 0);
    std::fprintf(fp, "-------------------\n");
    const int blocks[2][2] = {{0, NDetritalAHe}, {NDetritalAHe, NDetritalAHe + NDetritalZHe}};
    const char* titles[2] = {"Observed AHe ages\n", "Observed ZHe ages\n"};
    for (int b = 0; b < 2; b++) {
        std::fprintf(fp, "%s%d\nAge \t Error \t eU \t Radius \n", titles[b], blocks[b][1] - blocks[b][0]);
        for (int g = blocks[b][0]; g < blocks[b][1] && g < heAgeCount(); g++)
            std::fprintf(fp, "%f\t%lf\t%f\t%lf\n", DetritalHeAge[g], (double)DetritalHeAgeError[g],
                         (double)(DetritalHeeU ? DetritalHeeU[g] : 0.0f), (double)(DetritalHeR ? DetritalHeR[g] : 0.0f));
        std::fprintf(fp, "-------------------\n");
    }
}

void AgeGrid(float ageMin, float ageMax, float* step, float* grid)
{
    *step = (ageMax - ageMin) / (float)DETRITAL_GRID_STEPS;
    for (int i = 0; i < DETRITAL_NPDF; i++) grid[i] = ageMin + (float)i * *step;
}

void StartHypsometricWeights(void)
{
    DetritalWsumStore = 0;
    for (int e = 0; e < hypsometryCount(); e++) {
        const double w = HypsoPPoInitial ? HypsoPPoInitial[e] : 0.0;
        DetritalWProb[e] = DetritalWProbS[e] = w;
        DetritalWElev[e] = DetritalWElevS[e] = 1.0;
        DetritalWsumStore += w;
    }
    // The expected and mode models take their weights from this run alone:
    // one that samples no hypsometry keeps none, and shows none of the last run's.
    std::fill(std::begin(DetritalWProbExp), std::end(DetritalWProbExp), 0.0);
    std::fill(std::begin(DetritalWProbMode), std::end(DetritalWProbMode), 0.0);
}

void AllocateGrainStores(void)
{
    const size_t cells = (size_t)hypsometryCount() * KDetritalComp * GRAINS_PER_STORE_CELL;
    std::printf(" DETRITA = %d %d %d %d \n", NHypsometry, 100, KDetritalComp,
                KDetritalComp * GRAINS_PER_STORE_CELL * NHypsometry);
    double** stores[] = {StoreGrainsML, StoreGrainsMP, StoreGrainsExp, StoreGrainsMode};
    for (double** store : stores)
        for (int r = 0; r < MCMC_MAXSTORES; r++) zeroedRow(store[r], (int)(cells > 0 ? cells : 1));
}

void ClearDetritalMoments(void)
{
    float* rows[] = {Detrital_pdf_mean,     Detrital_pdf_sd,     Detrital_pdf_Length_mean, Detrital_pdf_Length_sd,
                     Detrital_pdf_AHe_mean, Detrital_pdf_AHe_sd, Detrital_pdf_ZHe_mean,    Detrital_pdf_ZHe_sd};
    for (float* row : rows) std::memset(row, 0, DETRITAL_NPDF * sizeof(float));
    for (int e = 0; e < hypsometryCount(); e++) DetritalWElevMean[e] = DetritalWElevSD[e] = 0;
}

void StartDetritalLogs(void)
{
    streamD = OpenRunFile("DetritalResampler.txt", "w");
    CloseRunFile(&streamD);
    if (DoHyp == 0) return;
    streamPDF = OpenRunFile("DetritalHypPDF.txt", "w+");
    if (streamPDF) {
        std::fprintf(streamPDF, "START DoHyp = %d NHyp = %d\n", DoHyp, NHypsometry);
        for (int e = 0; e < hypsometryCount(); e++) std::fprintf(streamPDF, "%lf\t", HypsoElev ? HypsoElev[e] : 0.0);
        std::fprintf(streamPDF, "\n");
    }
    CloseRunFile(&streamPDF);
    streamHyp = OpenRunFile("DetritalHypsoSamples.txt", "w");
    if (streamHyp) std::fprintf(streamHyp, "%d %d\n", DoHyp, NHypsometry);
    NlinesHyp = 0;
}

float** zeroedTable(float**& table, int rows, int columns)
{
    if (table == nullptr) table = static_cast<float**>(std::calloc((size_t)rows, sizeof(float*)));
    if (table == nullptr) {
        ThrowOutOfMemory("hypsometry tables");
    }
    for (int r = 0; r < rows; r++) zeroedRow(table[r], columns);
    return table;
}

void AllocateHypsometryTables(void)
{
    float*** tables[] = {&HypsometricDist, &HypsometricDistCum, &HypsometricDistEstimate};
    for (float*** table : tables) zeroedTable(*table, MCMC_MAXHYPSO + 1, NHypsometricDist);
}

void ObservedDetritalDensities(void)
{
    if (aftAgeCount()) get_AFTobs_PDF(NDetritalAFT, DetritalAge, DetritalAgeError);
    if (NDetritalAHe && heAgeCount()) get_AHeobs_PDF(NDetritalAHe, DetritalHeAge, DetritalHeAgeError);
    if (NDetritalZHe && heAgeCount()) get_ZHeobs_PDF(NDetritalAHe, NDetritalZHe, DetritalHeAge, DetritalHeAgeError);
    if (lengthCount()) get_Lenobs_PDF(NDetritalLength, DetritalLength);
}

}  // namespace

void SetUpDetritalRun(void)
{
    // The row sizes follow this run's counts: nothing of the run before is reused.
    FreeDetritalRun();
    DetritalWProbMax = -1.0e10;
    DetritalStream = OpenRunFile("Detrital.txt", "a+");
    if (DetritalStream) WriteObservedDetritalData(DetritalStream);
    for (int i = 0; i < DETRITAL_NPDF; i++) zeroedRow(Detrital_pdf_store[i], KDetritalComp);
    StartHypsometricWeights();
    AgeGrid(Detrital_AgeMin_Obs, Detrital_AgeMax_Obs, &Detrital_delta_age, Detrital_pdfx);
    AgeGrid(DetritalAHe_AgeMin_Obs, DetritalAHe_AgeMax_Obs, &DetritalAHe_delta_age, DetritalAHe_pdfx);
    AgeGrid(DetritalZHe_AgeMin_Obs, DetritalZHe_AgeMax_Obs, &DetritalZHe_delta_age, DetritalZHe_pdfx);
    if (AllocateDetritalRunArrays() != 0)
        std::printf("Detrital arrays not allocated: the detrital model scores nothing in this run\n");
    for (int i = 0; i < DETRITAL_NPDF; i++)
        if (Detrital_pdf[i])
            for (int k = 0; k < KDetritalComp; k++) Detrital_pdf[i][k] = 0;
    std::memset(DetritalAHe_pdf, 0, sizeof DetritalAHe_pdf);
    std::memset(DetritalZHe_pdf, 0, sizeof DetritalZHe_pdf);
    if (!ForwardOnlyRun) AllocateGrainStores();
    ClearDetritalMoments();
    StartDetritalLogs();
    AllocateHypsometryTables();
    ObservedDetritalDensities();
}

void FreeDetritalRun(void)
{
    for (float*& row : Detrital_pdf_store) {
        std::free(row);
        row = nullptr;
    }
    double** stores[] = {StoreGrainsML, StoreGrainsMP, StoreGrainsExp, StoreGrainsMode};
    for (double** store : stores)
        for (int r = 0; r < MCMC_MAXSTORES; r++) {
            std::free(store[r]);
            store[r] = nullptr;
        }
    float*** tables[] = {&HypsometricDist, &HypsometricDistCum, &HypsometricDistEstimate};
    for (float*** table : tables) {
        if (*table == nullptr) continue;
        for (int r = 0; r <= MCMC_MAXHYPSO; r++) std::free((*table)[r]);
        std::free(*table);
        *table = nullptr;
    }
    FreeDetritalRunArrays();
}
