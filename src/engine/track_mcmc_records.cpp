// Kept samples of the sampler's chain: the sample-file records, the running
// moments, the tail lists of the predicted length distributions, the
// expected-history accumulation, the detrital statistics and the best-model
// stores. The restart file is in track_mcmc_restart.cpp.

#include "track_mcmc_records.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <algorithm>
#include <cstdlib>
#include <initializer_list>
#include <limits>

#include "detrital.h"
#include "he_variation.h"
#include "he_zoning.h"
#include "present_day_mark.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_summary.h"

// ---- Globals -----------------------------------------------------------------------------
int Niter = 0;

double MeanFTalpha[2][MAXSETS] = {};
double MeanLLo[2][MAXSETS] = {};
double MeanHe43alpha[2][MAXSETS] = {};
double MeanVRObs[2][MAXSETS] = {};
double MeanVRalpha[2][MAXSETS] = {};
double MeanHealpha[MAXHE][2][MAXSETS] = {};

double maxlik = -1.0e20, maxlogpost = -1.0e20;
double maxlikP = -1.0e20, maxlogpostP = -1.0e20;
int ntimenmaxL = 0, ntimenmaxP = 0;
OslDraws OSLDrawsML[MAXSETS] = {}, OSLDrawsMP[MAXSETS] = {}, OSLDrawsMean[MAXSETS] = {};
float timemaxL[MCMC_STORE_POINTS] = {}, tempmaxL[MCMC_STORE_POINTS] = {}, offmaxL[MCMC_STORE_POINTS] = {};
float timemaxP[MCMC_STORE_POINTS] = {}, tempmaxP[MCMC_STORE_POINTS] = {}, offmaxP[MCMC_STORE_POINTS] = {};
int ttfixedMAX[MCMC_STORE_POINTS] = {};
float Present_temp_ML[MAXSETS] = {}, Present_temp_MP[MAXSETS] = {};
float temp_fixed_ML[MAXSETS][MAXFIXED] = {}, temp_fixed_MP[MAXSETS][MAXFIXED] = {};
float time_fixed_ML[MAXSETS][MAXFIXED] = {}, time_fixed_MP[MAXSETS][MAXFIXED] = {};
float pre_depn_ML[MAXSETS][2] = {}, pre_depn_MP[MAXSETS][2] = {};
double kinetic_par_ML[MAXSETS] = {}, kinetic_par_MP[MAXSETS] = {};
double lengthredML[MAXSETS] = {}, lengthredMP[MAXSETS] = {};
float MFTalpha_ML[MAXSETS] = {}, MFTalpha_MP[MAXSETS] = {};
float MVR_obs_ML[MAXSETS] = {}, MVR_obs_MP[MAXSETS] = {};
float MVRalpha_ML[MAXSETS] = {}, MVRalpha_MP[MAXSETS] = {};
float MHe_obs_ML[MAXHE][MAXSETS] = {}, MHe_obs_MP[MAXHE][MAXSETS] = {};
float MHealpha_ML[MAXHE][MAXSETS] = {}, MHealpha_MP[MAXHE][MAXSETS] = {};
float MHe43alpha_ML[MAXSETS] = {}, MHe43alpha_MP[MAXSETS] = {};
int M_IsZoned_ML[MAXSETS] = {}, M_IsZoned_MP[MAXSETS] = {};
float Detrital_pdf_MP[DETRITAL_NPDF] = {}, Detrital_pdf_AHe_MP[DETRITAL_NPDF] = {},
      Detrital_pdf_ZHe_MP[DETRITAL_NPDF] = {}, Detrital_pdf_Length_MP[DETRITAL_NPDF] = {};
double DetritalML_Like = 0.0, DetritalMP_Like = 0.0;
double DetritalWElevML[MCMC_MAXHYPSO] = {}, DetritalWElevMP[MCMC_MAXHYPSO] = {};
int DetritalSampledML = 0, DetritalSampledMP = 0;

// ---- Values in the run's form ---------------------------------------------------------------
namespace {

template <typename T>
void PutBinary(FILE* fp, T v)
{
    fwrite(&v, sizeof v, 1, fp);
}

void PutBinaryInt(FILE* fp, int v)
{
    if (fp && BinaryOutput) PutBinary<int32_t>(fp, v);
}

int SetCount(void)
{
    if (ndata_sets < 0) return 0;
    return ndata_sets < MAXSETS ? ndata_sets : MAXSETS;
}

int HeAnalysisCount(int s)
{
    if (MNHe[s] <= 0) return 0;
    return MNHe[s] < MAXHE ? MNHe[s] : MAXHE;
}

double ValueOr(const double* row, int s, double fallback) { return row ? row[s] : fallback; }

int HasVitrinite(void) { return NOVITRINITE == 0; }

// The analysis's observed age is resampled itself or through the set's 4He/3He scale.
int HeAgeSampled(int s, int a) { return MySampleHe[a][s] > 0 || MySampleHe43[s] == 1; }

// The chain's copy of the age in use follows the proposals only for an age
// resampled on its own; otherwise the age in use is the analysis's age.
int ChainFollowsHeAge(int s, int a) { return MySampleHe[a][s] == 1 && HeVariationOf(s, a) == HE_VARIES_AGE; }

// The quantity the chain varies of the analysis, as the model ran it: its
// eU variation (%) or Eb (J/mol) when it varies one, else its error scale
// (1 unless the chain varies it).
double HeVariedValue(int s, int a) { return HeVariesEUOrEb(s, a) ? MHeVaryeU_C[s][a] : MHealpha[a][s]; }

}  // namespace

void RecordInt(FILE* fp, const char* fmt, int v)
{
    if (!fp) return;
    if (BinaryOutput)
        PutBinary<int32_t>(fp, v);
    else
        fprintf(fp, fmt, v);
}

void RecordFloat(FILE* fp, const char* fmt, double v)
{
    if (!fp) return;
    if (BinaryOutput)
        PutBinary<float>(fp, static_cast<float>(v));
    else
        fprintf(fp, fmt, v);
}

void RecordDouble(FILE* fp, const char* fmt, double v)
{
    if (!fp) return;
    if (BinaryOutput)
        PutBinary<double>(fp, v);
    else
        fprintf(fp, fmt, v);
}

void RecordIndexAsDouble(FILE* fp, const char* fmt, int v)
{
    if (!fp) return;
    if (BinaryOutput)
        PutBinary<double>(fp, static_cast<double>(v));
    else
        fprintf(fp, fmt, v);
}

void RecordIndexAsFloat(FILE* fp, const char* fmt, int v)
{
    if (!fp) return;
    if (BinaryOutput)
        PutBinary<float>(fp, static_cast<float>(v));
    else
        fprintf(fp, fmt, v);
}

void RecordText(FILE* fp, const char* text)
{
    if (fp && !BinaryOutput) fputs(text, fp);
}

// ---- Small pieces ---------------------------------------------------------------------------
int IsKeptSample(int i, int burn, int ithin) { return ithin > 0 && i > burn && i % ithin == 0; }

void UpdateRunningMoment(double x, int n, double* mean, double* sum)
{
    if (n < 1) return;
    const double old = *mean;
    *mean = old + (x - old) / n;
    *sum += (x - old) * (x - *mean);
}

// The value is taken as the store keeps it, in single precision, and the
// update is made in double: a deviation of the value from its own rounded
// mean once stood in the sum, so that equal values had a spread (three of
// 1e6 + 0.1 a sum of -25000).
void UpdateRunningMomentF(double x, int n, float* mean, float* sum)
{
    if (n < 1) return;
    double m = *mean, squares = *sum;
    UpdateRunningMoment(static_cast<float>(x), n, &m, &squares);
    *mean = static_cast<float>(m);
    *sum = static_cast<float>(squares);
}

int ListedHeAnalyses(int s)
{
    if (s < 0 || s >= MAXSETS || Detrital[s]) return 0;
    return HeAnalysisCount(s);
}

int PredictionColumnCount(void)
{
    int count = 5;
    for (int s = 0; s < SetCount(); s++) count += 7 + 4 * ListedHeAnalyses(s) + (HasVitrinite() ? 4 : 0);
    return count;
}

// ---- Heads and counts of the sample files -----------------------------------------------------
namespace {

// The block of set s that both heads share; the vitrinite group differs.
void WriteSetHeadBlock(FILE* fp, int s, int hierarchical)
{
    RecordInt(fp, "%d\t", s);
    RecordDouble(fp, "%lf\t", ValueOr(MFT_age, s, -1.0));
    RecordDouble(fp, "%lf\t", ValueOr(MMean_length, s, -1.0));
    RecordDouble(fp, "%lf\t", kinetic_par_prior[s]);
    RecordDouble(fp, "%lf\t", kinetic_par_error[s]);
    RecordInt(fp, "%d\t", MNHe[s]);
    for (int a = 0; a < ListedHeAnalyses(s); a++) {
        RecordFloat(fp, "%lf\t", MHe_obs_prior[a][s]);
        RecordFloat(fp, "%lf\t", MHe_obs[a][4][s]);
    }
    if (HasVitrinite()) {
        if (!hierarchical) RecordInt(fp, "%d\t", MySampleVR[s]);
        RecordInt(fp, "%d\t", MVRconstrain[s]);
        RecordFloat(fp, "%f\t", MVR[s]);
        RecordFloat(fp, "%f\t", MVRErr[s]);
    }
    RecordText(fp, "\n");
}

int RunHasHe43Records(void)
{
    for (int s = 0; s < SetCount(); s++)
        if (!Detrital[s] && MNHe[s] > 0 && MNHe43[s] != 0) return 1;
    return 0;
}

}  // namespace

void WriteSampleFileHeads(void)
{
    RecordInt(stream3, "%d\n", SetCount());
    RecordInt(stream3, "%d\n", NOVITRINITE);
    RecordInt(stream6, "%d\n", SetCount());
    PutBinaryInt(stream6, NOVITRINITE);
    for (int s = 0; s < SetCount(); s++) {
        WriteSetHeadBlock(stream3, s, 0);
        WriteSetHeadBlock(stream6, s, 1);
    }
    PutBinaryInt(stream6, BINARY_SECTION_MARKER);
}

void WriteKeptSampleCounts(void)
{
    const int kept = ITHIN > 0 ? M / ITHIN : 0;
    RecordInt(stream3, "%d\n", kept);
    RecordInt(stream6, "%d\n", kept);
    if (RunHasHe43Records()) {
        PutBinaryInt(Hestream1, BINARY_SECTION_MARKER);
        PutBinaryInt(Hestream1, kept);
    }
    if (ConstrainStratAge) RecordInt(stream5, "%d\n", kept);
}

// ---- Records of the decision step -------------------------------------------------------------
void WritePredepRecord(int i, int accepted)
{
    if (!ConstrainStratAge || !stream5) return;
    RecordInt(stream5, "%d\t", i);
    for (int s = 0; s < SetCount(); s++) {
        RecordIndexAsFloat(stream5, "%d\t", s);
        const float working[4] = {time_fixed[s][0], temp_fixed[s][0], pre_depn[s][0], pre_depn[s][1]};
        const float stored[4] = {time_fixed_store[s][0], temp_fixed_store[s][0], pre_depn_store[s][0],
                                 pre_depn_store[s][1]};
        // The chain's value first: the working one after an acceptance, the
        // stored one (the rejected proposal second) after a rejection.
        for (int k = 0; k < 4; k++) {
            RecordFloat(stream5, "%f\t", accepted ? working[k] : stored[k]);
            RecordFloat(stream5, "%f\t", accepted ? stored[k] : working[k]);
        }
    }
    RecordText(stream5, "\n");
}

void WriteHe43Record(int i, int s)
{
    if (!Hestream1 || s < 0 || s >= MAXSETS) return;
    int steps = MNHensteps[s];
    if (steps < 0) steps = 0;
    if (steps > HE43_STEP_CAP - 1) steps = HE43_STEP_CAP - 1;
    if (BinaryOutput) {
        PutBinary<int32_t>(Hestream1, i);
        PutBinary<int32_t>(Hestream1, s);
        PutBinary<int32_t>(Hestream1, steps);
        for (int k = 0; k <= steps; k++) PutBinary<double>(Hestream1, RHe43total[s][k]);
        return;
    }
    fprintf(Hestream1, "%d %d", i, s);
    for (int k = 0; k <= steps; k++) fprintf(Hestream1, " %lf", RHe43total[s][k]);
    fprintf(Hestream1, "\n");
}

void WriteArgonRecord(int i, int s)
{
    if (!ofp || s < 0 || s >= MAXSETS || MNAr[s] <= 0) return;
    int steps = labsteps[s];
    if (steps < 0) steps = 0;
    if (steps > NGRID - 1) steps = NGRID - 1;
    if (BinaryOutput) {
        PutBinary<int32_t>(ofp, i);
        PutBinary<int32_t>(ofp, s);
        for (int k = 1; k <= steps; k++) PutBinary<double>(ofp, Arage[s][k]);
        PutBinary<double>(ofp, ArgonMisfit[s]);
        return;
    }
    fprintf(ofp, "%d %d", i, s);
    for (int k = 1; k <= steps; k++) fprintf(ofp, " %lf", Arage[s][k]);
    fprintf(ofp, " %lg\n", ArgonMisfit[s]);
}

void WriteOSLRecord(int i, int s, int accepted)
{
    if (!oslfp || s < 0 || s >= MAXSETS || NumberOSL[s] <= 0) return;
    const int repeats = NumberOSL[s] < OSL_MAX_ANALYSES ? NumberOSL[s] : OSL_MAX_ANALYSES;
    fprintf(oslfp, "%d %d %d ", i, s, NumberOSL[s]);
    // Each analysis draws its own kinetics, so each has its own prediction.
    for (int k = 0; k < repeats; k++) fprintf(oslfp, " %f", OSLPredictedStore[s][k]);
    // A space parts the last prediction from the first parameter (they ran together).
    fprintf(oslfp, " ");
    for (int p = 0; p <= NOSLPAR; p++) fprintf(oslfp, "%lg ", oslstore[s][p]);
    fprintf(oslfp, accepted ? " %lg Acc\n" : " %lg Rej\n", OSLMisfit[s]);
}

// ---- Records of a kept sample -----------------------------------------------------------------
namespace {

void WriteHierarchicalRecord(int i)
{
    FILE* fp = stream6;
    if (!fp) return;
    RecordInt(fp, " %d ", i);
    RecordDouble(fp, "%lf ", lik);
    for (int s = 0; s < SetCount(); s++) {
        RecordInt(fp, "%d ", s);
        RecordFloat(fp, "%f ", MFTalpha[s]);
        RecordDouble(fp, "%lf ", kinetic_par[s]);
        RecordInt(fp, "%d ", MNHe[s]);
        for (int a = 0; a < ListedHeAnalyses(s); a++) {
            RecordInt(fp, "%d ", a);
            RecordFloat(fp, "%f ", HeVariedValue(s, a));
            if (a == 0) {
                RecordInt(fp, "%d ", -1);
                RecordFloat(fp, "%f ", MHe43alpha[s]);
            }
        }
        RecordFloat(fp, "%f", MVRalpha[s]);
        RecordText(fp, "\n");
    }
}

void WriteInitialLengthRecord(int i)
{
    FILE* fp = stream7;
    RecordInt(fp, "%d\t", i);
    RecordDouble(fp, "%lf\t", lik);
    RecordDouble(fp, "%lf\t", lik + logpost);
    RecordDouble(fp, "%lf\t", lengthred[0]);
    RecordDouble(fp, "%lf\t", kinetic_par[0]);
    RecordInt(fp, "%d\t", iLLocount);
    RecordInt(fp, "%d\n", NLLo_sample);
}

void WritePredictionColumns(void)
{
    FILE* fp = stream3;
    if (!fp) return;
    if (BinaryOutput) {
        PutBinary<int32_t>(fp, PredictionColumnCount());
        return;
    }
    fprintf(fp, "N\tIter\tLikeC\tLikeP\tIru\t");
    for (int s = 0; s < SetCount(); s++) {
        fprintf(fp, "Ndata\tKpar%d\tKparErr%d\tPred Age%d\tPred MTL%d\tPred Kin%d\t", s, s, s, s, s);
        fprintf(fp, "NHe%d\t", s);
        for (int a = 0; a < ListedHeAnalyses(s); a++)
            fprintf(fp, "HeObs%d%d\tHeerr%d%d\tHePred%d%d\tHeObsS%d%d\t", s, a + 1, s, a + 1, s, a + 1, s,
                    a + 1);
        if (HasVitrinite()) fprintf(fp, "VRObs%d\tVRerr%d\tVRPred%d\tVRObsS%d\t", s, s, s, s);
    }
    fprintf(fp, "\n");
}

void WritePredictionRecordHead(int i)
{
    RecordInt(stream3, "%d\t", i);
    RecordInt(stream3, "%d\t", Niter);
    RecordDouble(stream3, "%lf\t", lik);
    RecordDouble(stream3, "%lf\t", nlik);
    RecordInt(stream3, "%d\t", iru);
}

void EndPredictionRecord(void)
{
    if (!stream3) return;
    if (BinaryOutput)
        PutBinary<double>(stream3, RECORD_END_MARKER);
    else
        fputs("\n", stream3);
}

void AccumulateConstraintMoments(int s)
{
    if (!ConstrainStratAge) return;
    UpdateRunningMomentF(temp_fixed[s][0], Niter, &temp_fixed_AV[s][0], &temp_fixed_SD[s][0]);
    UpdateRunningMomentF(time_fixed[s][0], Niter, &time_fixed_AV[s][0], &time_fixed_SD[s][0]);
    if (!OnlyVR[s] && !IGNORE_PREDEP[s]) {
        for (int k = 0; k < 2; k++) UpdateRunningMomentF(pre_depn[s][k], Niter, &pre_depn_AV[s][k], &pre_depn_SD[s][k]);
        return;
    }
    // No pre-depositional history of its own: the pairs repeat the constraint point.
    pre_depn_AV[s][0] = time_fixed_AV[s][0];
    pre_depn_SD[s][0] = time_fixed_SD[s][0];
    pre_depn_AV[s][1] = temp_fixed_AV[s][0];
    pre_depn_SD[s][1] = temp_fixed_SD[s][0];
}

void AccumulatePresentTemperature(int s)
{
    if (FixPresTemp != 0 || Niter < 1) return;
    Present_temp_AV[s] += (Present_temp[s] - Present_temp_AV[s]) / static_cast<float>(Niter);
}

void WriteSetPredictionFields(int s)
{
    RecordIndexAsDouble(stream3, "%d\t", s);
    RecordDouble(stream3, "%lf\t", kinetic_par[s]);
    RecordDouble(stream3, "%lf\t", kinetic_par_error[s]);
    RecordDouble(stream3, "%lf\t", MeanFTAPred_C[s]);
    RecordDouble(stream3, "%f\t", MeanMTLPred_C[s]);
    RecordDouble(stream3, "%lf\t", MeanKinPred_C[s]);
    RecordIndexAsDouble(stream3, "%d\t", MNHe[s]);
}

void AccumulateFissionTrackMoments(int s)
{
    if (MySampleFT[s] == 1) {
        UpdateRunningMoment(MeanKinPred_C[s], Niter, &MeanKinPred[0][s], &MeanKinPred[1][s]);
        UpdateRunningMoment(MFTalpha[s], Niter, &MeanFTalpha[0][s], &MeanFTalpha[1][s]);
    }
    if (NOTRACKS[s]) return;
    UpdateRunningMoment(MeanFTAPred_C[s], Niter, &MeanFTAPred[0][s], &MeanFTAPred[1][s]);
    UpdateRunningMoment(MeanMTLPred_C[s], Niter, &MeanMTLPred[0][s], &MeanMTLPred[1][s]);
    UpdateRunningMoment(MeanFTOldestTrack[s], Niter, &MeanFTOldestTrackMean[0][s], &MeanFTOldestTrackMean[1][s]);
    if (lengthredperturb[s]) UpdateRunningMoment(lengthred[s], Niter, &MeanLLo[0][s], &MeanLLo[1][s]);
}

void AccumulateLengthTails(int s)
{
    if (NOTRACKS[s] || !length_tails[s]) return;
    for (int b = 1; b <= FT_LENGTH_BINS; b++) length_tails[s][b].add(static_cast<float>(Mfdist1_C[s][b]));
}

void RecordHeAnalysis(int s, int a)
{
    const int sampled = HeAgeSampled(s, a);
    RecordDouble(stream3, "%lf\t", MHe_obs_prior[a][s]);
    RecordDouble(stream3, "%lf\t", MHe_obs[a][4][s]);
    RecordDouble(stream3, "%lf\t", MeanHeAPred_C[a][s]);
    // The age in use is the chain's after this iteration's decision: the
    // proposal's (MeanHeAObs_P) is only the chain's when it was accepted.
    if (sampled) {
        if (HeVariationOf(s, a) == HE_VARIES_SCALE)
            MeanHeAObs_C[a][s] = MHe_obs_prior[a][s];
        else if (!ChainFollowsHeAge(s, a))
            MeanHeAObs_C[a][s] = MHe_obs[a][3][s];
    }
    RecordDouble(stream3, "%f\t", sampled ? MeanHeAObs_C[a][s] : MHe_obs[a][3][s]);

    UpdateRunningMoment(MeanHeAPred_C[a][s], Niter, &MeanHeAPred[a][0][s], &MeanHeAPred[a][1][s]);
    if (sampled) {
        UpdateRunningMoment(HeVariedValue(s, a), Niter, &MeanHealpha[a][0][s], &MeanHealpha[a][1][s]);
        UpdateRunningMoment(MeanHeAObs_C[a][s], Niter, &MeanHeAObs[a][0][s], &MeanHeAObs[a][1][s]);
    }
    if (a == 0 && MySampleHe43[s] == 1)
        UpdateRunningMoment(MHe43alpha[s], Niter, &MeanHe43alpha[0][s], &MeanHe43alpha[1][s]);
}

void AccumulateProfile(const double* store, double* mean, double* sum)
{
    if (!store || !mean || !sum) return;
    for (int k = 0; k < RADIAL_PROFILE_POINTS; k++) UpdateRunningMoment(store[k], Niter, &mean[k], &sum[k]);
}

void AccumulateZoningProfiles(int s)
{
    if (!ZonationSampled(s)) return;
    AccumulateProfile(M_USpatialStore[s], M_USpatialExp[0][s], M_USpatialExp[1][s]);
    AccumulateProfile(M_ThSpatialStore[s], M_ThSpatialExp[0][s], M_ThSpatialExp[1][s]);
    AccumulateProfile(M_SmSpatialStore[s], M_SmSpatialExp[0][s], M_SmSpatialExp[1][s]);
}

void RecordVitrinite(int s)
{
    if (!HasVitrinite()) return;
    RecordDouble(stream3, "%f\t", MVR_obs_prior[s]);
    RecordDouble(stream3, "%f\t", MVRErr[s]);
    RecordDouble(stream3, "%f\t", MeanVR_C[s]);
    RecordDouble(stream3, "%f\t", MVR[s]);
    if (MVRconstrain[s] != 1) return;
    UpdateRunningMoment(MeanVR_C[s], Niter, &MeanVRPred[0][s], &MeanVRPred[1][s]);
    if (MySampleVR[s] != 1) return;
    const double inUse = VitriniteVariesScale(s) ? MVR_obs_prior[s] : MVR[s];
    UpdateRunningMoment(inUse, Niter, &MeanVRObs[0][s], &MeanVRObs[1][s]);
    UpdateRunningMoment(MVRalpha[s], Niter, &MeanVRalpha[0][s], &MeanVRalpha[1][s]);
}

void AccumulateLuminescence(int s)
{
    if (NumberOSL[s] <= 0) return;
    UpdateRunningMoment(OSLageStore[s], Niter, &OSLageMean[0][s], &OSLageMean[1][s]);
    UpdateRunningMoment(OSLMisfitStore[s], Niter, &OSLMisfitMean[0][s], &OSLMisfitMean[1][s]);
    for (int p = 1; p <= NOSLPAR; p++)
        UpdateRunningMoment(oslstore[s][p], Niter, &oslsamplemean[p][0][s], &oslsamplemean[p][1][s]);
    for (int a = 0; a < std::min(NumberOSL[s], OSL_MAX_ANALYSES); a++)
        UpdateRunningMoment(OSLPredictedStore[s][a], Niter, &OSLPredictedMean[0][s][a], &OSLPredictedMean[1][s][a]);
    AccumulateLuminescenceDraws(s, Niter, &OSLDrawsMean[s]);
}

// Set s's part of the prediction record with the running moments, in the
// order the end-of-run summaries expect them.
void RecordSetSample(int s)
{
    AccumulateConstraintMoments(s);
    AccumulatePresentTemperature(s);
    WriteSetPredictionFields(s);
    AccumulateFissionTrackMoments(s);
    AccumulateLengthTails(s);
    for (int a = 0; a < ListedHeAnalyses(s); a++) RecordHeAnalysis(s, a);
    AccumulateZoningProfiles(s);
    RecordVitrinite(s);
    AccumulateLuminescence(s);
}

// With per-sample present-day temperatures the chain line marks the
// present-day point's offset in the chain's own offsets (below).
bool PresentDayOffsetIsMarked(void) { return FixPresTemp == 0 && SetCount() > 0; }

// The present-day offset the sampled present-day temperatures give, as the
// present-day temperature redraw sets it.
float PresentDayOffset(void) { return std::fabs(Present_temp[0] - Present_temp[SetCount() - 1]); }

// Set kk's piece of the chain line of the run summary.
void WriteChainLinePart(int kk)
{
    const int last = std::min(N, prior_capacity - 1);
    if (offset && last >= 0) {
        if (DeltaT == 0)
            for (int k = 0; k <= last; k++) offset[k] = 0.0f;
        // The sampled present-day temperature of the last set, marked.
        if (PresentDayOffsetIsMarked())
            offset[last] = static_cast<float>(MarkPresentDayTemperature(Present_temp[SetCount() - 1]));
    }
    if (!stream) return;
    if (kk == nzr2 && timee && temp && offset)
        for (int k = 0; k <= last; k++) {
            if (SINGLE)
                fprintf(stream, "%f %f ", timee[k], temp[k]);
            else
                fprintf(stream, "%f %f %f ", timee[k], temp[k], offset[k]);
        }
    if (ConstrainStratAge) {
        auto writePath = [](int last, float path[2][TT_PATH_CAP]) {
            fprintf(stream, "%d ", last);
            const int end = last < TT_PATH_CAP ? last : TT_PATH_CAP - 1;
            for (int j = 0; j <= end; j++) fprintf(stream, "%f %f ", path[0][j], path[1][j]);
        };
        if (kk == nzr2) writePath(NTt_Top, Tt_Top);
        if (kk == nzr1 && nzr1 != nzr2) writePath(NTt_Bottom, Tt_Bottom);
    }
    if ((nzr1 == nzr2 && kk == nzr2) || (nzr1 != nzr2 && kk == nzr1)) fprintf(stream, "\n");
}

void WriteKineticAndHeLines(void)
{
    if (!stream) return;
    for (int j = 0; j < SetCount(); j++) {
        if (SampleFT && kinpar[j] >= 0) fprintf(stream, "Ki %d %f\n", j, kinetic_par[j]);
        if (SampleHe && MNHe[j] > 0 && !Detrital[j])
            for (int a = 0; a < HeAnalysisCount(j); a++) fprintf(stream, "He %d %f\n", a, MHe_obs[a][3][j]);
    }
}

// Adds set kk's history as the forward model applied it to the expected-history grid.
void AccumulateExpectedHistory(int kk)
{
    const int kmax = SetCount() - 1 - (HaveDetrital ? 1 : 0);
    if (kk > kmax) return;  // the detrital set takes no part
    int last = output_ntime_store[kk];
    if (last < 0) return;
    if (last > TRACK_STORED_POINTS - 1) last = TRACK_STORED_POINTS - 1;
    float timeav[TRACK_STORED_POINTS], tempav[TRACK_STORED_POINTS], offav[TRACK_STORED_POINTS];
    for (int k = 0; k <= last; k++) {
        timeav[k] = output_tto_store[0][kk][k];
        tempav[k] = output_tto_store[1][kk][k];
        offav[k] = DeltaT == 0 ? 0.0f : output_tto_store[2][kk][k];
    }
    // The path's last point is the present day; its offset in the chain may be
    // the chain line's mark, which is no temperature difference to average.
    if (DeltaT != 0 && PresentDayOffsetIsMarked()) offav[last] = PresentDayOffset();
    get_averageTTP(kk, kmax, avoffset, sdoffset, naverage, last, timeav, tempav, offav);
}

void AccumulateDetritalDensities(const float* pdf, float* mean, float* sd)
{
    for (int b = 0; b < DETRITAL_NPDF; b++) UpdateRunningMomentF(pdf[b], Niter, &mean[b], &sd[b]);
}

void AccumulateDetritalStatistics(void)
{
    AccumulateDetritalDensities(DetritalAFT_pdf, Detrital_pdf_mean, Detrital_pdf_sd);
    AccumulateDetritalDensities(DetritalAHe_pdf, Detrital_pdf_AHe_mean, Detrital_pdf_AHe_sd);
    AccumulateDetritalDensities(DetritalZHe_pdf, Detrital_pdf_ZHe_mean, Detrital_pdf_ZHe_sd);
    AccumulateDetritalDensities(DetritalHypLenPDFSum, Detrital_pdf_Length_mean, Detrital_pdf_Length_sd);
    const int weights = NHypsometry < MCMC_MAXHYPSO ? (NHypsometry > 0 ? NHypsometry : 0) : MCMC_MAXHYPSO;
    for (int h = 0; h < weights; h++) {
        UpdateRunningMoment(DetritalWProb[h], Niter, &DetritalWElevMean[h], &DetritalWElevSD[h]);
        if (DetritalWProb[h] > DetritalWProbMax) DetritalWProbMax = DetritalWProb[h];
    }
    if (DoHyp == 0 || !streamHyp) return;
    for (int h = 0; h < weights; h++) fprintf(streamHyp, "%lf ", DetritalWProb[h]);
    fprintf(streamHyp, "\n");
    NlinesHyp++;
}

}  // namespace

void RecordKeptSample(int i)
{
    if (HIERACHICAL || eUvary || Ebvary || RunVariesHe43Scale()) WriteHierarchicalRecord(i);
    if (HaveLLo) {
        WriteInitialLengthRecord(i);
        iLLocount = -1;
    }
    if (N >= 0 && N < MCMC_MAXPOINTS_COUNT) jcount[N] += 1;
    if (stream) fprintf(stream, "%d ", N);

    OUTPUT3 = 1;
    Niter += 1;
    if (Niter == 1) WritePredictionColumns();
    WritePredictionRecordHead(i);
    for (int s = 0; s < SetCount(); s++) RecordSetSample(s);
    EndPredictionRecord();

    for (int kk = 0; kk < SetCount(); kk++) {
        WriteChainLinePart(kk);
        AccumulateExpectedHistory(kk);
        WriteKineticAndHeLines();
        if (kk == 0 && HaveDetrital) AccumulateDetritalStatistics();
    }
    UpdateBestModelStores();
}

// ---- Best-model stores ------------------------------------------------------------------------
namespace {

// Where one best model is kept; the ML and MP stores differ only in these.
struct BestModelStore {
    int* last;
    float* time;
    float* temperature;
    float* off;
    int* fixedMarks;  // null: the marks are not kept
    float* presentTemp;
    float (*tempFixed)[MAXFIXED];
    float (*timeFixed)[MAXFIXED];
    float (*preDepn)[2];
    double* kinetic;
    double* lengthRatio;
    float* ftAlpha;
    float* vrObs;
    float* vrAlpha;
    float (*heObs)[MAXSETS];
    float (*heAlpha)[MAXSETS];
    float* he43Alpha;
    float (*heVary)[MAXHE];
    int* zoneCount;
    double** zoneR;
    double** zoneU;
    double** zoneTh;
    double** zoneSm;
    float* pdfAFT;
    float* pdfAHe;
    float* pdfZHe;
    float* pdfLength;
    double* detritalLike;
    double* weights;
    int* grainCount;
    double** grains;
    OslDraws* oslDraws;
};

BestModelStore MLStore(void)
{
    return {&ntimenmaxL,    timemaxL,           tempmaxL,         offmaxL,        ttfixedMAX,
            Present_temp_ML, temp_fixed_ML,     time_fixed_ML,    pre_depn_ML,    kinetic_par_ML,
            lengthredML,    MFTalpha_ML,        MVR_obs_ML,       MVRalpha_ML,    MHe_obs_ML,
            MHealpha_ML,    MHe43alpha_ML,      MHeVaryeU_ML,     M_IsZoned_ML,   Z_R_zonedML,
            Z_USpatialML,   Z_ThSpatialML,      Z_SmSpatialML,    Detrital_pdf_ML, Detrital_pdf_AHe_ML,
            Detrital_pdf_ZHe_ML, Detrital_pdf_Length_ML, &DetritalML_Like, DetritalWElevML,
            &DetritalSampledML, StoreGrainsML, OSLDrawsML};
}

BestModelStore MPStore(void)
{
    return {&ntimenmaxP,    timemaxP,           tempmaxP,         offmaxP,        nullptr,
            Present_temp_MP, temp_fixed_MP,     time_fixed_MP,    pre_depn_MP,    kinetic_par_MP,
            lengthredMP,    MFTalpha_MP,        MVR_obs_MP,       MVRalpha_MP,    MHe_obs_MP,
            MHealpha_MP,    MHe43alpha_MP,      MHeVaryeU_MP,     M_IsZoned_MP,   Z_R_zonedMP,
            Z_USpatialMP,   Z_ThSpatialMP,      Z_SmSpatialMP,    Detrital_pdf_MP, Detrital_pdf_AHe_MP,
            Detrital_pdf_ZHe_MP, Detrital_pdf_Length_MP, &DetritalMP_Like, DetritalWElevMP,
            &DetritalSampledMP, StoreGrainsMP, OSLDrawsMP};
}

// A scale factor is stored only in a hierarchical run; otherwise it is 1.
float StoredScale(float value) { return HIERACHICAL ? value : 1.0f; }

void TakePath(const BestModelStore& st)
{
    if (!timee || !temp || !offset || !ttfixed) return;
    int last = N;
    if (last > MCMC_STORE_POINTS - 1 || last >= prior_capacity) {
        printf("Best model store: %d history points exceed the %d the store holds; the path is cut\n",
               last + 1, MCMC_STORE_POINTS);
        last = std::min(MCMC_STORE_POINTS - 1, prior_capacity - 1);
    }
    if (last < 0) return;
    *st.last = last;
    for (int k = 0; k <= last; k++) {
        st.time[k] = static_cast<float>(timee[k]);
        st.temperature[k] = static_cast<float>(temp[k]);
        st.off[k] = offset[k];
        if (st.fixedMarks) st.fixedMarks[k] = ttfixed[k];
    }
}

void TakeSetConstraints(const BestModelStore& st, int s)
{
    if (FixPresTemp == 0) st.presentTemp[s] = Present_temp[s];
    if (!ConstrainStratAge) return;
    st.tempFixed[s][0] = temp_fixed[s][0];
    st.timeFixed[s][0] = time_fixed[s][0];
    st.preDepn[s][0] = pre_depn[s][0];
    st.preDepn[s][1] = pre_depn[s][1];
}

void TakeSetParameters(const BestModelStore& st, int s)
{
    st.kinetic[s] = kinetic_par[s];
    st.lengthRatio[s] = lengthred[s];
    st.ftAlpha[s] = StoredScale(MFTalpha[s]);
    if (HasVitrinite()) {
        st.vrObs[s] = MVR_obs_store[s];
        st.vrAlpha[s] = StoredScale(MVRalpha[s]);
    }
    for (int a = 0; a < ListedHeAnalyses(s); a++) {
        st.heObs[a][s] = MHe_obs[a][3][s];
        st.heAlpha[a][s] = StoredScale(MHealpha[a][s]);
        if (a == 0) st.he43Alpha[s] = He43VariesScale(s) ? MHe43alpha[s] : 1.0f;
        st.heVary[s][a] = MHeVaryeU_C[s][a];
    }
    // The current model's own draws (a rejected proposal's were put back).
    if (NumberOSL[s] > 0) st.oslDraws[s] = OSLDraws[s];
}

void TakeSetZoning(const BestModelStore& st, int s)
{
    if (!ZonationSampled(s)) return;
    st.zoneCount[s] = M_IsZoned[s];
    const int zones = std::min(std::abs(M_IsZoned[s]), MAXZONES);
    const double* from[4] = {Z_R_zoned[s], Z_USpatial[s], Z_ThSpatial[s], Z_SmSpatial[s]};
    double* to[4] = {st.zoneR[s], st.zoneU[s], st.zoneTh[s], st.zoneSm[s]};
    for (int r = 0; r < 4; r++) {
        if (!from[r] || !to[r]) continue;
        for (int k = 0; k < zones; k++) to[r][k] = from[r][k];
    }
}

void TakeDetrital(const BestModelStore& st)
{
    if (!HaveDetrital) return;
    std::memcpy(st.pdfAFT, DetritalAFT_pdf, sizeof(float) * DETRITAL_NPDF);
    std::memcpy(st.pdfAHe, DetritalAHe_pdf, sizeof(float) * DETRITAL_NPDF);
    std::memcpy(st.pdfZHe, DetritalZHe_pdf, sizeof(float) * DETRITAL_NPDF);
    std::memcpy(st.pdfLength, DetritalHypLenPDFSum, sizeof(float) * DETRITAL_NPDF);
    *st.detritalLike = lik;
    for (int h = 0; h < MCMC_MAXHYPSO; h++) st.weights[h] = DetritalWProb[h];
    *st.grainCount = DetritalSampled;
    if (!StoreGrains) return;
    // Grains 0..DetritalSampled, within what the grain rows hold.
    const int grains = std::min(DetritalSampled + 1, DetritalGrainStoreCapacity());
    for (int r = 0; r < MCMC_MAXSTORES; r++) {
        if (!st.grains[r] || !StoreGrains[r + 2]) continue;
        for (int g = 0; g < grains; g++) st.grains[r][g] = StoreGrains[r + 2][g];
    }
}

void TakeStore(const BestModelStore& st)
{
    TakePath(st);
    for (int s = 0; s < SetCount(); s++) {
        TakeSetConstraints(st, s);
        TakeSetParameters(st, s);
        TakeSetZoning(st, s);
    }
    TakeDetrital(st);
}

}  // namespace

void TakeMLStore(void) { TakeStore(MLStore()); }
void TakeMPStore(void) { TakeStore(MPStore()); }

void UpdateBestModelStores(void)
{
    if (lik > maxlik) {
        TakeMLStore();
        maxlik = lik;
        maxlogpost = lik + logpost;
    }
    const double posterior = lik + logpost;
    if (posterior > maxlogpostP) {
        TakeMPStore();
        maxlikP = lik;
        maxlogpostP = posterior;
    }
}
