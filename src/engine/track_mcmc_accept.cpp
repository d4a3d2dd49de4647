// The sampler's judgement of a proposal: the iteration-start copy of the
// chain's state, the scoring of the proposed history with its log prior, the
// Metropolis-Hastings decision and the bookkeeping that makes an accepted
// proposal the chain's state or puts the stored state back after a rejection,
// with the per-iteration lines of the run summary and the small logs.
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "detrital.h"
#include "he_variation.h"
#include "he_zoning.h"
#include "hediff_models.h"
#include "random.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"
#include "track_mcmc_summary.h"

// ---- Globals --------------------------------------------------------------------------
double nlik = 0.0;
double nlogpost = 0.0;
float factor = 0.0f;
float alpha = 0.0f;
float rv = 0.0f;
float Jeffcon = 0.0f;
int nmoves = 0;
int DICcount = 0;

double MeanFTAPred_C[MAXSETS];
double MeanMTLPred_C[MAXSETS];
double MeanKinPred_C[MAXSETS];
double MeanHeAPred_C[MAXHE][MAXSETS];
double MeanHeAObs_C[MAXHE][MAXSETS];
double MeanVR_C[MAXSETS];
double Mfdist1_C[MAXSETS][FT_LENGTH_BINS + 1];
double MeanFTOldestTrackStore[MAXSETS];

namespace {

// Iteration being decided (for the zoning trace).
int decidedIteration = 0;

// ---- Which data a set carries ------------------------------------------------------------

int SetCount()
{
    if (ndata_sets < 0) return 0;
    return ndata_sets < MAXSETS ? ndata_sets : MAXSETS;
}

int HeAnalysisCount(int s)
{
    if (MNHe[s] < 0) return 0;
    return MNHe[s] < MAXHE ? MNHe[s] : MAXHE;
}

bool HasHeAnalyses(int s)
{
    return MNHe[s] > 0 && Detrital[s] == 0;
}

bool ResamplesKinetics(int s)
{
    return MySampleFT[s] == 1 && kinpar[s] >= 0;
}

bool IsKeptIteration(int i)
{
    return i > BURN && ITHIN > 0 && i % ITHIN == 0;
}

// Number of zone entries of a zoning count, within the rows' capacity.
int ZoneEntries(int signedCount)
{
    int n = std::abs(signedCount);
    return n < MAXZONES ? n : MAXZONES;
}

int StepCount(int s)
{
    int last = MNHensteps[s];
    if (last < 0) return -1;
    return last < HE43_STEP_CAP ? last : HE43_STEP_CAP - 1;
}

int ArgonStepCount(int s)
{
    int last = labsteps[s];
    if (last < 0) return 0;
    return last < NGRID ? last : NGRID - 1;
}

int StoredPathLast(int last)
{
    if (last < 0) return -1;
    return last < TRACK_STORED_POINTS ? last : TRACK_STORED_POINTS - 1;
}

int TtPathLast(int last)
{
    if (last < 0) return -1;
    return last < TT_PATH_CAP ? last : TT_PATH_CAP - 1;
}

// ---- Stored copies -----------------------------------------------------------------------

// The path in single precision: a rejection puts back float-rounded values.
void StorePath()
{
    sN = N;
    for (int k = 0; k <= N && k < stored_capacity; k++) {
        stemp[k] = (float)temp[k];
        stime[k] = (float)timee[k];
        soffset[k] = offset[k];
        sttfixed[k] = ttfixed[k];
    }
}

void RestorePath()
{
    N = sN;
    for (int k = 0; k <= N && k < stored_capacity; k++) {
        temp[k] = stemp[k];
        timee[k] = stime[k];
        offset[k] = soffset[k];
        ttfixed[k] = sttfixed[k];
    }
}

void CopyTtPath(float (*to)[TT_PATH_CAP], int* toCount, float (*from)[TT_PATH_CAP], int count)
{
    *toCount = count;
    int last = TtPathLast(count);
    for (int j = 0; j <= last; j++) {
        to[0][j] = from[0][j];
        to[1][j] = from[1][j];
    }
}

void StoreProfilePaths()
{
    CopyTtPath(Tt_TopStore, &NTt_TopStore, Tt_Top, NTt_Top);
    CopyTtPath(Tt_BottomStore, &NTt_BottomStore, Tt_Bottom, NTt_Bottom);
}

void RestoreProfilePaths()
{
    CopyTtPath(Tt_Top, &NTt_Top, Tt_TopStore, NTt_TopStore);
    CopyTtPath(Tt_Bottom, &NTt_Bottom, Tt_BottomStore, NTt_BottomStore);
}

void StorePresentTemperatures()
{
    for (int s = 0; s < SetCount(); s++)
        Present_temp_store[s] = Present_temp[s];
}

void RestorePresentTemperatures()
{
    for (int s = 0; s < SetCount(); s++)
        Present_temp[s] = Present_temp_store[s];
}

void StoreConstraints()
{
    for (int s = 0; s < SetCount(); s++) {
        temp_fixed_store[s][0] = temp_fixed[s][0];
        time_fixed_store[s][0] = time_fixed[s][0];
        pre_depn_store[s][0] = pre_depn[s][0];
        pre_depn_store[s][1] = pre_depn[s][1];
    }
}

void RestoreConstraints()
{
    for (int s = 0; s < SetCount(); s++) {
        temp_fixed[s][0] = temp_fixed_store[s][0];
        time_fixed[s][0] = time_fixed_store[s][0];
        pre_depn[s][0] = pre_depn_store[s][0];
        pre_depn[s][1] = pre_depn_store[s][1];
    }
}

void RestoreForwardPaths()
{
    for (int s = 0; s < SetCount(); s++) {
        output_ntime[s] = output_ntime_store[s];
        int last = StoredPathLast(output_ntime_store[s]);
        for (int row = 0; row < 3; row++) {
            if (output_tto[row][s] == nullptr) continue;
            for (int k = 0; k <= last; k++)
                output_tto[row][s][k] = output_tto_store[row][s][k];
        }
    }
}

// He values of set s that a proposal may change: every resampled analysis,
// with the set's 4He/3He scale and misfit. They are copied for every set with
// He analyses: a copy of the chain's own value is harmless, a missing one
// would let a rejected misfit or scale stay.
void SaveHeValues(int s)
{
    if (!HasHeAnalyses(s)) return;
    for (int a = 0; a < HeAnalysisCount(s); a++) {
        if (MySampleHe[a][s] <= 0) continue;
        MHe_obs_store[a][s] = MHe_obs[a][3][s];
        MHealpha_store[a][s] = MHealpha[a][s];
    }
    MHe43alpha_store[s] = MHe43alpha[s];
    He43MisfitStore[s] = He43Misfit[s];
}

void CopyZoneRowFromPointer(double (*to)[MAXZONES], int s, const double* from)
{
    if (from == nullptr) return;
    for (int k = 0; k < MAXZONES; k++)
        to[s][k] = from[k];
}

void TraceStoredZoning(int s)
{
    if (PrintHeZoning != 1 || HeZonestream == nullptr) return;
    for (int k = 0; k < ZoneEntries(M_IsZoned[s]); k++)
        fprintf(HeZonestream, "Set %d %lf %lf %lf %lf \n", k, R_zonedS[s][k], USpatialS[s][k],
                ThSpatialS[s][k], SmSpatialS[s][k]);
}

// The zonation at the iteration start is both the zoning sampler's stored
// state and its starting proposal.
void CopyZoningIntoStores(int s)
{
    M_IsZonedP[s] = M_IsZoned[s];
    M_IsZonedS[s] = M_IsZoned[s];
    CopyZoneRowFromPointer(USpatialP, s, Z_USpatial[s]);
    CopyZoneRowFromPointer(USpatialS, s, Z_USpatial[s]);
    CopyZoneRowFromPointer(ThSpatialP, s, Z_ThSpatial[s]);
    CopyZoneRowFromPointer(ThSpatialS, s, Z_ThSpatial[s]);
    CopyZoneRowFromPointer(SmSpatialP, s, Z_SmSpatial[s]);
    CopyZoneRowFromPointer(SmSpatialS, s, Z_SmSpatial[s]);
    CopyZoneRowFromPointer(R_zonedP, s, Z_R_zoned[s]);
    CopyZoneRowFromPointer(R_zonedS, s, Z_R_zoned[s]);
}

void SaveDataParameters(int s)
{
    SaveHeValues(s);
    if (ZonationSampled(s)) {
        CopyZoningIntoStores(s);
        TraceStoredZoning(s);
    }
    if (ResamplesKinetics(s)) {
        kinetic_par_store[s] = kinetic_par[s];
        MFTalpha_store[s] = MFTalpha[s];
    }
    if (lengthredperturb[s] != 0) lengthredstore[s] = lengthred[s];
    if (MySampleVR[s] == 1) {
        MVR_obs_store[s] = MVR[s];
        MVRalpha_store[s] = MVRalpha[s];
    }
}

// ---- Histograms of the chain's points --------------------------------------------------------

void CountInBin(double* cells, int cellCount, double value)
{
    if (cells == nullptr || !std::isfinite(value)) return;
    double bin = std::floor(value);
    if (bin < 0.0 || bin >= cellCount) return;
    cells[(int)bin] += 1.0;
}

// A kept iteration counts the chain's free points once.
void CountChainPoints()
{
    for (int k = 0; k <= N; k++) {
        if (ttfixed[k] >= 0) continue;
        CountInBin(TimePDF, IAV + 3, timee[k]);
        CountInBin(TempPDF, TOFFSET + NTEMP + 3, temp[k] + TOFFSET);
        CountInBin(TempOffsetPDF, TOFFSET + NTEMPOFF + 3, (double)offset[k] + TOFFSET);
    }
}

// ---- Predictions ---------------------------------------------------------------------------

void CopyPredictions(int s)
{
    MeanFTAPred_C[s] = MeanFTAPred_P[s];
    MeanMTLPred_C[s] = MeanMTLPred_P[s];
    if (MySampleFT[s] == 1) MeanKinPred_C[s] = MeanKinPred_P[s];
    if (Detrital[s] == 0) {
        for (int a = 0; a < HeAnalysisCount(s); a++) {
            MeanHeAPred_C[a][s] = MeanHeAPred_P[a][s];
            if (MySampleHe[a][s] == 1 && HeVariationOf(s, a) == HE_VARIES_AGE)
                MeanHeAObs_C[a][s] = MeanHeAObs_P[a][s];
        }
    }
    MeanVR_C[s] = MeanVR_P[s];
    for (int b = 1; b <= FT_LENGTH_BINS; b++)
        Mfdist1_C[s][b] = Mfdist1[s][b];
    MeanFTOldestTrackStore[s] = MeanFTOldestTrack[s];
}

// At the last burn-in iteration the length envelopes start from the
// predictions of the model the chain holds.
void SeedLengthEnvelopes()
{
    for (int s = 0; s < SetCount(); s++) {
        if (length_tails[s] == nullptr) continue;
        for (int b = 1; b <= FT_LENGTH_BINS; b++) {
            length_tails[s][b] = LengthTailSketch();
            length_tails[s][b].add((float)Mfdist1_C[s][b]);
        }
    }
}

void WriteOldestTrackLine(int i)
{
    if (OldestTrackStream == nullptr) return;
    fprintf(OldestTrackStream, "\n%d", i);
    for (int s = 0; s < SetCount(); s++)
        fprintf(OldestTrackStream, "\t%lg", MeanFTOldestTrack[s]);
}

// ---- Detrital densities -----------------------------------------------------------------------

int DetritalComponents()
{
    return KDetritalComp > 0 ? KDetritalComp : 1;
}

void CopyDensity(float* to, const float* from)
{
    for (int j = 0; j < NGRID; j++)
        to[j] = from[j];
}

int HypsometryCount()
{
    if (NHypsometry < 0) return 0;
    return NHypsometry < MAXHYPSO ? NHypsometry : MAXHYPSO;
}

void StoreDetritalDensities()
{
    for (int j = 0; j < NGRID; j++) {
        if (Detrital_pdf[j] == nullptr || Detrital_pdf_store[j] == nullptr) continue;
        for (int q = 0; q < DetritalComponents(); q++)
            Detrital_pdf_store[j][q] = Detrital_pdf[j][q];
    }
    if (DoHyp <= 0) return;
    for (int h = 0; h < HypsometryCount(); h++)
        DetritalWProbS[h] = DetritalWProb[h];
    CopyDensity(DetritalAFT_pdf_store, DetritalAFT_pdf);
    CopyDensity(DetritalAHe_pdf_store, DetritalAHe_pdf);
    CopyDensity(DetritalZHe_pdf_store, DetritalZHe_pdf);
    CopyDensity(DetritalHypLenPDFSum_store, DetritalHypLenPDFSum);
}

void RestoreDetritalDensities()
{
    for (int j = 0; j < NGRID; j++) {
        if (Detrital_pdf[j] == nullptr || Detrital_pdf_store[j] == nullptr) continue;
        for (int q = 0; q < DetritalComponents(); q++)
            Detrital_pdf[j][q] = Detrital_pdf_store[j][q];
    }
    if (DoHyp <= 0) return;
    for (int h = 0; h < HypsometryCount(); h++)
        DetritalWProb[h] = DetritalWProbS[h];
    CopyDensity(DetritalAFT_pdf, DetritalAFT_pdf_store);
    CopyDensity(DetritalAHe_pdf, DetritalAHe_pdf_store);
    CopyDensity(DetritalZHe_pdf, DetritalZHe_pdf_store);
    CopyDensity(DetritalHypLenPDFSum, DetritalHypLenPDFSum_store);
}

// ---- He zoning bookkeeping --------------------------------------------------------------------

void CountZoningAcceptance(int i)
{
    if (i <= BURN || izone < 1 || izone > ZONE_STEP_KINDS) return;
    bool dataMove = idatamove == 3;
    bool historyMove = SampleHeZoning != 0 && iru >= 1 && iru <= 5 && FixTt == 0;
    if (!dataMove && !historyMove) return;
    zoneCount[izone - 1][1] += 1;
    zoneCount[izone - 1][2] = i - BURN;
    if (!dataMove) zoneCount[izone - 1][iru + 2] += 1;
}

void WriteZoningLines(int s, const char* tag, double uTotal, double thTotal)
{
    if (HeZonestream == nullptr) return;
    fprintf(HeZonestream, " %lg\t%lf\t%lf\t%d\n", He43Misfit[s], uTotal, thTotal, M_IsZoned[s]);
    for (int k = 0; k < ZoneEntries(M_IsZoned[s]); k++) {
        double r = Z_R_zoned[s] ? Z_R_zoned[s][k] : 0.0;
        double u = Z_USpatial[s] ? Z_USpatial[s][k] : 0.0;
        double th = Z_ThSpatial[s] ? Z_ThSpatial[s][k] : 0.0;
        double sm = Z_SmSpatial[s] ? Z_SmSpatial[s][k] : 0.0;
        fprintf(HeZonestream, "%s %d\t%lf\t%lf\t%lf\t%lf\n", tag, k, r * 1000000.0, u, th, sm);
    }
}

void InstallZones(int s, double (*R)[MAXZONES], double (*U)[MAXZONES], double (*Th)[MAXZONES],
                  double (*Sm)[MAXZONES])
{
    for (int k = 0; k < ZoneEntries(M_IsZoned[s]); k++) {
        if (Z_USpatial[s]) Z_USpatial[s][k] = U[s][k];
        if (Z_ThSpatial[s]) Z_ThSpatial[s][k] = Th[s][k];
        if (Z_SmSpatial[s]) Z_SmSpatial[s][k] = Sm[s][k];
        if (Z_R_zoned[s]) Z_R_zoned[s][k] = R[s][k];
    }
}

// Time spent per zone count, and the entries past the zone count cleared.
void FinishZoning(int i, int s)
{
    int n = ZoneEntries(M_IsZoned[s]);
    if (i > BURN && n < MAXZONES) CountZones[s][n] += 1;
    for (int k = n; k < MAXZONES; k++) {
        if (Z_USpatial[s]) Z_USpatial[s][k] = 0.0;
        if (Z_ThSpatial[s]) Z_ThSpatial[s][k] = 0.0;
        if (Z_SmSpatial[s]) Z_SmSpatial[s][k] = 0.0;
        if (Z_R_zoned[s]) Z_R_zoned[s][k] = 0.0;
    }
}

void StoreRadialProfiles(int s)
{
    double* from[3] = {M_USpatial[s], M_ThSpatial[s], M_SmSpatial[s]};
    double* to[3] = {M_USpatialStore[s], M_ThSpatialStore[s], M_SmSpatialStore[s]};
    // The zoning rows hold the grid's entries only, fewer without 4He/3He data.
    const int entries = std::min(ZoningGridEntries(s), static_cast<int>(NGRID));
    for (int row = 0; row < 3; row++) {
        if (from[row] == nullptr || to[row] == nullptr) continue;
        for (int k = 0; k < entries; k++)
            to[row][k] = from[row][k];
    }
}

void AcceptZoning(int i, int s)
{
    CountZoningAcceptance(i);
    M_IsZoned[s] = M_IsZonedP[s];
    InstallZones(s, R_zonedP, USpatialP, ThSpatialP, SmSpatialP);
    if (IsKeptIteration(i)) WriteZoningLines(s, "Acc", sumU, sumTh);
    FinishZoning(i, s);
    if (IsKeptIteration(i)) StoreRadialProfiles(s);
}

// The rejection's first line carries the rejected proposal's misfit, so it
// is written before the misfit is put back.
void RejectZoningHead(int i, int s)
{
    M_IsZoned[s] = M_IsZonedS[s];
    if (IsKeptIteration(i) && HeZonestream != nullptr)
        fprintf(HeZonestream, " %lg\t%lf\t%lf\t%d\n", He43Misfit[s], Usum[s], Thsum[s], M_IsZoned[s]);
}

bool SameZoneRows(const double (*a)[MAXZONES], const double (*b)[MAXZONES], int s, int entries)
{
    for (int k = 0; k < entries; k++)
        if (a[s][k] != b[s][k]) return false;
    return true;
}

// Whether the rejected proposal's zonation differs from the stored one.
bool ProposalMovedZones(int s)
{
    if (M_IsZonedP[s] != M_IsZonedS[s]) return true;
    const int n = ZoneEntries(M_IsZonedS[s]);
    return !(SameZoneRows(R_zonedP, R_zonedS, s, n) && SameZoneRows(USpatialP, USpatialS, s, n) &&
             SameZoneRows(ThSpatialP, ThSpatialS, s, n) && SameZoneRows(SmSpatialP, SmSpatialS, s, n));
}

void RejectZoningZones(int i, int s)
{
    // The zoning sampler left the grid profiles of the zonation it proposed;
    // the grain goes back to the stored zonation on its grid too, or every
    // later scoring would use the rejected one.
    const bool remap = ProposalMovedZones(s);
    InstallZones(s, R_zonedS, USpatialS, ThSpatialS, SmSpatialS);
    if (remap) GetUThSmZoning(-1, s, MNHe43[s], M_IsZoned[s], 0, 0);
    if (IsKeptIteration(i) && HeZonestream != nullptr) {
        for (int k = 0; k < ZoneEntries(M_IsZoned[s]); k++)
            fprintf(HeZonestream, "rej %d\t%lf\t%lf\t%lf\t%lf\n", k, R_zonedS[s][k] * 1000000.0,
                    USpatialS[s][k], ThSpatialS[s][k], SmSpatialS[s][k]);
    }
    FinishZoning(i, s);
}

// ---- Per-set stores of the decision --------------------------------------------------------------

void AcceptHeValues(int s)
{
    if (!HasHeAnalyses(s)) return;
    for (int a = 0; a < HeAnalysisCount(s); a++) {
        if (MySampleHe[a][s] <= 0) continue;
        MHe_obs_store[a][s] = MHe_obs[a][3][s];
        MHealpha_store[a][s] = MHealpha[a][s];
        if (HeVariesEUOrEb(s, a)) MHeVaryeU_C[s][a] = MHeVaryeU_P[s][a];
    }
    MHe43alpha_store[s] = MHe43alpha[s];
}

// Every resampled analysis is put back: an analysis whose error scale alone
// is resampled (code 2) changes as much as one whose age is. The He model
// scores the eU or damage-energy variation in the proposal's slot, so that
// slot goes back to the chain's value too; left alone, every later scoring
// would use the rejected value.
void RejectHeValues(int s)
{
    if (!HasHeAnalyses(s)) return;
    for (int a = 0; a < HeAnalysisCount(s); a++) {
        if (MySampleHe[a][s] <= 0) continue;
        MHe_obs[a][3][s] = MHe_obs_store[a][s];
        MHealpha[a][s] = MHealpha_store[a][s];
        if (HeVariesEUOrEb(s, a)) MHeVaryeU_P[s][a] = MHeVaryeU_C[s][a];
    }
    MHe43alpha[s] = MHe43alpha_store[s];
}

void StoreHe43Release(int s)
{
    for (int k = 0; k <= StepCount(s); k++)
        RHe43totalStore[s][k] = RHe43total[s][k];
    He43MisfitStore[s] = He43Misfit[s];
}

void RestoreHe43Release(int s)
{
    for (int k = 0; k <= StepCount(s); k++)
        RHe43total[s][k] = RHe43totalStore[s][k];
    He43Misfit[s] = He43MisfitStore[s];
}

void StoreArgon(int s)
{
    for (int k = 1; k <= ArgonStepCount(s); k++)
        ArageStore[s][k] = Arage[s][k];
    ArgonMisfitStore[s] = ArgonMisfit[s];
}

void RestoreArgon(int s)
{
    for (int k = 1; k <= ArgonStepCount(s); k++)
        Arage[s][k] = ArageStore[s][k];
    ArgonMisfit[s] = ArgonMisfitStore[s];
}

void StoreLuminescence(int s)
{
    OSLageStore[s] = (float)OSLPRED[s];
    for (int p = 0; p <= NOSLPAR; p++)
        oslstore[s][p] = oslsample[s][p];
    OSLMisfitStore[s] = OSLMisfit[s];
    StoreLuminescencePredictions(s);
}

void RestoreLuminescence(int s)
{
    OSLPRED[s] = OSLageStore[s];
    for (int p = 0; p <= NOSLPAR; p++)
        oslsample[s][p] = oslstore[s][p];
    OSLMisfit[s] = OSLMisfitStore[s];
    RestoreLuminescencePredictions(s);
}

void StoreInitialLength(int s)
{
    if (lengthredperturb[s] != 1) return;
    if (LLo_equal_for_all) {
        for (int j = 0; j < SetCount(); j++)
            lengthredstore[j] = lengthred[s];
    } else {
        lengthredstore[s] = lengthred[s];
    }
}

void RestoreInitialLength(int s)
{
    if (lengthredperturb[s] != 1) return;
    if (LLo_equal_for_all) {
        for (int j = 0; j < SetCount(); j++)
            lengthred[j] = lengthredstore[s];
    } else {
        lengthred[s] = lengthredstore[s];
    }
}

void AcceptSet(int i, int s)
{
    bool kept = IsKeptIteration(i);
    AcceptHeValues(s);
    if (MNHe43[s] != 0 && HasHeAnalyses(s)) {
        StoreHe43Release(s);
        if (kept) WriteHe43Record(i, s);
        if (ZonationSampled(s)) AcceptZoning(i, s);
    }
    if (MNAr[s] > 0) {
        StoreArgon(s);
        if (kept) WriteArgonRecord(i, s);
    }
    if (NumberOSL[s] > 0) {
        StoreLuminescence(s);
        if (kept) WriteOSLRecord(i, s, 1);
    }
    if (ResamplesKinetics(s)) {
        kinetic_par_store[s] = kinetic_par[s];
        MFTalpha_store[s] = MFTalpha[s];
    }
    if (MySampleVR[s] == 1) {
        MVR_obs_store[s] = MVR[s];
        MVRalpha_store[s] = MVRalpha[s];
    }
    StoreInitialLength(s);
}

void RejectSet(int i, int s)
{
    bool kept = IsKeptIteration(i);
    RejectHeValues(s);
    if (MNHe43[s] != 0 && HasHeAnalyses(s)) {
        bool zoning = ZonationSampled(s);
        if (zoning) RejectZoningHead(i, s);
        RestoreHe43Release(s);
        if (kept) WriteHe43Record(i, s);
        if (zoning) RejectZoningZones(i, s);
    }
    if (MNAr[s] > 0) {
        RestoreArgon(s);
        if (kept) WriteArgonRecord(i, s);
    }
    if (NumberOSL[s] > 0) {
        RestoreLuminescence(s);
        if (kept) WriteOSLRecord(i, s, 0);
    }
    if (ResamplesKinetics(s)) {
        kinetic_par[s] = kinetic_par_store[s];
        MFTalpha[s] = MFTalpha_store[s];
    }
    if (MySampleVR[s] == 1) {
        MVR[s] = MVR_obs_store[s];
        MVRalpha[s] = MVRalpha_store[s];
    }
    RestoreInitialLength(s);
}

void CountPredepAcceptances()
{
    for (int s = 0; s < SetCount(); s++) {
        if ((iru == MOVE_TEMPERATURE || iru == MOVE_TIME) && Ipre_dep[2][s] != 0)
            Iaccpre_dep[iru - 1][s] += 1;
        Ipre_dep[2][s] = 0;
    }
}

void ClearPredepFlags()
{
    for (int s = 0; s < SetCount(); s++)
        Ipre_dep[2][s] = 0;
}

void WriteAcceptedKineticLines()
{
    if (stream == nullptr) return;
    for (int s = 0; s < SetCount(); s++)
        if (kinpar[s] >= 0)
            fprintf(stream, "ACc Ki %d %f %f\n", s, kinetic_par[s], kinetic_par_store[s]);
}

// The chain's log-likelihood gathered for the posterior mean, and the
// second piece of a kept iteration's chain line.
void GatherLikelihood(int i)
{
    if (i <= BURN) return;
    DICMEAN += lik;
    DICcount += 1;
    if (IsKeptIteration(i) && stream != nullptr) fprintf(stream, "%f %lf ", lik, lik + logpost);
}

// ---- Scoring ---------------------------------------------------------------------------------------

void CountProposal(int i)
{
    if (i <= BURN || ibool == 0 || GEN_SYNTHETIC == 1 || iru == MOVE_NONE) return;
    int k = iru + idatamove;
    if (k >= 0 && k < MCMC_NMOVES) icount[k] += 1;
}

// The proposed history as the forward model reads it.
void PrepareHistoryForScoring(int i)
{
    ntime = N;
    OrderHistoryPoints();
    if (FixPresTemp == 0) temp[N] = Present_temp[0];
    for (int k = 0; k <= N; k++) {
        rtemp[k] = temp[k];
        rtime[k] = timee[k];
    }
    if (ConstrainStratAge != 0) {
        for (int s = 0; s < SetCount(); s++) {
            if (OnlyVR[s] == 0 && IGNORE_PREDEP[s] == 0) continue;
            pre_depn[s][0] = time_fixed[s][0] + 0.01f;
            pre_depn[s][1] = temp_fixed[s][0];
            pre_depn_store[s][0] = time_fixed_store[s][0] + 0.01f;
            pre_depn_store[s][1] = temp_fixed_store[s][0];
        }
    }
    KTHIN = (JTHIN > 0 && i % JTHIN == 0) ? 1 : 0;
    store_best_LL = 0.0;
    if (i == BURN) OUTPUT3 = 1;
    if (PrintHeZoning == 1 && HeZonestream != nullptr)
        fprintf(HeZonestream, "In Main He Zones iru = %d\n", iru);
}

void ScoreProposal(int i)
{
    if (likattempt >= 1.0) {
        if (i > BURN) NForwardSkip[0] += 1;
        return;
    }
    bool zoningScores = SampleHeZoning != 0 && iru <= 5 && FixTt == 0 && ZonationSampled(0);
    if (zoningScores)
        ZonedJacobian = HeZoningMoves(iru, 0, i, i - BURN, M, FixTt, &nlik);
    else
        tracks(&nlik, 0, 0, ndata_sets, i - BURN);
}

// Prior term of one value under a normal prior of centre `prior` and spread `err`.
float NormalPriorTerm(double prior, double x, double err)
{
    double d = (prior - x) / err;
    return (float)(-0.5 * d * d);
}

// Log Jeffreys density of a scale factor (up to the normaliser Jeffcon).
float JeffreysTerm(double x)
{
    return (float)(-std::log(x * Jeffcon));
}

void TraceDecisionHead()
{
    if (PrintHeZoning != 1 || HeZonestream == nullptr) return;
    int z = (izone >= 1 && izone <= ZONE_STEP_KINDS) ? izone - 1 : 0;
    int column = (iru + 7 >= 0 && iru + 7 < ZONE_COUNT_COLUMNS) ? iru + 7 : 0;
    fprintf(HeZonestream, "Iru\t%d\tNt\t%d\tIzone\t%d\t%d\t%d\n", iru, N + 1, izone, zoneCount[z][0],
            zoneCount[z][column]);
}

}  // namespace

// ---- Iteration-start copy ---------------------------------------------------------------------

void StoreForwardPaths(void)
{
    for (int s = 0; s < SetCount(); s++) {
        output_ntime_store[s] = output_ntime[s];
        int last = StoredPathLast(output_ntime[s]);
        for (int row = 0; row < 3; row++) {
            if (output_tto[row][s] == nullptr) continue;
            for (int k = 0; k <= last; k++)
                output_tto_store[row][s][k] = output_tto[row][s][k];
        }
    }
}

void SaveChainState(void)
{
    likattempt = 0.0;
    iattempt = 0;
    ZNorm = 1.0;
    idatamove = 0;
    ibool = 1;
    StorePath();
    StoreProfilePaths();
    if (ConstrainStratAge != 0) StoreConstraints();
    StoreForwardPaths();
    if (FixPresTemp == 0) StorePresentTemperatures();
    for (int s = 0; s < SetCount(); s++)
        SaveDataParameters(s);
}

// ---- Log prior and acceptance ratio -------------------------------------------------------------

double ProposalLogPrior(void)
{
    double lp = 0.0;
    if (SINGLE == 0) {
        double offsets = (NFIX == -1) ? 1.0 : (double)(N - rnfixed);
        lp += offsets * std::log(offprior) + FixPresTemp * std::log(poffprior);
    }
    // The free points are ordered draws from the prior's box, whose time
    // range is the one births draw from (ptimemin to ptimemax): ln k! for
    // their order and the box density for each point counted.
    int freePoints = N - rnfixed;
    int last = FixPresTemp + N - 1;
    int boxTerms = std::min(freePoints, last) + 1;
    int orderTerms = std::min(freePoints - 1, last) + 1;
    if (orderTerms > 0) lp += std::lgamma(orderTerms + 1.0);
    if (boxTerms > 0)
        lp -= boxTerms * (std::log((double)ptimemax - ptimemin) + std::log((double)(ptempmax - ptempmin)));
    for (int kk = 0; kk <= last; kk++) {
        int m = ttfixed[kk];
        if (m >= 0 && m < PRIOR_MAX_FIXED) {
            if (kk < FixPresTemp + N - 1) lp -= std::log(2.0 * rtime_err_fixed[m]);
            lp -= std::log(2.0 * rtemp_err_fixed[m]);
        }
    }
    return lp;
}

float DataMoveFactor(void)
{
    Jeffcon = (float)std::log((double)HeMaxIn / (double)HeMinIn);
    float f = 0.0f;
    for (int s = 0; s < SetCount(); s++) {
        switch (idatamove) {
        case 0:
            if (ResamplesKinetics(s)) {
                float pc = NormalPriorTerm(kinetic_par_prior[s], kinetic_par_store[s], kinetic_par_error[s]);
                float pp = NormalPriorTerm(kinetic_par_prior[s], kinetic_par[s], kinetic_par_error[s]);
                f -= pc - pp;
            }
            break;
        case 1:
            if (!HasHeAnalyses(s)) break;
            // An eU or damage-energy variation has a uniform prior: no term.
            for (int a = 0; a < HeAnalysisCount(s); a++) {
                const int kind = HeVariationOf(s, a);
                if (kind != HE_VARIES_SCALE && kind != HE_VARIES_AGE) continue;
                float pc, pp;
                if (kind == HE_VARIES_SCALE) {
                    pc = JeffreysTerm(MHealpha_store[a][s]);
                    pp = JeffreysTerm(MHealpha[a][s]);
                } else {
                    pc = NormalPriorTerm(MHe_obs_prior[a][s], MHe_obs_store[a][s], MHe_obs[a][4][s]);
                    pp = NormalPriorTerm(MHe_obs_prior[a][s], MHe_obs[a][3][s], MHe_obs[a][4][s]);
                }
                f -= pc - pp;
            }
            break;
        case 2:
            if (MySampleVR[s] != 1) break;
            if (VitriniteVariesScale(s))
                f -= JeffreysTerm(MVRalpha_store[s]) - JeffreysTerm(MVRalpha[s]);
            else
                f -= NormalPriorTerm(MVR_obs_prior[s], MVR_obs_store[s], MVRErr[s]) -
                     NormalPriorTerm(MVR_obs_prior[s], MVR[s], MVRErr[s]);
            break;
        case 3:
            // A set whose 4He/3He file marks its error scale varied it in
            // this move; another ran its zonation pass, whose Jacobian counts
            // as it always has, in a run without error marks.
            if (He43VariesScale(s)) {
                f -= JeffreysTerm(MHe43alpha_store[s]) - JeffreysTerm(MHe43alpha[s]);
            } else if (HIERACHICAL == 0 && ZonationSampled(s)) {
                f -= 0.0f - (float)std::log(ZonedJacobian);
            }
            break;
        default:
            break;
        }
    }
    return f;
}

float AcceptanceLogRatio(void)
{
    double change = nlik - lik;
    double ratio;
    switch (iru) {
    case MOVE_TEMPERATURE:
    case MOVE_TIME:
    case MOVE_OFFSET:
        ratio = std::log(ZNorm) + change;
        break;
    case MOVE_DEATH:
    case MOVE_BIRTH:
        // Every birth and death, wherever its point lies, carries the ratio
        // of the move chances (which differ where a history reaches its
        // fewest or most points) and that of its bounded temperature draw.
        ratio = std::log((double)JR) + std::log(ZNorm) + change;
        if (kmove == -1) kmove = 0;
        break;
    case MOVE_DATA:
        ratio = (double)factor + change;
        break;
    default:
        return 0.0f;  // no move: the decision rejects
    }
    float a = (float)ratio;
    // Births and deaths that hardly change the fit: counted, and settled by
    // the complexity rule when it is on (ln u is never below ln 1e-10).
    if ((iru == MOVE_DEATH || iru == MOVE_BIRTH) && std::fabs(change) < 0.1) {
        if (iru == MOVE_DEATH) {
            NDEATH += 1;
            if (RejectComplex != 0) a = 10.0f;
        } else {
            NBIRTH += 1;
            if (RejectComplex != 0) a = -100.0f;
        }
    }
    if (SampleHeZoning != 0 && iru != MOVE_DATA && FixTt == 0)
        a = (float)(a + std::log(ZonedJacobian));
    return a;
}

int DecideAcceptance(void)
{
    if (PrintHeZoning == 1 && HeZonestream != nullptr) {
        TraceDecisionHead();
        fprintf(HeZonestream, "%d \tAlpha %f Log (Zjac) = %lf \tFACTOR ERROR %f\t%f\t%f\tHeMis=\t%f\n",
                decidedIteration, alpha - std::log(ZonedJacobian), std::log(ZonedJacobian), factor, nlik, lik,
                He43Misfit[0]);
    }
    float u;
    UNIF(&u, &IX, &IY, &IZ);
    rv = (float)std::log(u);
    if (IRV == 1) rv = INFINITY;
    if (likattempt > 0.0) rv = (float)(rv + likattempt);
    if (PrintHeZoning == 1 && HeZonestream != nullptr)
        fprintf(HeZonestream, "Rv = %lg Alpha-rv %lg\n", (double)rv, (double)(alpha - rv));
    // An unscored proposal is rejected whatever its stale likelihood gives:
    // 1e20 added to ln u does not outweigh a current likelihood of -1e30.
    if (iru == MOVE_NONE || likattempt >= 1.0) return 0;
    return alpha > rv ? 1 : 0;
}

void TakeStartingPredictions(void)
{
    for (int s = 0; s < SetCount(); s++) CopyPredictions(s);
}

// ---- Acceptance and rejection ----------------------------------------------------------------------

void AcceptProposal(int i)
{
    bool kept = IsKeptIteration(i);
    StorePath();
    if (kept) CountChainPoints();
    if (i >= BURN) StoreProfilePaths();
    if (FixPresTemp == 0) StorePresentTemperatures();
    if (ConstrainStratAge != 0) {
        if (kept) WritePredepRecord(i, 1);
        StoreConstraints();
    }
    CountPredepAcceptances();
    WriteAcceptedKineticLines();
    for (int s = 0; s < SetCount(); s++)
        AcceptSet(i, s);
    StoreForwardPaths();
    // The accepted model's predictions are the chain's from now on, in the
    // burn-in too: a kept record after a rejection shows the model the
    // chain holds, not one it left or one it never took.
    for (int s = 0; s < SetCount(); s++)
        CopyPredictions(s);
    if (HaveDetrital) StoreDetritalDensities();
    if (i > BURN) WriteOldestTrackLine(i);
    lik = nlik;
    logpost = std::isfinite(nlogpost) ? nlogpost : 0.0;
    GatherLikelihood(i);
    if (i > BURN && ibool != 0) {
        int k = iru + idatamove;
        if (k >= 0 && k < MCMC_NMOVES) iaccept[k] += 1;
        nmoves += 1;
    }
    if (NFIX > 0) NFIX = NFIXS;
}

void RejectProposal(int i)
{
    bool kept = IsKeptIteration(i);
    RestorePath();
    if (kept) CountChainPoints();
    if (i >= BURN) RestoreProfilePaths();
    if (FixPresTemp == 0) RestorePresentTemperatures();
    if (ConstrainStratAge != 0) {
        if (kept) WritePredepRecord(i, 0);
        RestoreConstraints();
    }
    ClearPredepFlags();
    for (int s = 0; s < SetCount(); s++)
        RejectSet(i, s);
    if (HaveDetrital) RestoreDetritalDensities();
    RestoreForwardPaths();
    for (int s = 0; s < SetCount(); s++)
        MeanFTOldestTrack[s] = MeanFTOldestTrackStore[s];
    if (kept) WriteOldestTrackLine(i);
    if (i > BURN) {
        GatherLikelihood(i);
        if (ibool != 0) nmoves += 1;
    }
}

// ---- The iteration's scoring and decision ------------------------------------------------------------

void ScoreAndDecide(int i)
{
    decidedIteration = i;
    CountProposal(i);
    PrepareHistoryForScoring(i);
    ScoreProposal(i);
    if (i == BURN) SeedLengthEnvelopes();
    nlogpost = ProposalLogPrior();
    factor = (iru == MOVE_DATA) ? DataMoveFactor() : 0.0f;
    alpha = AcceptanceLogRatio();
    if (DecideAcceptance())
        AcceptProposal(i);
    else
        RejectProposal(i);
}
