#pragma once
// The engine's global run state: everything the set-up reads from the run's
// sample data files and everything the sampler, the forward models and the
// windows read back. Per-set arrays are indexed by the set's place in the
// run's file list, from 0. The prior-file globals (history points, fixed
// constraint points, offsets, rates) live in prior_file.h.
//
// Zone and grid rows that some texts write as X[s][0] (one row per set) are
// plain per-set pointers here: X[s] is the row, X[s][k] its entry k.

#include "input_limits.h"
#include "prior_file.h"

// ---- Capacities -------------------------------------------------------------
constexpr int MAXSETS = 50;          // data sets (samples) of a run
constexpr int MAXFILES = 50;         // data files in the run's file list
constexpr int MAXHE = 30;            // (U-Th-Sm)/He analyses per set
constexpr int NHEFIELDS = 13;        // fields of one He analysis record
constexpr int MAXCOMPBINS = 20;      // composition bins of a set
constexpr int MAXZONES = 14;         // zone points of a zoned He grain
constexpr int MAXFIXED = 5;          // fixed constraint points per set
constexpr int NGRID = 201;           // points of the detrital/radial/step grids
constexpr int MAXGRAINS = MOST_COUNTED_GRAINS;   // counted grains per set
constexpr int MAXLENGTHS = MOST_TRACK_LENGTHS;   // track lengths per set
constexpr int MAXHYPSO = 51;         // hypsometric elevations
constexpr int MAXVRREACT = 20;       // vitrinite reactions per set
constexpr int MAXARDOMAINS = 20;     // argon diffusion domains (1..20)
constexpr int MAXLABSTEPS = 200;     // laboratory heating steps (1..200)
constexpr int NOSLPAR = 7;           // luminescence kinetic parameters (1..7)
constexpr int MAXPROFILE = 31;       // points of a measured intra-grain profile
constexpr int PATHBUF = 1000;        // bytes of one file-list line

// ---- Run control and paths --------------------------------------------------
extern char* myfoo;                  // path prefix: working directory + separator
extern int foolength;                // length of myfoo in bytes
extern char* myfoostore;             // scratch name built as myfoo + fixed name
extern int ndata_sets;               // data sets of the run (at most 50)
extern int NFILES;                   // data files of the run being set up
extern int NDATA;                    // index of the sample being read
extern int MemorySet;                // 1 once the set-up allocated the arrays
extern int GEN_SYNTHETIC;            // 0 inversion, 1 one forward calculation, 2 forward calculation writing synthetic data
extern int HIERACHICAL;              // error scales sampled (-1 also the FT one)
extern int MYLITTLEENDIAN;           // 1 when the host stores the low byte first
extern int BinaryOutput;             // run outputs written in binary
extern int Marrick;                  // negative compositions allowed

// ---- Working history of the forward model -----------------------------------
extern double* rtime;                // times (Ma) the forward model evaluates
extern double* rtemp;                // temperatures (deg C)
extern float* offset;                // per-point offsets (sized with the prior arrays)
extern double* rtime_store;          // saved copy of rtime
extern double* rtemp_store;          // saved copy of rtemp
extern float* offset_store;          // saved copy of offset
extern double* hetime;               // history buffer of the He model (times)
extern double* hetemp;               // history buffer of the He model (temps)
extern double* ketchtime;            // history buffer of the annealing model
extern double* ketchtemp;            // history buffer of the annealing model

// ---- Data presence -----------------------------------------------------------
extern int eUvary;                   // eU of He analyses resampled
extern int Ebvary;                   // damage trapping energy Eb resampled
extern int NOVITRINITE;              // 0 when the run has vitrinite data (starts 1)
extern int Arbel;                    // Willett damage model in force
extern int HaveHe43;                 // run has 4He/3He step-heating data
extern int HaveAr;                   // run has multi-domain step-heating data
extern int He43MDD;                  // multi-domain data are He ("He" file), not Ar
extern int HaveOSLData;              // run has luminescence data
extern int HaveLLo;                  // initial track lengths sampled
extern int HaveDetrital;             // index + 1 of the detrital set, 0 none
extern int HaveBrokenCrystals;       // 0 none, 1 full model, 2 fast approximation
extern int ConstrainStratAge;        // stratigraphic-age constraint sampled
extern int HaveFT, HaveFTZr;         // apatite / zircon fission-track data
extern int HaveHe, HaveHeZr;         // apatite / zircon He analyses
extern int HaveKAr;                  // K-Ar type single-grain ages
extern int DetritalOnlyLike;         // 0 both, 1 detrital only, 2 profile only
extern int NDummyFiles;              // placeholder samples among the data files
extern int NumberFixPresTemp;        // samples that fix their present-day temp
extern int NSUM_DATA;                // data items of all samples
extern int Detrital[MAXSETS];        // detrital set
extern int NOTRACKS[MAXSETS];        // set without fission-track data
extern int OnlyVR[MAXSETS];          // set with vitrinite data only
extern int IGNORE_PREDEP[MAXSETS];   // predepositional constraint ignored
extern int DummySample[MAXSETS];     // placeholder or ignored sample
extern int IGNORE_ALL[MAXSETS + 1];  // left out of the likelihood; [N] = predict-only
extern int HaveOSL[MAXSETS];         // set has luminescence data
extern int Reload43[MAXSETS];        // 4He/3He kinetics of this file already fitted

// ---- Profile geometry -------------------------------------------------------
extern float X[MAXSETS];             // sample x coordinate
extern float Y[MAXSETS];             // sample y coordinate
extern float Depth[MAXSETS];         // elevation (m); -1000000 = none given
extern float DeltaT;                 // temperature offset top to bottom (deg C)
extern float dTdz;                   // present-day gradient (deg C per m), -1 none
extern float ElevationDiff;          // first to last sample elevation (km)
extern float ElevationDiffModel;     // reference samples' elevation difference (km)
extern int nzr1, nzr2;               // reference samples used by the run
extern int nzr1R, nzr2R;             // reference samples chosen by the user (-1 none)

// ---- Stratigraphic constraint and present-day temperature per set ------------
extern double StratTimeMax;          // oldest deposition age + its error (Ma)
extern float TmaxVR;                 // peak temperature implied by VR data (deg C)
extern float Present_temp[MAXSETS];      // present-day temperature, current value
extern float Present_temp_cen[MAXSETS];  // its centre
extern float Present_temp_err[MAXSETS];  // its error (positive)
extern float time_fixed[MAXSETS][MAXFIXED];     // current deposition age
extern float temp_fixed[MAXSETS][MAXFIXED];     // current deposition temperature
extern float time_cen_fixed[MAXSETS][MAXFIXED]; // centre of the deposition age
extern float time_err_fixed[MAXSETS][MAXFIXED]; // its error
extern float temp_cen_fixed[MAXSETS][MAXFIXED]; // centre of the temperature
extern float temp_err_fixed[MAXSETS][MAXFIXED]; // its error
extern float pre_depn[MAXSETS][2];   // predepositional time [0] and temperature [1]

// ---- Sample file header and fission-track data per set -----------------------
extern int annealmodel[MAXSETS];     // annealing-model code (100, 102, 105-108)
extern int kinpar[MAXSETS];          // kinetic type 0-5, -1 none
extern double kinetic_par[MAXSETS];  // kinetic value
extern double kinetic_par_error[MAXSETS]; // its standard error
extern int NCompBins[MAXSETS];       // composition bins (0 = none)
extern double CompBinL[MAXSETS][MAXCOMPBINS]; // lower bound of each bin
extern double CompBinU[MAXSETS][MAXCOMPBINS]; // upper bound of each bin
extern int setinitiallength[MAXSETS];// 1 = initial length from the kinetic value
extern float initiallength[MAXSETS]; // initial length (um); negative = sampled
extern int lengthredperturb[MAXSETS];// reduced initial length sampled
extern int Projected[MAXSETS];       // 1 projected lengths (angle given), -1 not
extern int Cftracks[MAXSETS];        // 1 = Cf-irradiated
extern int UCL[MAXSETS];             // etchant: 0 = 5.5 molar, else 5.0 molar
// The etchant a sample takes when nothing names one (a new length sheet, the
// sample settings of a sample without lengths): one value for every window,
// 5.5 M, the etch of the protocol the Dpar and Cl relations were fitted with.
constexpr int ETCHANT_5_5_MOLAR = 0;
constexpr int ETCHANT_5_0_MOLAR = 1;
constexpr int DEFAULT_ETCHANT = ETCHANT_5_5_MOLAR;
extern int MN_crystal[MAXSETS];      // counted grains
extern int MN_obstrack[MAXSETS];     // track lengths
extern double Mzeta[MAXSETS];        // zeta
extern double Mrho_d[MAXSETS];       // dosimeter track density
extern double Mtotco[MAXSETS];       // dosimeter count Nd
extern double* MFT_age;              // observed FT central age (Ma), per set
extern double* MFTage_error;         // its error
extern double* MMean_length;         // observed mean track length (um)
extern double* Mlength_error;        // its error
extern double* Msd;                  // length standard deviation
extern double* Msd_error;            // its error
extern double* MNs[MAXSETS];         // spontaneous count per grain (MAXGRAINS)
extern double* MNi[MAXSETS];         // induced count per grain
extern double* MGrainComp[MAXSETS];  // grain composition (0 when not given)
extern double* MLength[MAXSETS];     // track length (um) (MAXLENGTHS)
extern double* MLengthAngle[MAXSETS];// angle to the c-axis (deg)
extern double* MLengthComp[MAXSETS]; // track composition (0 when not given)
extern float MFTalpha[MAXSETS];      // FT error-scale factor (1 from the reader)
extern int MySampleFT[MAXSETS];      // kinetic value takes part in data moves

// ---- Vitrinite per set ----------------------------------------------------------
extern float MVR[MAXSETS];           // vitrinite reflectance (%Ro)
extern float MVRErr[MAXSETS];        // its error
extern float MVRalpha[MAXSETS];      // VR error-scale factor
extern int MVRconstrain[MAXSETS];    // calibration/constraint switch
extern int MySampleVR[MAXSETS];      // VR value resampled
extern int MVRScaleSampled[MAXSETS];  // of a resampled VR, its error scale (its error marked), not its value
extern int NVR[MAXSETS];             // vitrinite observations of the set (0 or 1)
extern double MVREa[MAXVRREACT][MAXSETS]; // activation energies (kJ/mol)
extern double MVRA[MAXVRREACT][MAXSETS];  // frequency factors (per Myr)
extern double MVRF[MAXVRREACT][MAXSETS];  // weights
extern int MNVR_E[MAXSETS];          // number of reactions
extern float MVRa[MAXSETS], MVRb[MAXSETS]; // reflectance-law coefficients a, b
extern float MVRc[MAXSETS], MVRd[MAXSETS]; // further coefficients c, d as read

// ---- (U-Th-Sm)/He analyses -------------------------------------------------------
extern int MNHe[MAXSETS];            // He analyses of the set (at most 30)
extern int MNHe43[MAXSETS];          // set has 4He/3He data (analysis 0 step-heated)
extern int MNHensteps[MAXSETS];      // its heating steps
extern int HeRaddamSample[MAXSETS];  // damage code of the set's count line
extern float MHe_obs[MAXHE][NHEFIELDS][MAXSETS]; // analysis record [a][field][set]
extern float MHe_age[MAXHE][MAXSETS];// predicted age (written by the driver)
extern int HeMineral[MAXHE][MAXSETS];// 0 apatite, 1 zircon, 2 other, 3 K-bearing
extern int HeMineralP[MAXHE][MAXSETS];// geometry: 2 sphere, 1 cylinder, 0 slab
extern int MRaddam[MAXHE][MAXSETS];  // damage-model code as used
extern float MDo[MAXHE][MAXSETS];    // D0 (m2/s)
extern float MEa[MAXHE][MAXSETS];    // Ea (J/mol)
extern float MHe_eject[MAXHE][MAXSETS]; // alpha stopping distance (m)
extern double MG2015c[MAXHE][MAXSETS];  // damage coefficient
extern float MG2015Eb[MAXHE][MAXSETS];  // trapping energy (J/mol)
extern float MG2015coeffs[3][MAXHE][MAXSETS]; // annealing coefficients
extern float MG2015EbMin[MAXHE][MAXSETS];     // lower limit of Eb (J/mol)
extern float MG2015EbMax[MAXHE][MAXSETS];     // upper limit of Eb (J/mol)
extern float MHealpha[MAXHE][MAXSETS];  // per-analysis error-scale factor
extern float MHe43alpha[MAXSETS];       // 4He/3He error-scale factor
extern double He43ErrorMin[MAXSETS];    // its lower limit
extern double He43ErrorMax[MAXSETS];    // its upper limit
extern float MHeVaryeU[MAXSETS][MAXHE]; // half-width of the eU variation
extern int MySampleHe[MAXHE][MAXSETS];  // 1 age resampled, 2 error resampled, 0 fixed, -1 ignored
extern int MySampleHe43[MAXSETS];       // 4He/3He error scale sampled
extern int MySampleHeZoning[MAXSETS];   // zonation sampled
extern int He43Moves[MAXSETS];          // zoning move-set code (5 = none)
extern int He43MovesMin[MAXSETS];       // smallest zone count
extern int He43MovesMax[MAXSETS];       // largest zone count
extern int BrokenCrystal[MAXSETS][MAXHE];        // 0 whole, 1 broken, 2 broken + neg. radius
extern float BrokenCrystalSize[MAXSETS][MAXHE][4];// [3] axial offset (um)
extern float* HeClosureTime[MAXSETS];   // MNHe[s] + 1 closure times per set

// ---- Measured concentration profile -----------------------------------------------
extern int HaveProfile[MAXSETS];        // set has a profile companion file
extern int Nprofile[MAXSETS];           // its points
extern double Rprofile[MAXSETS][MAXPROFILE]; // radii (m), ascending
extern double UCa[MAXSETS][MAXPROFILE];      // values normalised to max 1

// ---- Zonation of the zoned grain (analysis 0) -------------------------------------
extern int M_IsZoned[MAXSETS];          // signed zone-point count in use (0 none)
extern int M_IsZonedInput[MAXSETS];     // zone-point count as read
extern double* Z_R_zoned[MAXSETS];      // zone radii (m), 14 entries per set
extern double* Z_USpatial[MAXSETS];     // zone U (ppm)
extern double* Z_ThSpatial[MAXSETS];    // zone Th (ppm)
extern double* Z_SmSpatial[MAXSETS];    // zone Sm (ppm)
extern double* Z_R_zonedInput[MAXSETS]; // zone radii as read (um)
extern double* Z_USpatialInput[MAXSETS];
extern double* Z_ThSpatialInput[MAXSETS];
extern double* Z_SmSpatialInput[MAXSETS];
extern double* Z_R_zonedML[MAXSETS];    // maximum-likelihood copies
extern double* Z_USpatialML[MAXSETS];
extern double* Z_ThSpatialML[MAXSETS];
extern double* Z_SmSpatialML[MAXSETS];
extern double* Z_R_zonedMP[MAXSETS];    // maximum-posterior copies
extern double* Z_USpatialMP[MAXSETS];
extern double* Z_ThSpatialMP[MAXSETS];
extern double* Z_SmSpatialMP[MAXSETS];
extern double* M_R_zoned[MAXSETS];      // node radii of the radial grid (zoning model)
extern double* M_USpatial[MAXSETS];     // zonation on the radial grid (zoning model)
extern double* M_ThSpatial[MAXSETS];
extern double* M_SmSpatial[MAXSETS];
extern double Usum[MAXSETS], Thsum[MAXSETS], Smsum[MAXSETS]; // volume averages

// ---- 4He/3He step data per set (steps from 1) --------------------------------------
extern int* He43use[MAXSETS];      // step enters the misfit (> 0)
extern double* He43ti[MAXSETS];    // step duration (s)
extern double* He43tem[MAXSETS];   // step temperature (K)
extern double* He3atoms[MAXSETS];  // measured 3He released
extern double* He3atomserr[MAXSETS]; // its error
extern double* del3HeF[MAXSETS];   // modelled 3He released
extern double* FHe3total[MAXSETS]; // modelled cumulative fraction
extern double* He3diff[MAXSETS];   // fitted diffusivity (m2/s)
extern double* He3[MAXSETS];       // measured cumulative fraction
extern double* He43[MAXSETS];      // measured 4He/3He ratio
extern double* He43err[MAXSETS];   // its error
extern double He3total[MAXSETS];   // total 3He released

// ---- He model series tables (filled by the reader) -----------------------------------
extern double HeSin2[50][52];                // sin(m pi j/50)
typedef double HeSinTable[50][52];          // one analysis: [term n][node j]
extern HeSinTable* HeSin[MAXSETS];           // HeSin[s][a][n][j], MNHe[s] tables

// ---- Multi-domain (40Ar/39Ar or He) step heating per set -------------------------------
extern int MNAr[MAXSETS];                         // set has multi-domain data
extern int ndomains[MAXSETS];                     // domains, positions 1..ndomains
extern double ArD0[MAXSETS][MAXARDOMAINS + 1];    // D0/a2 per domain (per Myr)
extern double ArE[MAXSETS][MAXARDOMAINS + 1];     // activation energy (kcal/mol)
extern double Arfracvolume[MAXSETS][MAXARDOMAINS + 1]; // volume fraction
extern int geometry[MAXSETS];                     // diffusion geometry
extern int labsteps[MAXSETS];                     // laboratory steps (at most 200)
extern double goal_loss[MAXSETS][NGRID];          // observed cumulative 39Ar fraction
extern double goal_age[MAXSETS][NGRID];           // observed step age (Ma)
extern double goal_error[MAXSETS][NGRID];         // its error
extern int use_step[MAXSETS][NGRID];              // step used in the misfit
extern int converge[MAXSETS];                     // integration converged
extern double telabSTORE[MAXSETS][NGRID];         // laboratory temperature per step (K)
extern double Arage[MAXSETS][NGRID];              // predicted step ages
extern double cumloss39[MAXSETS][NGRID];          // predicted cumulative loss
extern double bulkage[MAXSETS];                   // predicted bulk age

// ---- Luminescence per set -----------------------------------------------------------
extern int NumberOSL[MAXSETS];                    // luminescence analyses
extern double OSLDATA[MAXSETS][2];                // observed value and error
extern double OSLPRED[MAXSETS];                   // predicted value
extern double oslcovar[MAXSETS][NOSLPAR + 1][NOSLPAR + 1];    // covariance, 1..7
extern double oslcholesky[MAXSETS][NOSLPAR + 1][NOSLPAR + 1]; // its Cholesky factor
extern double oslmean[MAXSETS][NOSLPAR + 1];                  // kinetic means, 1..7

// ---- Detrital data and hypsometry ----------------------------------------------------
extern int DoHyp;                    // 0 fixed weights, 1 or 2 estimated
extern int NHypsometry;              // hypsometric elevations (at most 51)
extern int ResampleHypsometry;       // always 0
extern double* HypsoElev;            // elevation of each point (m)
extern double* HypsoProb;            // cumulative hypsometric curve
extern double* HypsoPPo;             // weights from the curve
extern double* HypsoPPoInitial;      // starting weights
extern double** StoreGrains;         // five rows: Ns, Ni, age, error, elevation
extern double** HypsoFTAge;          // [NHypsometry][groups]
extern double** HypsoAHeAge;         // [classes][NHypsometry]
extern double** HypsoZHeAge;         // [classes][NHypsometry]
extern double*** StoreLengths;       // [points + 2][groups][201]
extern int NDetritalAFT;             // detrital grain ages
extern double* DetritalAge;          // grain ages (Ma)
extern double* DetritalAgeError;     // their errors
extern int* DetritalAgeComp;         // composition group per grain
extern int NDetritalLength;          // detrital track lengths
extern double* DetritalLength;       // lengths (um)
extern int* DetritalLengthComp;      // composition group per length
extern int NDetritalAHe, NDetritalZHe; // apatite and zircon He grains
extern float* DetritalHeAge;         // He ages, apatite first (Ma)
extern float* DetritalHeAgeError;    // their errors
extern float* DetritalHeR;           // their radii
extern float* DetritalHeeU;          // their eU (ppm)
extern int NDetritalComp;            // composition groups
extern double DetritalCompL[MAXCOMPBINS], DetritalCompU[MAXCOMPBINS]; // group bounds
extern double DetritalPropAFTA[MAXCOMPBINS]; // observed shares (ages)
extern double DetritalPropAFTL[MAXCOMPBINS]; // observed shares (lengths)
extern int NDetritalAHeGrains, NDetritalZHeGrains; // grain-size classes
extern double DetritalPropAHeR[10], DetritalPropZHeR[10]; // observed class shares
extern float Detrital_AgeMin_Obs, Detrital_AgeMax_Obs;       // AFT age range (Ma)
extern float DetritalAHe_AgeMin_Obs, DetritalAHe_AgeMax_Obs; // AHe age range
extern float DetritalZHe_AgeMin_Obs, DetritalZHe_AgeMax_Obs; // ZHe age range
extern int MN_DetritalObs_Min, MN_DetritalObs_Max; // smallest/largest Ns + Ni

// ---- Set-up failure report -------------------------------------------------------------
constexpr int SETUP_MESSAGE_SIZE = 2048;
extern char SetupMessage[SETUP_MESSAGE_SIZE]; // "file, line N: what is wrong", "" when fine

// Allocates the run-state arrays when MemorySet is 0 (then sets it to 1) and
// releases every array the set-up and the reader allocated (MemorySet 0).
// Releasing is safe when nothing was allocated. myfoo is kept by the release:
// it is the path prefix, replaced by the next set-up and freed by freeEnginePath.
void allocateRunState();
void releaseRunState();
void freeEnginePath();

// A data set that is opened or built takes the place of the one before: what
// the engine keeps of a data set from one run to the next (its observed
// kinetic values, its fitted 4He/3He kinetics) starts afresh. Everything read
// from the sample files is replaced by the reader (clearSample) and every
// running value of a chain by the sampler's start; this is for the rest.
void ForgetDataSet();
