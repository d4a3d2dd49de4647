// The end of a sampler run: the closing of the running moments, the re-runs
// of the maximum-likelihood and maximum-posterior models, the hierarchical
// summary that installs the posterior means, the expected and mode models of
// every set, and the order in which the rest of the end phases run.
#include "track_mcmc_summary.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <initializer_list>

#include "detrital.h"
#include "he_variation.h"
#include "he_zoning.h"
#include "hediff_models.h"
#include "osl_draws_file.h"
#include "prior_file.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

double LikeExp = 0.0;
double likeMode = 0.0;
double sumlike = 0.0;
double modelike = 0.0;
double DetritalExp_Like = 0.0;
double DetritalMode_Like = 0.0;
double NoDetritalLL_Exp = 0.0;
double NoDetritalLL_Mode = 0.0;
double NoDetritalLL_ML = 0.0;
double NoDetritalLL_MP = 0.0;
float Detrital_pdf_Exp[NGRID], Detrital_pdf_AHe_Exp[NGRID], Detrital_pdf_ZHe_Exp[NGRID],
    Detrital_pdf_Length_Exp[NGRID];
float Detrital_pdf_Mode[NGRID], Detrital_pdf_AHe_Mode[NGRID], Detrital_pdf_ZHe_Mode[NGRID],
    Detrital_pdf_Length_Mode[NGRID];
double DetritalWProbExp[MAXHYPSO], DetritalWProbMode[MAXHYPSO];
int DetritalSampledExp = 0;
int DetritalSampledMode = 0;

namespace {

const char kSeparator[] = "\n------------------------------------------------------\n";

double SpreadFromSum(double sum) { return SpreadOfKeptSamples(sum); }
float SpreadFromSumF(float sum) { return static_cast<float>(SpreadOfKeptSamples(sum)); }

void FinishMoment(double moment[2][MAXSETS], int s) { moment[1][s] = SpreadFromSum(moment[1][s]); }

void ResetForReRun()
{
    KTHIN = 1;
    store_best_LL = 0.0;
    HECORRK = 0;
    for (int s = 0; s < MAXSETS; s++) NStepsLast[s] = 0;
}

int LastDataSetSummarised() { return ndata_sets - 1 - (HaveDetrital ? 1 : 0); }

// Entries of a set's radial zoning grid as the zoning model allocated it.
int ZoningGridIntervals(int s) { return ZoningGridEntries(s) - 2; }

int GrainStoreCapacity() { return DETRITAL_STORE_PER_POINT * NHypsometry * KDetritalComp; }

// ---- End of the loop: spreads and the closing sections of three files ----------------

void WriteOldestTrackSummary(int s)
{
    if (!OutOldestTrack || !OldestTrackStream) return;
    fprintf(OldestTrackStream, "%d\t%lg\t%lg\t%lg\t%lg\n", s, static_cast<double>(Depth[s]),
            MFT_age ? MFT_age[s] : 0.0, MeanFTOldestTrackMean[0][s], MeanFTOldestTrackMean[1][s]);
}

void FinishHeMoments(int s)
{
    if (Detrital[s]) return;
    for (int a = 0; a < MNHe[s] && a < MAXHE; a++) {
        MeanHeAPred[a][1][s] = SpreadFromSum(MeanHeAPred[a][1][s]);
        if (MySampleHe[a][s] > 0 || MySampleHe43[s] == 1) {
            MeanHeAObs[a][1][s] = SpreadFromSum(MeanHeAObs[a][1][s]);
            MeanHealpha[a][1][s] = SpreadFromSum(MeanHealpha[a][1][s]);
            if (a == 0 && MySampleHe43[s] == 1) FinishMoment(MeanHe43alpha, s);
        }
        if (a == 0 && ZonationSampled(s)) {
            for (double** rows : {M_USpatialExp[1], M_ThSpatialExp[1], M_SmSpatialExp[1]})
                if (rows[s])
                    for (int k = 0; k <= HE_MAX_INTERVALS + 1; k++) rows[s][k] = SpreadFromSum(rows[s][k]);
        }
    }
}

void FinishLuminescence(int s)
{
    if (NumberOSL[s] <= 0 || !oslfp) return;
    // The misfit over the kept samples, as the predictions below are.
    fprintf(oslfp, "MEAN %d %d %lf %lg\n", s, NumberOSL[s], static_cast<double>(Depth[s]), OSLMisfitMean[0][s]);
    OSLageMean[1][s] = SpreadFromSum(OSLageMean[1][s]);
    for (int m = 1; m <= NOSLPAR; m++) oslsamplemean[m][1][s] = SpreadFromSum(oslsamplemean[m][1][s]);
    // One line per analysis: its observation, and the mean and spread of its own prediction.
    const int analyses = std::min(NumberOSL[s], OSL_MAX_ANALYSES);
    for (int a = 0; a < analyses; a++) {
        OSLPredictedMean[1][s][a] = SpreadFromSum(OSLPredictedMean[1][s][a]);
        fprintf(oslfp, "%lf %lf %f %f\n", OSLObs[s][a][0], OSLObs[s][a][1], OSLPredictedMean[0][s][a],
                OSLPredictedMean[1][s][a]);
    }
    for (int m = 1; m <= NOSLPAR; m++) fprintf(oslfp, "%lf %lf ", oslsamplemean[m][0][s], oslsamplemean[m][1][s]);
    fprintf(oslfp, "\n");
}

void FinishStratigraphicConstraint(int s)
{
    if (!ConstrainStratAge) return;
    temp_fixed_SD[s][0] = SpreadFromSumF(temp_fixed_SD[s][0]);
    time_fixed_SD[s][0] = SpreadFromSumF(time_fixed_SD[s][0]);
    if (!OnlyVR[s] && !IGNORE_PREDEP[s]) {
        pre_depn_SD[s][0] = SpreadFromSumF(pre_depn_SD[s][0]);
        pre_depn_SD[s][1] = SpreadFromSumF(pre_depn_SD[s][1]);
    } else {
        pre_depn_SD[s][0] = time_fixed_SD[s][0];
        pre_depn_SD[s][1] = temp_fixed_SD[s][0];
    }
    if (!stream5) return;
    const float values[8] = {time_fixed_AV[s][0], time_fixed_SD[s][0], temp_fixed_AV[s][0],
                             temp_fixed_SD[s][0], pre_depn_AV[s][0],   pre_depn_SD[s][0],
                             pre_depn_AV[s][1],   pre_depn_SD[s][1]};
    if (BinaryOutput) {
        WriteBinaryFloat32(stream5, static_cast<float>(s));
        for (float v : values) WriteBinaryFloat32(stream5, v);
    } else {
        fprintf(stream5, "%d", s);
        for (float v : values) fprintf(stream5, "\t%f", v);
        fprintf(stream5, "\n");
    }
}

}  // namespace

void FinishRunningMoments(void)
{
    if (ConstrainStratAge && stream5) {
        if (BinaryOutput)
            WriteBinaryInt32(stream5, BINARY_SECTION_MARKER);
        else
            fprintf(stream5, "SUMMARY\n");
    }
    if (OutOldestTrack && OldestTrackStream) fprintf(OldestTrackStream, "\nSummary\n");
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++) {
        FinishMoment(MeanFTAPred, s);
        FinishMoment(MeanMTLPred, s);
        FinishMoment(MeanFTOldestTrackMean, s);
        FinishMoment(MeanVRPred, s);
        WriteOldestTrackSummary(s);
        if (MySampleFT[s] == 1) {
            FinishMoment(MeanKinPred, s);
            FinishMoment(MeanFTalpha, s);
        }
        if (lengthredperturb[s] == 1) FinishMoment(MeanLLo, s);
        FinishHeMoments(s);
        if (MySampleVR[s] == 1) {
            FinishMoment(MeanVRalpha, s);
            FinishMoment(MeanVRObs, s);
        }
        FinishLuminescence(s);
        FinishStratigraphicConstraint(s);
    }
    CloseRunFile(&stream3);
}

namespace {

// ---- Re-runs of the best models ----------------------------------------------------------

void InstallStoredZones(int s, int storedCount, const double* R, const double* U, const double* Th,
                        const double* Sm)
{
    if (!Z_R_zoned[s] || !Z_USpatial[s] || !Z_ThSpatial[s] || !Z_SmSpatial[s] || !R) return;
    M_IsZoned[s] = storedCount;
    for (int k = 0; k < MAXZONES; k++) {
        Z_R_zoned[s][k] = R[k];
        Z_USpatial[s][k] = U[k];
        Z_ThSpatial[s][k] = Th[k];
        Z_SmSpatial[s][k] = Sm[k];
    }
}

// Zoning of the maximum-posterior model. A zoned set whose zoning is not
// sampled keeps its own zones (the store holds none for it), so it is not
// re-run unzoned.
void InstallMPZoning()
{
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++) {
        if (ZonationSampled(s)) {
            InstallStoredZones(s, M_IsZoned_MP[s], Z_R_zonedMP[s], Z_USpatialMP[s], Z_ThSpatialMP[s],
                               Z_SmSpatialMP[s]);
            GetUThSmZoning(0, s, MNHe43[s], M_IsZoned[s], 1, 0);
        } else if (M_IsZoned[s] != 0) {
            GetUThSmZoning(0, s, MNHe43[s], M_IsZoned[s], 1, 0);
        }
    }
}

void InstallMPDataParameters()
{
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++) {
        if (!FixPresTemp) Present_temp[s] = Present_temp_MP[s];
        if (ConstrainStratAge) {
            for (int f = 0; f < MAXFIXED; f++) {
                temp_fixed[s][f] = temp_fixed_MP[s][f];
                time_fixed[s][f] = time_fixed_MP[s][f];
            }
            pre_depn[s][0] = pre_depn_MP[s][0];
            pre_depn[s][1] = pre_depn_MP[s][1];
        }
        if (SampleFT) {
            kinetic_par[s] = kinetic_par_MP[s];
            MFTalpha[s] = MFTalpha_MP[s];
        }
        if (SampleLLo) lengthred[s] = lengthredMP[s];
        // A 4He/3He scale varies by its own mark, with no He analysis marked too.
        if ((SampleHe || SampleHe43) && MNHe[s] > 0 && !Detrital[s]) {
            for (int a = 0; a < MNHe[s] && a < MAXHE; a++) {
                if (!(MySampleHe[a][s] > 0 || SampleHe43)) continue;
                MHe_obs[a][3][s] = MHe_obs_MP[a][s];
                MHealpha[a][s] = MHealpha_MP[a][s];
                if (HeVariesEUOrEb(s, a)) MHeVaryeU_P[s][a] = MHeVaryeU_MP[s][a];
                if (a == 0 && SampleHe43) MHe43alpha[s] = MHe43alpha_MP[s];
            }
        }
        if (MySampleVR[s] == 1) {
            MVR[s] = MVR_obs_MP[s];
            MVRalpha[s] = MVRalpha_MP[s];
        }
    }
    InstallMPZoning();
}

// Each best model is re-run with the luminescence draws that scored it, so
// that its block gives the log-likelihood it was chosen by; the expected and
// mode models, which no state of the chain held, with the mean of the kept
// samples' draws, as every other data parameter.
void HoldLuminescenceDrawsOf(OslDraws draws[MAXSETS])
{
    for (int s = 0; s < MAXSETS; s++)
        if (NumberOSL[s] > 0) HoldLuminescenceDraws(s, &draws[s]);
}

void ReRunMaximumLikelihood()
{
    if (stream) {
        fprintf(stream, "CHAIN END\n");
        fprintf(stream, "\n\nMax Like\nLL = %f Posterior %lf\n", maxlik, maxlogpost);
    }
    WriteRestartFile();  // also installs the ML model and prepares its re-run
    HoldLuminescenceDrawsOf(OSLDrawsML);
    RememberLuminescenceBestModel(0, OSLDrawsML);
    printf("Max Like \n");
    tracks(&lik, 1, 0, ndata_sets, -1);
    if (DoHyp) NoDetritalLL_ML = NoDetritalLL;
    if (HaveDetrital) WriteDetritalElevationTables(DETRITAL_ML_MODEL);
    printf("ML = %lf %lf\n", lik, NoDetritalLL);
}

void ReRunMaximumPosterior()
{
    int last = ntimenmaxP < 0 ? 0 : (ntimenmaxP >= MCMC_STORE_POINTS ? MCMC_STORE_POINTS - 1 : ntimenmaxP);
    if (stream) fprintf(stream, "\n\nMax Post\nLL = %f Posterior %lf\n%d\n", maxlikP, maxlogpostP, last + 1);
    AllocatePriorArrays(last + 1);
    for (int k = 0; k <= last; k++) {
        if (DeltaT == 0.0f) offmaxP[k] = 0.0f;
        if (stream) fprintf(stream, "%d %f %f %f\n", k, timemaxP[k], tempmaxP[k], offmaxP[k]);
        rtemp[k] = tempmaxP[k];
        rtime[k] = timemaxP[k];
        offset[k] = offmaxP[k];
    }
    ntime = last;
    InstallMPDataParameters();
    ResetForReRun();
    HoldLuminescenceDrawsOf(OSLDrawsMP);
    RememberLuminescenceBestModel(1, OSLDrawsMP);
    printf("Max Post \n");
    tracks(&lik, 1, 0, ndata_sets, -1);
    if (DoHyp) NoDetritalLL_MP = NoDetritalLL;
    printf("MP = %lf %lf\n", lik, NoDetritalLL);
    if (HaveDetrital) WriteDetritalElevationTables(DETRITAL_MP_MODEL);
}

// ---- Hierarchical summary: posterior means installed for the expected models -----------------

void WriteHierarchicalHead(int s)
{
    if (!stream6) return;
    if (BinaryOutput) {
        WriteBinaryInt32(stream6, HIERACHICAL);
        WriteBinaryInt32(stream6, s);
        WriteBinaryInt32(stream6, MySampleFT[s]);
        for (double v : {MeanKinPred[0][s], MeanKinPred[1][s], MeanFTalpha[0][s], MeanFTalpha[1][s],
                         MeanLLo[0][s], MeanLLo[1][s]})
            WriteBinaryFloat64(stream6, v);
    } else {
        fprintf(stream6, "HIERACHICAL %d\n", HIERACHICAL);
        fprintf(stream6, "Sample %d\n%d ", s, MySampleFT[s]);
        fprintf(stream6, "%f %f %f %f %f %f\n", MeanKinPred[0][s], MeanKinPred[1][s], MeanFTalpha[0][s],
                MeanFTalpha[1][s], MeanLLo[0][s], MeanLLo[1][s]);
        fprintf(stream6, "%d %d\n", s, MNHe[s]);
    }
}

void WriteHierarchicalAnalysis(int s, int a)
{
    if (!stream6) return;
    const double values[4] = {MeanHeAObs[a][0][s], MeanHeAObs[a][1][s], MeanHealpha[a][0][s],
                              MeanHealpha[a][1][s]};
    if (BinaryOutput) {
        WriteBinaryInt32(stream6, a);
        WriteBinaryInt32(stream6, HeVariationFlag(s, a));
        for (double v : values) WriteBinaryFloat64(stream6, v);
        if (a == 0) {
            WriteBinaryInt32(stream6, -1);
            WriteBinaryInt32(stream6, MySampleHe43[s]);
            WriteBinaryFloat64(stream6, MeanHe43alpha[0][s]);
            WriteBinaryFloat64(stream6, MeanHe43alpha[1][s]);
        }
    } else {
        fprintf(stream6, "%d %d ", a, HeVariationFlag(s, a));
        fprintf(stream6, "%lf %lf %lf %lf\n", values[0], values[1], values[2], values[3]);
        if (a == 0) fprintf(stream6, "%d %d %lf %lf\n", -1, MySampleHe43[s], MeanHe43alpha[0][s], MeanHe43alpha[1][s]);
    }
}

void InstallHeMeans(int s, int a)
{
    // Only a mean gathered over the kept samples replaces the age: an analysis
    // of a set whose 4He/3He scale is fixed gathered none, even when another
    // set samples its scale.
    if (!(MySampleHe[a][s] > 0 || MySampleHe43[s] == 1)) return;
    MHe_obs[a][3][s] = static_cast<float>(MeanHeAObs[a][0][s]);
    MHealpha[a][s] = static_cast<float>(MeanHealpha[a][0][s]);
    if (HeVariesEUOrEb(s, a)) {
        MHealpha[a][s] = 1.0f;
        MHeVaryeU_P[s][a] = static_cast<float>(MeanHealpha[a][0][s]);
    }
    if (a == 0) MHe43alpha[s] = static_cast<float>(MeanHe43alpha[0][s]);
    if (MHe43alpha[s] == 0.0f) MHe43alpha[s] = 1.0f;
}

void WriteHierarchicalVitrinite(int s)
{
    if (!stream6) return;
    if (BinaryOutput) {
        WriteBinaryInt32(stream6, MySampleVR[s]);
        for (double v : {MeanVRObs[0][s], MeanVRObs[1][s], MeanVRalpha[0][s], MeanVRalpha[1][s]})
            WriteBinaryFloat64(stream6, v);
    } else {
        fprintf(stream6, "%d %lf %lf %lf %lf \n", MySampleVR[s], MeanVRObs[0][s], MeanVRObs[1][s],
                MeanVRalpha[0][s], MeanVRalpha[1][s]);
    }
}

}  // namespace

void SummariseHierarchicalParameters(void)
{
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++) {
        WriteHierarchicalHead(s);
        if (MySampleFT[s] == 1) {
            kinetic_par[s] = MeanKinPred[0][s];
            MFTalpha[s] = static_cast<float>(MeanFTalpha[0][s]);
        }
        if (lengthredperturb[s] == 1) lengthred[s] = MeanLLo[0][s];
        if (!Detrital[s]) {
            for (int a = 0; a < MNHe[s] && a < MAXHE; a++) {
                WriteHierarchicalAnalysis(s, a);
                InstallHeMeans(s, a);
            }
        }
        WriteHierarchicalVitrinite(s);
        if (MySampleVR[s] == 1) {
            MVR[s] = static_cast<float>(MeanVRObs[0][s]);
            MVRalpha[s] = static_cast<float>(MeanVRalpha[0][s]);
        }
    }
}

namespace {

void HandOverToExpectedModels()
{
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++) {
        if (ConstrainStratAge) {
            for (int f = 0; f < MAXFIXED; f++) {
                temp_fixed[s][f] = temp_fixed_AV[s][f];
                time_fixed[s][f] = time_fixed_AV[s][f];
            }
            pre_depn[s][0] = pre_depn_AV[s][0];
            pre_depn[s][1] = pre_depn_AV[s][1];
        }
        if (!FixPresTemp) Present_temp[s] = Present_temp_AV[s];
    }
    modelike = 0.0;
    sumlike = 0.0;
    AVERAGE = 1;
    store_best_LL = 0.0;
}

// ---- Expected and mode models ------------------------------------------------------------------

void ResizeZeroed(double*& row, int entries)
{
    free(row);
    row = static_cast<double*>(calloc(static_cast<size_t>(entries), sizeof(double)));
}

// The path arrays take entries for the expected path (last + 10 of them),
// zeroed but for rtime and rtemp, so the expected and mode models carry no offset.
void InstallExpectedPath(int last)
{
    const int entries = last + 10;
    AllocatePriorArrays(entries);
    for (int k = 0; k < entries && k < prior_capacity; k++) {
        offset[k] = 0.0f;
        rtime_store[k] = rtemp_store[k] = 0.0;
        offset_store[k] = 0.0f;
        ttfixed[k] = 0;
        rtime[k] = rtemp[k] = 0.0;
    }
    for (double** buffer : {&ketchtime, &ketchtemp, &hetime, &hetemp}) ResizeZeroed(*buffer, entries);
    for (int p = 0; p <= last; p++) {
        rtime[p] = avrtime[p];
        rtemp[p] = avrtemp[p];
    }
    ntime = last;
}

void CopyProfile(const double* from, double* to, int last)
{
    if (!from || !to) return;
    for (int k = 0; k <= last; k++) to[k] = from[k];
}

// Intervals of the zoning grid of the set being summarised (its profiles'
// last index); kept apart from the He model's own grid size.
int zoningIntervals = 50;

// Copies the set's mean zoning profiles (row 0 of the expected profiles)
// into the zoning model's grid rows, or the grid rows into them.
void CopyZoningProfiles(int jj, bool toGrid, int last)
{
    double* expected[3] = {M_USpatialExp[0][jj], M_ThSpatialExp[0][jj], M_SmSpatialExp[0][jj]};
    double* grid[3] = {M_USpatial[jj], M_ThSpatial[jj], M_SmSpatial[jj]};
    for (int e = 0; e < 3; e++) {
        if (toGrid)
            CopyProfile(expected[e], grid[e], last);
        else
            CopyProfile(grid[e], expected[e], last);
    }
}

void InstallExpectedZoning(int jj)
{
    // The zoning model's grid for this set: 200 intervals with 4He/3He data,
    // else 50; the copies never run past it.
    const int Nn = zoningIntervals = ZoningGridIntervals(jj);
    if (ZonationSampled(jj)) {
        CopyZoningProfiles(jj, true, Nn);
        GetUThSmZoning(0, jj, MNHe43[jj], M_IsZoned[jj], 2, 0);
        CopyZoningProfiles(jj, true, Nn);
    } else if (M_IsZoned[jj] != 0) {
        GetUThSmZoning(0, jj, MNHe43[jj], M_IsZoned[jj], 1, 0);
        CopyZoningProfiles(jj, false, Nn);
        for (double* row : {M_USpatialExp[1][jj], M_ThSpatialExp[1][jj], M_SmSpatialExp[1][jj]})
            if (row)
                for (int k = 0; k <= Nn; k++) row[k] = 0.0;
    }
}

void WriteExpectedZoning(int jj)
{
    if (!stream || !(ZonationSampled(jj) || M_IsZoned[jj] != 0)) return;
    if (!M_R_zoned[jj] || !M_USpatialExp[0][jj] || !M_USpatialExp[1][jj] || !M_ThSpatialExp[0][jj] ||
        !M_ThSpatialExp[1][jj] || !M_SmSpatialExp[0][jj] || !M_SmSpatialExp[1][jj])
        return;
    const int Nn = zoningIntervals;
    fprintf(stream, "HeZoning %d\n", Nn + 1);
    for (int k = 0; k <= Nn; k++) {
        double U = M_USpatialExp[0][jj][k];
        double Th = M_ThSpatialExp[0][jj][k];
        fprintf(stream, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\teU=\t%lf\n", M_R_zoned[jj][k] * 1000000.0, U,
                M_USpatialExp[1][jj][k], Th, M_ThSpatialExp[1][jj][k], M_SmSpatialExp[0][jj][k],
                M_SmSpatialExp[1][jj][k], U + 0.235 * Th);
    }
}

struct DetritalModelCopy {
    double* like;
    double* noDetritalLL;
    int code;
    float* aft;
    float* ahe;
    float* zhe;
    float* length;
    double* weights;
    int* sampled;
    double** grains;
};

float MixedRow(int j, int count, const double* share, float** rows, int capacity)
{
    float sum = 0.0f;
    if (!rows) return sum;
    for (int kc = 0; kc < count && kc < capacity; kc++)
        if (rows[kc]) sum += static_cast<float>(share[kc] * rows[kc][j]);
    return sum;
}

// The detrital predictions of the model just re-run, kept for the end tables.
void KeepDetritalModelIn(double likelihood, const DetritalModelCopy& to)
{
    *to.like = likelihood;
    if (DoHyp) *to.noDetritalLL = NoDetritalLL;
    WriteDetritalElevationTables(to.code);
    for (int j = 0; j < NGRID; j++) {
        float aft = 0.0f;
        for (int kc = 0; kc < KDetritalComp && kc < MAXCOMPBINS; kc++)
            if (Detrital_pdf[j]) aft += static_cast<float>(DetritalPropAFTA[kc] * Detrital_pdf[j][kc]);
        to.aft[j] = aft;
        to.ahe[j] = MixedRow(j, NDetritalAHeGrains, DetritalPropAHeR, DetritalAHe_pdfR, DETRITAL_MAXCLASSES);
        to.zhe[j] = MixedRow(j, NDetritalZHeGrains, DetritalPropZHeR, DetritalZHe_pdfR, DETRITAL_MAXCLASSES);
        to.length[j] = DetritalHypLenPDFSum[j];
    }
    *to.sampled = DetritalSampled;
    if (DoHyp)
        for (int e = 0; e < HypsometryPointCount(); e++) to.weights[e] = DetritalWProb[e];
    int grains = DetritalSampled < GrainStoreCapacity() ? DetritalSampled : GrainStoreCapacity();
    if (!StoreGrains) return;
    for (int r = 0; r < MCMC_MAXSTORES; r++)
        if (to.grains[r] && StoreGrains[r + 2])
            for (int g = 0; g < grains; g++) to.grains[r][g] = StoreGrains[r + 2][g];
}

int IsSetBeforeDetrital(int jj) { return HaveDetrital && jj + 1 == ndata_sets - 1; }

void ExpectedModelOfSet(int jj, int last)
{
    WriteExpectedHistory(stream, jj, last);
    InstallExpectedPath(last);
    InstallExpectedZoning(jj);
    HECORRK = 0;
    for (int s = 0; s < MAXSETS; s++) NStepsLast[s] = 0;
    tracks(&lik, 1, jj, jj + 1, -10);
    LikeExp = lik;
    if (IsSetBeforeDetrital(jj))
        KeepDetritalModel(LikeExp, DETRITAL_EXPECTED_MODEL);
    sumlike += lik;
    HECORRK = 0;
    if (stream) fprintf(stream, "Like for expected = %lf %lf\n", lik, sumlike);
    WriteExpectedZoning(jj);
    if (stream) fputs(kSeparator, stream);
}

void ModeModelOfSet(int jj, int last)
{
    if (stream) fprintf(stream, "\nMODE\n\nSample ID = %d Elevation %f\n%d\n", jj, static_cast<double>(Depth[jj]), last);
    for (int p = 0; p <= last; p++) {
        rtime[p] = avrtime[p];
        rtemp[p] = avrtemp[p];
    }
    SmoothModePath(tempmode, last, ConstrainStratAge ? 1 : 0, rtemp);
    if (stream)
        for (int p = 0; p <= last; p++)
            fprintf(stream, "%lf %f %f %f %f\n", avrtime[p], static_cast<double>(static_cast<float>(rtemp[p])),
                    static_cast<double>(tempmode[p]), static_cast<double>(CI_lower[p]),
                    static_cast<double>(CI_upper[p]));
    ntime = last;
    HECORRK = 0;
    for (int s = 0; s < MAXSETS; s++) NStepsLast[s] = 0;
    tracks(&lik, 1, jj, jj + 1, -20);
    likeMode = lik;
    if (IsSetBeforeDetrital(jj))
        KeepDetritalModel(likeMode, DETRITAL_MODE_MODEL);
    modelike += lik;
    if (stream) {
        fprintf(stream, "Like for mode = %lf %lf\n", lik, modelike);
        fputs(kSeparator, stream);
        fprintf(stream, "MODEEND\n");
    }
}

void ExpectedAndModeModels()
{
    for (int jj = 0; jj <= LastDataSetSummarised(); jj++) {
        if (stream)
            fprintf(stream, "\nSample ID = %d Elevation %f %d %d\n", jj, static_cast<double>(Depth[jj]), nzr1, nzr2);
        int last = BuildExpectedHistory(jj, stream2);
        if (last < 0) continue;  // no grid (allocation failed) or nothing kept in it
        ExpectedModelOfSet(jj, last);
        ModeModelOfSet(jj, last);
    }
}

}  // namespace

// ---- Contract ------------------------------------------------------------------------------

void KeepDetritalModel(double likelihood, int code)
{
    if (code == DETRITAL_EXPECTED_MODEL)
        KeepDetritalModelIn(likelihood, {&DetritalExp_Like, &NoDetritalLL_Exp, code, Detrital_pdf_Exp,
                                         Detrital_pdf_AHe_Exp, Detrital_pdf_ZHe_Exp, Detrital_pdf_Length_Exp,
                                         DetritalWProbExp, &DetritalSampledExp, StoreGrainsExp});
    else if (code == DETRITAL_MODE_MODEL)
        KeepDetritalModelIn(likelihood, {&DetritalMode_Like, &NoDetritalLL_Mode, code, Detrital_pdf_Mode,
                                         Detrital_pdf_AHe_Mode, Detrital_pdf_ZHe_Mode, Detrital_pdf_Length_Mode,
                                         DetritalWProbMode, &DetritalSampledMode, StoreGrainsMode});
}


void StoreStartingBestModels(void)
{
    if (DoHyp > 0) {
        for (int e = 0; e < MAXHYPSO; e++) DetritalWProbS[e] = DetritalWProb[e];
        for (int j = 0; j < NGRID; j++) {
            DetritalAFT_pdf_store[j] = DetritalAFT_pdf[j];
            DetritalAHe_pdf_store[j] = DetritalAHe_pdf[j];
            DetritalZHe_pdf_store[j] = DetritalZHe_pdf[j];
            DetritalHypLenPDFSum_store[j] = DetritalHypLenPDFSum[j];
        }
    }
    TakeMLStore();
    TakeMPStore();
    maxlik = maxlikP = lik;
    maxlogpost = maxlogpostP = -1e30;
}

void WriteDetritalElevationTables(int code)
{
    if (!HaveDetrital || !DetritalStream) return;
    struct Table {
        const char* title;
        const float* x;
        float** elev;
        int count;
    } tables[] = {
        {"AFTAgeElevDistributions", Detrital_pdfx, DetritalAFTElev, NDetritalAFT},
        {"AFTLenElevDistributions", nullptr, DetritalLenElev, NDetritalLength},
        {"AHeAgeElevDistributions", DetritalAHe_pdfx, DetritalAHeElev, NDetritalAHe},
        {"ZHeAgeElevDistributions", DetritalZHe_pdfx, DetritalZHeElev, NDetritalZHe},
    };
    const int points = HypsometryPointCount();
    for (const Table& t : tables) {
        fprintf(DetritalStream, "%s %d\n", t.title, code);
        fprintf(DetritalStream, "Elev(m)\t");
        for (int e = 0; e < points; e++) fprintf(DetritalStream, "%f\t", HypsoElev ? HypsoElev[e] : 0.0);
        fprintf(DetritalStream, "\n");
        for (int j = 0; j < NGRID; j++) {
            fprintf(DetritalStream, "%f\t", t.x ? static_cast<double>(t.x[j]) : 0.1 * j);
            for (int e = 0; e < points; e++) {
                bool have = t.count > 0 && t.elev && t.elev[e];
                fprintf(DetritalStream, "%f\t", have ? static_cast<double>(t.elev[e][j]) : -1.0);
            }
            fprintf(DetritalStream, "\n");
        }
    }
}

void RunEndPhases(void)
{
    time_taken_total = static_cast<double>(clock() - t_start) / CLOCKS_PER_SEC;
    printf(" %lf seconds for burn \n %lf seconds for total\n", time_taken_burn, time_taken_total);
    FinishRunningMoments();
    ReRunMaximumLikelihood();
    ReRunMaximumPosterior();
    WriteLuminescenceDrawsFile();
    if (stream) fprintf(stream, "\nEXPECTED\nContinuous Expected Model conditioned on all models \n");
    SummariseHierarchicalParameters();
    HandOverToExpectedModels();
    // Without a kept sample there is no mean draw: those models draw afresh.
    if (Niter > 0) HoldLuminescenceDrawsOf(OSLDrawsMean);
    ExpectedAndModeModels();
    ReleaseLuminescenceDraws();
    if (HaveDetrital) WriteHypsometryEstimate();
    WriteRunReport();
    ReleaseRunMemory();
    printf(" %lf seconds for burn \n %lf seconds for total", time_taken_burn, time_taken_total);
}
