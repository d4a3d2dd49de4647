#include "run_state.h"

#include "track.h" // Store_kinetic_par

#include <algorithm>
#include <iterator>

#include <cstdlib>

// Definitions of the run-state globals declared in run_state.h.
char* myfoo = nullptr;
int foolength = 0;
char* myfoostore = nullptr;
int ndata_sets = 0;
int NFILES = 0;
int NDATA = 0;
int MemorySet = 0;
int GEN_SYNTHETIC = 0;
int HIERACHICAL = 0;
int MYLITTLEENDIAN = 0;
int BinaryOutput = 0;
int Marrick = 0;
double* rtime = nullptr;
double* rtemp = nullptr;
float* offset = nullptr;
double* rtime_store = nullptr;
double* rtemp_store = nullptr;
float* offset_store = nullptr;
double* hetime = nullptr;
double* hetemp = nullptr;
double* ketchtime = nullptr;
double* ketchtemp = nullptr;
int eUvary = 0;
int Ebvary = 0;
int NOVITRINITE = 1;
int Arbel = 0;
int HaveHe43 = 0;
int HaveAr = 0;
int He43MDD = 0;
int HaveOSLData = 0;
int HaveLLo = 0;
int HaveDetrital = 0;
int HaveBrokenCrystals = 0;
int ConstrainStratAge = 0;
int HaveFT = 0, HaveFTZr = 0;
int HaveHe = 0, HaveHeZr = 0;
int HaveKAr = 0;
int DetritalOnlyLike = 0;
int NDummyFiles = 0;
int NumberFixPresTemp = 0;
int NSUM_DATA = 0;
int Detrital[MAXSETS]{};
int NOTRACKS[MAXSETS]{};
int OnlyVR[MAXSETS]{};
int IGNORE_PREDEP[MAXSETS]{};
int DummySample[MAXSETS]{};
int IGNORE_ALL[MAXSETS + 1]{};
int HaveOSL[MAXSETS]{};
int Reload43[MAXSETS]{};
float X[MAXSETS]{};
float Y[MAXSETS]{};
float Depth[MAXSETS]{};
float DeltaT = -1;
float dTdz = -1;
float ElevationDiff = 1;
float ElevationDiffModel = 1;
int nzr1 = 0, nzr2 = 0;
int nzr1R = -1, nzr2R = -1;
double StratTimeMax = 0;
float TmaxVR = 0;
float Present_temp[MAXSETS]{};
float Present_temp_cen[MAXSETS]{};
float Present_temp_err[MAXSETS]{};
float time_fixed[MAXSETS][MAXFIXED]{};
float temp_fixed[MAXSETS][MAXFIXED]{};
float time_cen_fixed[MAXSETS][MAXFIXED]{};
float time_err_fixed[MAXSETS][MAXFIXED]{};
float temp_cen_fixed[MAXSETS][MAXFIXED]{};
float temp_err_fixed[MAXSETS][MAXFIXED]{};
float pre_depn[MAXSETS][2]{};
int annealmodel[MAXSETS]{};
int kinpar[MAXSETS]{};
double kinetic_par[MAXSETS]{};
double kinetic_par_error[MAXSETS]{};
int NCompBins[MAXSETS]{};
double CompBinL[MAXSETS][MAXCOMPBINS]{};
double CompBinU[MAXSETS][MAXCOMPBINS]{};
int setinitiallength[MAXSETS]{};
float initiallength[MAXSETS]{};
int lengthredperturb[MAXSETS]{};
int Projected[MAXSETS]{};
int Cftracks[MAXSETS]{};
int UCL[MAXSETS]{};
int MN_crystal[MAXSETS]{};
int MN_obstrack[MAXSETS]{};
double Mzeta[MAXSETS]{};
double Mrho_d[MAXSETS]{};
double Mtotco[MAXSETS]{};
double* MFT_age = nullptr;
double* MFTage_error = nullptr;
double* MMean_length = nullptr;
double* Mlength_error = nullptr;
double* Msd = nullptr;
double* Msd_error = nullptr;
double* MNs[MAXSETS]{};
double* MNi[MAXSETS]{};
double* MGrainComp[MAXSETS]{};
double* MLength[MAXSETS]{};
double* MLengthAngle[MAXSETS]{};
double* MLengthComp[MAXSETS]{};
float MFTalpha[MAXSETS]{};
int MySampleFT[MAXSETS]{};
float MVR[MAXSETS]{};
float MVRErr[MAXSETS]{};
float MVRalpha[MAXSETS]{};
int MVRconstrain[MAXSETS]{};
int MySampleVR[MAXSETS]{};
int MVRScaleSampled[MAXSETS]{};
int NVR[MAXSETS]{};
double MVREa[MAXVRREACT][MAXSETS]{};
double MVRA[MAXVRREACT][MAXSETS]{};
double MVRF[MAXVRREACT][MAXSETS]{};
int MNVR_E[MAXSETS]{};
float MVRa[MAXSETS]{}, MVRb[MAXSETS]{};
float MVRc[MAXSETS]{}, MVRd[MAXSETS]{};
int MNHe[MAXSETS]{};
int MNHe43[MAXSETS]{};
int MNHensteps[MAXSETS]{};
int HeRaddamSample[MAXSETS]{};
float MHe_obs[MAXHE][NHEFIELDS][MAXSETS]{};
float MHe_age[MAXHE][MAXSETS]{};
int HeMineral[MAXHE][MAXSETS]{};
int HeMineralP[MAXHE][MAXSETS]{};
int MRaddam[MAXHE][MAXSETS]{};
float MDo[MAXHE][MAXSETS]{};
float MEa[MAXHE][MAXSETS]{};
float MHe_eject[MAXHE][MAXSETS]{};
double MG2015c[MAXHE][MAXSETS]{};
float MG2015Eb[MAXHE][MAXSETS]{};
float MG2015coeffs[3][MAXHE][MAXSETS]{};
float MG2015EbMin[MAXHE][MAXSETS]{};
float MG2015EbMax[MAXHE][MAXSETS]{};
float MHealpha[MAXHE][MAXSETS]{};
float MHe43alpha[MAXSETS]{};
double He43ErrorMin[MAXSETS]{};
double He43ErrorMax[MAXSETS]{};
float MHeVaryeU[MAXSETS][MAXHE]{};
int MySampleHe[MAXHE][MAXSETS]{};
int MySampleHe43[MAXSETS]{};
int MySampleHeZoning[MAXSETS]{};
int He43Moves[MAXSETS]{};
int He43MovesMin[MAXSETS]{};
int He43MovesMax[MAXSETS]{};
int BrokenCrystal[MAXSETS][MAXHE]{};
float BrokenCrystalSize[MAXSETS][MAXHE][4]{};
float* HeClosureTime[MAXSETS]{};
int HaveProfile[MAXSETS]{};
int Nprofile[MAXSETS]{};
double Rprofile[MAXSETS][MAXPROFILE]{};
double UCa[MAXSETS][MAXPROFILE]{};
int M_IsZoned[MAXSETS]{};
int M_IsZonedInput[MAXSETS]{};
double* Z_R_zoned[MAXSETS]{};
double* Z_USpatial[MAXSETS]{};
double* Z_ThSpatial[MAXSETS]{};
double* Z_SmSpatial[MAXSETS]{};
double* Z_R_zonedInput[MAXSETS]{};
double* Z_USpatialInput[MAXSETS]{};
double* Z_ThSpatialInput[MAXSETS]{};
double* Z_SmSpatialInput[MAXSETS]{};
double* Z_R_zonedML[MAXSETS]{};
double* Z_USpatialML[MAXSETS]{};
double* Z_ThSpatialML[MAXSETS]{};
double* Z_SmSpatialML[MAXSETS]{};
double* Z_R_zonedMP[MAXSETS]{};
double* Z_USpatialMP[MAXSETS]{};
double* Z_ThSpatialMP[MAXSETS]{};
double* Z_SmSpatialMP[MAXSETS]{};
double* M_R_zoned[MAXSETS]{};
double* M_USpatial[MAXSETS]{};
double* M_ThSpatial[MAXSETS]{};
double* M_SmSpatial[MAXSETS]{};
double Usum[MAXSETS]{}, Thsum[MAXSETS]{}, Smsum[MAXSETS]{};
int* He43use[MAXSETS]{};
double* He43ti[MAXSETS]{};
double* He43tem[MAXSETS]{};
double* He3atoms[MAXSETS]{};
double* He3atomserr[MAXSETS]{};
double* del3HeF[MAXSETS]{};
double* FHe3total[MAXSETS]{};
double* He3diff[MAXSETS]{};
double* He3[MAXSETS]{};
double* He43[MAXSETS]{};
double* He43err[MAXSETS]{};
double He3total[MAXSETS]{};
double HeSin2[50][52]{};
HeSinTable* HeSin[MAXSETS]{};
int MNAr[MAXSETS]{};
int ndomains[MAXSETS]{};
double ArD0[MAXSETS][MAXARDOMAINS + 1]{};
double ArE[MAXSETS][MAXARDOMAINS + 1]{};
double Arfracvolume[MAXSETS][MAXARDOMAINS + 1]{};
int geometry[MAXSETS]{};
int labsteps[MAXSETS]{};
double goal_loss[MAXSETS][NGRID]{};
double goal_age[MAXSETS][NGRID]{};
double goal_error[MAXSETS][NGRID]{};
int use_step[MAXSETS][NGRID]{};
int converge[MAXSETS]{};
double telabSTORE[MAXSETS][NGRID]{};
double Arage[MAXSETS][NGRID]{};
double cumloss39[MAXSETS][NGRID]{};
double bulkage[MAXSETS]{};
int NumberOSL[MAXSETS]{};
double OSLDATA[MAXSETS][2]{};
double OSLPRED[MAXSETS]{};
double oslcovar[MAXSETS][NOSLPAR + 1][NOSLPAR + 1]{};
double oslcholesky[MAXSETS][NOSLPAR + 1][NOSLPAR + 1]{};
double oslmean[MAXSETS][NOSLPAR + 1]{};
int DoHyp = 0;
int NHypsometry = 0;
int ResampleHypsometry = 0;
double* HypsoElev = nullptr;
double* HypsoProb = nullptr;
double* HypsoPPo = nullptr;
double* HypsoPPoInitial = nullptr;
double** StoreGrains = nullptr;
double** HypsoFTAge = nullptr;
double** HypsoAHeAge = nullptr;
double** HypsoZHeAge = nullptr;
double*** StoreLengths = nullptr;
int NDetritalAFT = 0;
double* DetritalAge = nullptr;
double* DetritalAgeError = nullptr;
int* DetritalAgeComp = nullptr;
int NDetritalLength = 0;
double* DetritalLength = nullptr;
int* DetritalLengthComp = nullptr;
int NDetritalAHe = 0, NDetritalZHe = 0;
float* DetritalHeAge = nullptr;
float* DetritalHeAgeError = nullptr;
float* DetritalHeR = nullptr;
float* DetritalHeeU = nullptr;
int NDetritalComp = 0;
double DetritalCompL[MAXCOMPBINS]{}, DetritalCompU[MAXCOMPBINS]{};
double DetritalPropAFTA[MAXCOMPBINS]{};
double DetritalPropAFTL[MAXCOMPBINS]{};
int NDetritalAHeGrains = 0, NDetritalZHeGrains = 0;
double DetritalPropAHeR[10]{}, DetritalPropZHeR[10]{};
float Detrital_AgeMin_Obs = 0, Detrital_AgeMax_Obs = 0;
float DetritalAHe_AgeMin_Obs = 0, DetritalAHe_AgeMax_Obs = 0;
float DetritalZHe_AgeMin_Obs = 0, DetritalZHe_AgeMax_Obs = 0;
int MN_DetritalObs_Min = 0, MN_DetritalObs_Max = 0;
char SetupMessage[SETUP_MESSAGE_SIZE]{};

// ---- Allocation -------------------------------------------------------------

namespace {

template <typename T>
T* zeroed(int count)
{
    return static_cast<T*>(std::calloc(static_cast<size_t>(count), sizeof(T)));
}

template <typename T>
void release(T*& p)
{
    std::free(p);
    p = nullptr;
}

template <typename T>
void releaseRows(T* (&rows)[MAXSETS])
{
    for (auto& row : rows) release(row);
}

// Every per-set row of MAXZONES doubles that the set-up owns.
double** const zoneRows[] = {
    Z_R_zoned, Z_USpatial, Z_ThSpatial, Z_SmSpatial,
    Z_R_zonedInput, Z_USpatialInput, Z_ThSpatialInput, Z_SmSpatialInput,
    Z_R_zonedML, Z_USpatialML, Z_ThSpatialML, Z_SmSpatialML,
    Z_R_zonedMP, Z_USpatialMP, Z_ThSpatialMP, Z_SmSpatialMP,
};

// History buffers of the forward models. The working history (rtime, rtemp,
// their stores, offset) belongs with the prior's point arrays, which
// AllocatePriorArrays sizes and grows together.
double** const historyBuffers[] = {
    &hetime, &hetemp, &ketchtime, &ketchtemp,
};

double** const perSetValues[] = {
    &MFT_age, &MFTage_error, &MMean_length, &Mlength_error, &Msd, &Msd_error,
};

} // namespace

void allocateRunState()
{
    if (MemorySet) return;
    AllocatePriorArrays(PRIOR_BASE_POINTS);
    for (double** buffer : historyBuffers) *buffer = zeroed<double>(PRIOR_BASE_POINTS);
    for (double** values : perSetValues) *values = zeroed<double>(MAXSETS);
    for (int s = 0; s < MAXSETS; s++) {
        MNs[s] = zeroed<double>(MAXGRAINS);
        MNi[s] = zeroed<double>(MAXGRAINS);
        MGrainComp[s] = zeroed<double>(MAXGRAINS);
        MLength[s] = zeroed<double>(MAXLENGTHS);
        MLengthAngle[s] = zeroed<double>(MAXLENGTHS);
        MLengthComp[s] = zeroed<double>(MAXLENGTHS);
        for (double** rows : zoneRows) rows[s] = zeroed<double>(MAXZONES);
    }
    HaveBrokenCrystals = 0;
    MemorySet = 1;
}

void releaseRunState()
{
    ReleasePriorArrays();   // the working history goes with the prior's arrays
    for (double** buffer : historyBuffers) release(*buffer);
    for (double** values : perSetValues) release(*values);
    releaseRows(MNs);
    releaseRows(MNi);
    releaseRows(MGrainComp);
    releaseRows(MLength);
    releaseRows(MLengthAngle);
    releaseRows(MLengthComp);
    for (double** rows : zoneRows)
        for (int s = 0; s < MAXSETS; s++) release(rows[s]);
    releaseRows(M_R_zoned);
    releaseRows(M_USpatial);
    releaseRows(M_ThSpatial);
    releaseRows(M_SmSpatial);
    releaseRows(HeSin);
    releaseRows(HeClosureTime);
    releaseRows(He43use);
    releaseRows(He43ti);
    releaseRows(He43tem);
    releaseRows(He3atoms);
    releaseRows(He3atomserr);
    releaseRows(del3HeF);
    releaseRows(FHe3total);
    releaseRows(He3diff);
    releaseRows(He3);
    releaseRows(He43);
    releaseRows(He43err);
    release(HypsoElev);
    release(HypsoProb);
    release(HypsoPPo);
    release(HypsoPPoInitial);
    release(DetritalAge);
    release(DetritalAgeError);
    release(DetritalAgeComp);
    release(DetritalLength);
    release(DetritalLengthComp);
    release(DetritalHeAge);
    release(DetritalHeAgeError);
    release(DetritalHeR);
    release(DetritalHeeU);
    release(myfoostore);
    MemorySet = 0;
}

void ForgetDataSet()
{
    std::fill(std::begin(Store_kinetic_par), std::end(Store_kinetic_par), 0.0);
    std::fill(std::begin(Reload43), std::end(Reload43), 0);
}

void freeEnginePath()
{
    release(myfoo);
    foolength = 0;
}
