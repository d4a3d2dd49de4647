// The sampler's shared globals (declared in track_mcmc_fix.h) and the run's
// output files. Every value here is set again at the start of each run.
#include "track_mcmc_fix.h"
#include "start_state.h"
#include "osl_draws_file.h"
#include "out_of_memory.h"

#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "random.h"
#include "sorting.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"
#include "track_mcmc_summary.h"
#include "checked_file.h"

// ---- Progress hook and application-shell globals -----------------------------------
int (*fDialog)(int) = nullptr;
int Gradient = 0;
int NTIME_MIN = 1;
int PredictIgnoredAtEnd = 0;
float MinHeErrorScale = 1.0f;
float MaxHeErrorScale = 100.0f;
int OutOldestTrack = 1;
float acc[MCMC_NMOVES] = {};

// ---- Run arguments ------------------------------------------------------------------
int FixTt = 0;
int RERUN = 0;
int BURN = 0;
int M = 0;
int ITHIN = 1;
float sigtime = 0, sigtemp = 0, sigoffset = 0, TSCALE = 0, OFFSCALE = 0;
float FTscale = 0, MHescale = 0, VRscale = 0;
int GaussianProposal = 0;
int RejectComplex = 0;

// ---- Run modes ---------------------------------------------------------------------
int IRV = 0;
int JTHIN = 1;
int KTHIN = 1;
int predepflag = 0;
int tempflag = 0;
int idatasingle = 1;
int idataset1 = 0, idataset2 = 0;
int idatadiv = 1;
int SINGLE = 0;
double sigtime_predep = 0, sigtemp_predep = 0;
float betatime = 0;
int iattemptMax = 2;
int iattemptMaxBirth = 100;
int icancel = 0;
clock_t t_start = 0;
int ForwardOnlyRun = 0;

// ---- Run state ---------------------------------------------------------------------
int icount[MCMC_NMOVES] = {};
int iaccept[MCMC_NMOVES] = {};
int NForwardSkip[MCMC_NSKIP] = {};
int jcount[MCMC_MAXPOINTS_COUNT] = {};
int NBIRTH = 0, NDEATH = 0;
int NFT_sample = 0, NHe_sample = 0, NVR_sample = 0, NHe43_sample = 0, NLLo_sample = 0,
    NAr_sample = 0, NUThZoning_sample = 0;
int SampleFT = 0, SampleHe = 0, SampleVR = 0, SampleHe43 = 0, SampleLLo = 0, SampleHeZoning = 0;
int AVERAGE = 0;
float nav_prop = 0.5f;
int HECORRK = 0;
int postburnin = 0;
int BurnInRun = 0, PostBurnInRun = 0;
double time_taken_burn = 0, time_taken_total = 0;
float HeMinIn = 1.0f, HeMaxIn = 100.0f;
float kinpar_limits[2][MCMC_KINPAR_KINDS] = {};
double logpost = 0;
int KDetritalComp = 1;
int Njumps = 5;
double lik = 0;
double DICMEAN = 0;
int idatamove = 0;

// ---- History stored copy ----------------------------------------------------------------
int N = 0;
int sN = 0;
double* stime = nullptr;
double* stemp = nullptr;
float* soffset = nullptr;
int* sttfixed = nullptr;
int stored_capacity = 0;

// ---- Prior bounds -------------------------------------------------------------------------
float ptimemin = 0, ptimemax = 0, ptempmin = 0, ptempmax = 0;
float stimemax = 40.0f, stempmin = 0, stempmax = 0;
float stempminplot = 0, stempmaxplot = 0;
float PreDepUpperlimit = 0;
float offmin1 = 0, offmax1 = 0;
int TOFFSET = 0;
float ptempminpresent = 0, ptempmaxpresent = 0, sigtemp_present = 0;
float temperature_prior = 0;
float offprior = 1.0f, poffprior = 1.0f;
float tempmin1 = 0, tempmax1 = 0;
float t_llimit = 0, t_ulimit = 0;

// ---- Stratigraphic constraints ---------------------------------------------------------------
float time_fixed_store[MAXSETS][MAXFIXED] = {};
float temp_fixed_store[MAXSETS][MAXFIXED] = {};
float pre_depn_store[MAXSETS][2] = {};
float time_fixed_AV[MAXSETS][MAXFIXED] = {}, time_fixed_SD[MAXSETS][MAXFIXED] = {};
float temp_fixed_AV[MAXSETS][MAXFIXED] = {}, temp_fixed_SD[MAXSETS][MAXFIXED] = {};
float pre_depn_AV[MAXSETS][2] = {}, pre_depn_SD[MAXSETS][2] = {};
float Present_temp_store[MAXSETS] = {};
float Present_temp_AV[MAXSETS] = {};
int Ipre_dep[3][MAXSETS] = {};
int Iaccpre_dep[2][MAXSETS] = {};

// ---- Per-sample start state --------------------------------------------------------------------
int MFTIgnore[MAXSETS] = {};
int MHeIgnore[MAXHE][MAXSETS] = {};
double OSLageMean[2][MAXSETS] = {};
double OSLMisfitMean[2][MAXSETS] = {};
double oslsamplemean[NOSLPAR + 1][2][MAXSETS] = {};
double OSLPredictedMean[2][MAXSETS][OSL_MAX_ANALYSES] = {};
double* M_USpatialExp[2][MAXSETS] = {};
double* M_ThSpatialExp[2][MAXSETS] = {};
double* M_SmSpatialExp[2][MAXSETS] = {};
int NFT_data = 0, NHe_data = 0, NVR_data = 0, NHe43_data = 0, NLLo_data = 0;
int count_acc[MAXSETS][4] = {};
int count_prop[MAXSETS][4] = {};
double kinetic_par_store[MAXSETS] = {}, kinetic_par_prior[MAXSETS] = {};
float MVR_obs_store[MAXSETS] = {}, MVR_obs_prior[MAXSETS] = {};
float MHe_obs_store[MAXHE][MAXSETS] = {}, MHe_obs_prior[MAXHE][MAXSETS] = {};
double lengthredstore[MAXSETS] = {};
float MHeVaryeU_ML[MAXSETS][MAXHE] = {};
float MHeVaryeU_MP[MAXSETS][MAXHE] = {};
float MHeVaryeU_C[MAXSETS][MAXHE] = {};
float MHeVaryeU_Store[MAXSETS][MAXHE] = {};
double He43MisfitStore[MAXSETS] = {};
double RHe43totalStore[MAXSETS][HE43_STEP_CAP] = {};
double ArageStore[MAXSETS][NGRID] = {};
double ArgonMisfitStore[MAXSETS] = {};
float OSLageStore[MAXSETS] = {};
double OSLMisfitStore[MAXSETS] = {};
double oslstore[MAXSETS][NOSLPAR + 1] = {};
double* M_USpatialStore[MAXSETS] = {};
double* M_ThSpatialStore[MAXSETS] = {};
double* M_SmSpatialStore[MAXSETS] = {};
int lenlimit = 1;
LengthTailSketch* length_tails[MAXSETS] = {};

// ---- Output files ------------------------------------------------------------------------------
FILE* stream = nullptr;
FILE* OldestTrackStream = nullptr;
FILE* stream2 = nullptr;
FILE* stream3 = nullptr;
FILE* stream4 = nullptr;
FILE* stream5 = nullptr;
FILE* stream6 = nullptr;
FILE* stream7 = nullptr;
FILE* ofp = nullptr;
FILE* Hestream1 = nullptr;
FILE* HeZonestream = nullptr;
FILE* DetritalStream = nullptr;
FILE* streamHyp = nullptr;

// ---- Detrital run state ------------------------------------------------------------------------
double DetritalWProbMax = -1.0e10;
double DetritalWProbS[MCMC_MAXHYPSO] = {};
double DetritalWElevS[MCMC_MAXHYPSO] = {};
double DetritalWsumStore = 0;
float* Detrital_pdf_store[DETRITAL_NPDF] = {};
double* StoreGrainsML[MCMC_MAXSTORES] = {};
double* StoreGrainsMP[MCMC_MAXSTORES] = {};
double* StoreGrainsExp[MCMC_MAXSTORES] = {};
double* StoreGrainsMode[MCMC_MAXSTORES] = {};
float Detrital_pdf_mean[DETRITAL_NPDF] = {}, Detrital_pdf_sd[DETRITAL_NPDF] = {};
float Detrital_pdf_Length_mean[DETRITAL_NPDF] = {}, Detrital_pdf_Length_sd[DETRITAL_NPDF] = {};
float Detrital_pdf_AHe_mean[DETRITAL_NPDF] = {}, Detrital_pdf_AHe_sd[DETRITAL_NPDF] = {};
float Detrital_pdf_ZHe_mean[DETRITAL_NPDF] = {}, Detrital_pdf_ZHe_sd[DETRITAL_NPDF] = {};
double DetritalWElevMean[MCMC_MAXHYPSO] = {}, DetritalWElevSD[MCMC_MAXHYPSO] = {};
float** HypsometricDist = nullptr;
float** HypsometricDistCum = nullptr;
float** HypsometricDistEstimate = nullptr;
int NlinesHyp = 0;
float Detrital_pdf_ML[DETRITAL_NPDF] = {}, Detrital_pdf_AHe_ML[DETRITAL_NPDF] = {},
      Detrital_pdf_ZHe_ML[DETRITAL_NPDF] = {}, Detrital_pdf_Length_ML[DETRITAL_NPDF] = {};

// ---- Writing helpers ---------------------------------------------------------------------------

void WriteSummary(const char* format, ...)
{
    if (stream == nullptr) return;
    va_list args;
    va_start(args, format);
    std::vfprintf(stream, format, args);
    va_end(args);
}

// The binary files hold native values of a little-endian host, one by one.
void WriteBinaryI32(FILE* fp, int value)
{
    if (fp == nullptr) return;
    const int32_t v = static_cast<int32_t>(value);
    std::fwrite(&v, sizeof v, 1, fp);
}

void WriteBinaryF32(FILE* fp, float value)
{
    if (fp == nullptr) return;
    std::fwrite(&value, sizeof value, 1, fp);
}

// ---- Output files --------------------------------------------------------------------------------

FILE* OpenRunFile(const char* name, const char* mode)
{
    std::string path = myfoo ? std::string(myfoo) : std::string();
    path += name;
    return OpenOutputFile(path.c_str(), mode);
}

void CloseRunFile(FILE** fp)
{
    if (*fp == nullptr) return;
    std::fclose(*fp);
    *fp = nullptr;
}

const char* RunFileMode(const char* textMode, const char* binaryMode)
{
    return BinaryOutput ? binaryMode : textMode;
}

namespace {

// Opens a file whose failure the run reports (and then goes on without it).
FILE* OpenCheckedRunFile(const char* name, const char* mode, const char* message)
{
    FILE* fp = OpenRunFile(name, mode);
    if (fp == nullptr) std::printf("%s\ncannot open %s%s\n", message, myfoo ? myfoo : "", name);
    return fp;
}

// Every handle of the run in the order of opening (the detrital files
// included), for closing them all.
FILE** const runHandles[] = {&stream,        &OldestTrackStream, &stream2,    &stream3,   &stream5,
                             &stream6,       &stream7,           &ofp,        &oslfp,     &Hestream1,
                             &HeZonestream,  &DetritalStream,    &streamD,    &streamPDF, &streamHyp,
                             &stream4};

}  // namespace

void OpenRunOutputFiles(void)
{
    CloseRunOutputFiles();
    stream = OpenCheckedRunFile("CorvaneSummary.txt", "a+", " Stream = NULL ");
    TrackSummaryStream = stream;
    OldestTrackStream = OpenRunFile("OldestTrack.txt", "w+");
    stream2 = OpenCheckedRunFile("MCMC_tto_fix.txt", RunFileMode("w+", "wb+"), " Stream2 = NULL ");
    stream3 = OpenCheckedRunFile("Corvane_predictions.txt", RunFileMode("w+", "wb+"), " Stream3 = NULL ");
    stream5 = OpenCheckedRunFile("Corvane_predep.txt", RunFileMode("w+", "wb+"), " Stream5 = NULL ");
    stream6 = OpenCheckedRunFile("Corvane_Hierachical.txt", RunFileMode("w+", "wb+"), " Stream6 = NULL ");
    if (HaveLLo)
        stream7 = OpenCheckedRunFile("Corvane_LLo.txt", RunFileMode("w+", "wb+"), " Stream7 = NULL ");
    if (HaveAr) {
        ofp = OpenRunFile("4039ArDiff.txt", RunFileMode("a+", "ab+"));
        ARGONDONE = 0;
    }
    if (HaveOSLData) oslfp = OpenRunFile("OSLSummary.txt", "a+");
    if (HaveHe43) {
        Hestream1 = OpenRunFile("43HeDiff.txt", RunFileMode("a+", "ab+"));
        HeZonestream = OpenRunFile("HeZoned.txt", "a+");
    }
}

void CloseRunOutputFiles(void)
{
    for (FILE** fp : runHandles) CloseRunFile(fp);
    TrackSummaryStream = nullptr;
}

// ---- The stored copy of the history ------------------------------------------------------------

namespace {

// 1-based scratch rows for the heap sort of the history (entries 1..N+1).
double* sortTime = nullptr;
double* sortTemp = nullptr;
float* sortOffset = nullptr;
int* sortFixed = nullptr;

template <typename T>
void growRow(T*& row, int entries)
{
    T* grown = static_cast<T*>(std::realloc(row, static_cast<size_t>(entries) * sizeof(T)));
    if (grown == nullptr) {
        ThrowOutOfMemory("stored history");
    }
    row = grown;
}

}  // namespace

void EnsureStoredHistoryCapacity(void)
{
    const int entries = prior_capacity > N + 1 ? prior_capacity : N + 1;
    if (entries <= stored_capacity) return;
    growRow(stime, entries);
    growRow(stemp, entries);
    growRow(soffset, entries);
    growRow(sttfixed, entries);
    growRow(sortTime, entries + 1);
    growRow(sortTemp, entries + 1);
    growRow(sortOffset, entries + 1);
    growRow(sortFixed, entries + 1);
    stored_capacity = entries;
}

void StoreCurrentHistory(void)
{
    EnsureStoredHistoryCapacity();
    sN = N;
    // The stored path keeps single precision, as the chain's records do.
    for (int k = 0; k <= N; k++) {
        stime[k] = (float)timee[k];
        stemp[k] = (float)temp[k];
        soffset[k] = offset[k];
        sttfixed[k] = ttfixed[k];
    }
}

void OrderHistoryPoints(void)
{
    EnsureStoredHistoryCapacity();
    const int n = N + 1;
    for (int k = 0; k < n; k++) {
        sortTime[k + 1] = timee[k];
        sortTemp[k + 1] = temp[k];
        sortOffset[k + 1] = offset[k];
        sortFixed[k + 1] = ttfixed[k];
    }
    sort4D(n, sortTime, sortTemp, sortOffset, sortFixed);
    for (int k = 0; k < n; k++) {
        timee[k] = sortTime[k + 1];
        temp[k] = sortTemp[k + 1];
        offset[k] = sortOffset[k + 1];
        ttfixed[k] = sortFixed[k + 1];
    }
}

void FreeStoredHistory(void)
{
    void* rows[] = {stime, stemp, soffset, sttfixed, sortTime, sortTemp, sortOffset, sortFixed};
    for (void* row : rows) std::free(row);
    stime = stemp = sortTime = sortTemp = nullptr;
    soffset = sortOffset = nullptr;
    sttfixed = sortFixed = nullptr;
    stored_capacity = 0;
}

// ---- The run ------------------------------------------------------------------------------------

namespace {

double processorSecondsSince(clock_t start)
{
    return static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;
}

void KeepRunArguments(int fixTt, int rerun, float sigoffsetIn, float tscale, float offscale, float ftscale,
                      float mhescale, float vrscale, int gaussianProposal, int rejectComplex)
{
    FixTt = fixTt;
    RERUN = rerun;
    sigoffset = sigoffsetIn;
    TSCALE = tscale;
    OFFSCALE = offscale;
    FTscale = ftscale;
    MHescale = mhescale;
    VRscale = vrscale;
    GaussianProposal = gaussianProposal;
    RejectComplex = rejectComplex;
}

// Phase 8: the restart file, or the prior's history. A restart file that
// cannot be read stops the run before its chain (1): the user asked to
// continue a chain, and a new chain from the prior would pass for it.
int StartingHistoryOrRestart(void)
{
    // The start check holds every start, new or continued, to the prior as read.
    KeepNewRunStart();
    if (RERUN == 1 || RERUN == 2) {
        if (ReadRestartFile(RERUN) != 0) {
            WriteSummary("%s\n", RestartFileMessage);
            return 1;
        }
        N = ntime;
        EnsureStoredHistoryCapacity();
        return 0;
    }
    SetStartingHistory();
    return 0;
}

// Phase 9.
void GridsAndStratigraphicStart(void)
{
    if (!ForwardOnlyRun) AllocateRunGrids();
    StartPresentDayOffsetAndNFIX();
    WriteStartingModel();
    if (!ForwardOnlyRun) AllocateLengthEnvelopes();
    StratigraphicStart();
    HECORRK = 0;
    std::memset(NForwardSkip, 0, sizeof NForwardSkip);
}

// The log prior of the model the chain starts from (a new one or a restart's):
// the chain records carry likelihood plus log prior from their first
// iteration, before any proposal has been accepted.
double StartingLogPrior(void)
{
    const double lp = ProposalLogPrior();
    return std::isfinite(lp) ? lp : 0.0;
}

// Phase 11.
void ScoreStartingHistory(void)
{
    // Every scoring from here on fills the predictions the records take
    // (the starting model's too), so that the chain's copy of them always
    // belongs to the model it holds.
    OUTPUT3 = 1;
    tracks(&lik, 0, 0, ndata_sets, -1);
    TakeStartingPredictions();
    logpost = StartingLogPrior();
    StoreStartingBestModels();
    HECORRK = 0;
    WriteSummary(" Initial LIKE = %lf \n", lik);
    WriteSummary("CHAIN %d %d %d\n", M, BURN, ITHIN);
}

// Phase 12.
void PrepareChain(void)
{
    OrderHistoryPoints();
    StoreCurrentHistory();
    StoreForwardPaths();
    if (SampleHeZoning) std::srand(123456);
    Njumps = 5;
    idatamove = 0;
    std::memset(NStepsLast, 0, sizeof NStepsLast);
    BuildMoveTableRows();
    WriteSampleFileHeads();
    PrepareDataParameterStores();
    CompleteMoveTable();
    maxlik = maxlogpostP = -1e20;
    if (TSCALE < 0) {
        TSCALE = -TSCALE;
        idatasingle = 0;
        idataset1 = 0;
        idataset2 = ndata_sets;
    } else {
        idatasingle = 1;
    }
    idatadiv = 1;
    Niter = 0;
    WriteKeptSampleCounts();
    DICMEAN = 0;
    postburnin = 0;
    BurnInRun = PostBurnInRun = 0;
    icancel = 0;
    std::memset(zoneCount, 0, sizeof zoneCount);
    iattemptMax = GaussianProposal ? 100 : 2;
    iattemptMaxBirth = 100;
    t_start = std::clock();
}

int isKept(int i) { return i > BURN && i % ITHIN == 0; }

// Phase 13.
void RunChain(void)
{
    const int last = BURN + M;
    for (int i = 1; i <= last; i++) {
        OrderHistoryPoints();
        if (i > BURN) postburnin = i;
        SaveChainState();
        icancel = fDialog ? fDialog(i) : 0;
        // A cancel makes this iteration the last one; it runs to its end and
        // is kept, but its records carry the number of the iteration that ran,
        // so that the chain never seems to reach iterations it did not run.
        const int ran = i;
        if (icancel) i = last;
        if (i > BURN) PostBurnInRun++;
        else BurnInRun++;
        if (i == BURN) time_taken_burn = processorSecondsSince(t_start);
        if (isKept(i)) WriteSummary("%d ", ran);
        ChooseAndProposeMove(i);
        ScoreAndDecide(i);
        if (isKept(i)) RecordKeptSample(ran);
    }
}

// Phase 14 (the timing lines are written with the end of the run).
void CloseChain(void)
{
    postburnin = 0;
    if (DICcount > 0) DICMEAN /= DICcount;
}

void EndFailedRun(void)
{
    FreeLengthEnvelopes();
    FreeDetritalRun();
    CloseRunOutputFiles();
}

}  // namespace

void trackmcmc(int FixTtIn, int RERUNIn, int BURNIn, int MIn, int ITHINIn, float sigtimeIn, float sigtempIn,
               float sigoffsetIn, float TSCALEIn, float OFFSCALEIn, float FTscaleIn, float MHescaleIn,
               float VRscaleIn, int GaussianProposalIn, int RejectComplexIn)
{
    KeepRunArguments(FixTtIn, RERUNIn, sigoffsetIn, TSCALEIn, OFFSCALEIn, FTscaleIn, MHescaleIn, VRscaleIn,
                     GaussianProposalIn, RejectComplexIn);
    ResetRunState(sigtimeIn, sigtempIn);
    ForgetContinuedRunNotes();
    RestartFileMessage[0] = '\0';  // set again only by this run's refusal
    // The modes decide which output files a forward-only run leaves out of
    // the detrital set-up, so they are known before the files open; the
    // seeds are set in their place in the order of the phases.
    DecodeRunModes(BURNIn, MIn, ITHINIn);
    OpenRunOutputFiles();
    if (HaveDetrital) SetUpDetritalRun();
    IX = 20012;
    IY = 7982;
    IZ = 563;
    // The He grain generators draw from the multi-stream generator: it starts
    // afresh too, so that a run repeats whatever ran before it.
    ResetRandom();
    ReseedLuminescenceDraws();
    // A chain draws its own kinetics; only a single evaluation may be given
    // the draw of an earlier state to score with.
    if (!ForwardOnlyRun) ReleaseLuminescenceDraws();
    // An inversion makes its own best models: an earlier run's draws go.
    if (!ForwardOnlyRun) ForgetLuminescenceDrawsFile();
    if (ReadPriorAndBounds() != 0) {
        EndFailedRun();
        return;
    }
    if (StartingHistoryOrRestart() != 0) {
        EndFailedRun();
        return;
    }
    GridsAndStratigraphicStart();
    if (ForwardOnlyRun) {
        if (RERUN == 1 || RERUN == 2) RemoveRestartFile();
        RunForwardOnly();
        return;
    }
    if (SettleStartState(RERUN == 1 || RERUN == 2) != 0) {
        EndFailedRun();
        return;
    }
    if (RERUN == 1 || RERUN == 2) RemoveRestartFile();
    ScoreStartingHistory();
    PrepareChain();
    RunChain();
    CloseChain();
    RunEndPhases();
    CloseRunOutputFiles();  // whatever the end of the run left open
}
