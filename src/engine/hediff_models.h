#pragma once
// The (U-Th-Sm)/He grain model and its numerical parts: the cubic spline,
// the finite-difference and finite-volume diffusion steps, the spherical
// series step, the radiation-damage history, the damage-dependent Ea/Do
// tables of the Willett model and the U-Th-Sm zoning on the radial grid.
//
// Production, ejection, the age equation and damage annealing live in
// hediff.h; the run state (sample records, zoning, profiles) in run_state.h.

#include <cstdio>

#include "run_state.h"

// ---- Capacities -------------------------------------------------------------
constexpr int HE_MAX_INTERVALS = 200;          // intervals of the finest radial grid
constexpr int HE_GRID_CAP = HE_MAX_INTERVALS + 4;  // entries of a per-node array
constexpr int HE_SERIES_TERMS = 50;            // eigenfunction terms of the series
constexpr int HE_COHORTS = 100;                // damage cohorts of a history, times the step refinement
constexpr int FD_MAX_NODES = 1024;             // nodes FiniteDiff/tridiag accept

// ---- Cubic spline (arrays addressed from 1) ----------------------------------
void spline(double* x, double* y, int n1, double yp1, double ypn, double* y2);
void splint(double* xa, double* ya, double* y2a, int n1, double x, double* y);
// splint for a caller whose abscissae mostly stay in or move to the next
// piece: *piece (any value at first) holds the last piece used.
double splint_near(const double* xa, const double* ya, const double* y2a, int n1, double x, int* piece);

// ---- Finite differences, tridiagonal solve, zoned production -----------------
void FiniteDiff(double* FD2, double D, double dtbig, double* rA, int n1, double HeProd,
                float* splace, double beta, int Broken);
void tridiag(double* a, double* b, double* c, double* f, int Nn, double* t);
void get_prodF_FD(double time, double* U238, double* U235, double* T232, double* Sm147,
                  double SplaceU, double SplaceTh, double SplaceSm, double* P, double* Pno_alpha);

// ---- Radial grid and profiles of the grain model -------------------------------
extern int Nn;                          // intervals of the current grid (50 or 200)
extern double dr;                       // interval width (m)
extern double rA[HE_GRID_CAP];          // node radii, 0 (centre) .. Nn (rim)
extern double HeInitial[HE_GRID_CAP];   // He at the start of a sub-step
extern double HeA[HE_GRID_CAP];         // He at the end of a sub-step (final profile)
extern double HeBC[HE_GRID_CAP];        // infinite-cylinder companion of a broken crystal
extern float splace[HE_GRID_CAP];       // production factor per node
extern double U238FD[HE_GRID_CAP], U235FD[HE_GRID_CAP]; // per-node parents, 1-based
extern double T232FD[HE_GRID_CAP], Sm147FD[HE_GRID_CAP];
extern double* Dmean_FD;                // per-node diffusivity of the sub-step (0-based)
extern double pd;                       // geometry exponent: 2 sphere, 1 cylinder, 0 slab
extern int ipd;                         // its integer part
extern double HeA_av;                   // volume-averaged concentration of the last step
extern float HeA_age;                   // predicted age of the last call (Ma)
extern double HeProfile_age[MAXHE][HE_GRID_CAP]; // per-node ages of analysis a (Ma)
// Radii (m) and final concentrations per analysis; the driver reads the node
// count from Rhe[a][0]. (Driver-side arrays; defined here until the driver exists.)
extern float Rhe[MAXHE][HE_GRID_CAP - 2];
extern float Hehe[MAXHE][HE_GRID_CAP - 2];
// Whether the caller reads those per-node outputs of the next predictions
// (1 unless it says otherwise). A sphere's age comes from its bulk modes, so
// a caller that scores the age alone spares the model its grid profile; step
// heating and broken crystals read the profile whatever this says.
extern int HeProfileWanted;

// ---- Series tables -----------------------------------------------------------
// HeSin2 and HeSin (50-interval grid) are run state; the 200-interval tables
// belong to the 4He/3He set-up and are kept here.
extern double HeSin243[HE_SERIES_TERMS][HE_GRID_CAP - 2];  // sin(m pi j/200)
extern double HeSin43[HE_SERIES_TERMS][HE_GRID_CAP - 2];   // 2 sin(m pi xi)/xi
// Fills the 50-interval tables of one analysis of radius `radius` (m):
// sin2 (may be null) and sinr = 2 sin(m pi xi)/(radius^2 xi).
void fill_he_series_table50(double radius, double (*sin2)[52], double (*sinr)[52]);
void fill_he_series_tables200();

// ---- Shared state read or written by the grain model (defined here until the
// owning module provides it; see the note of this module) ---------------------
extern int SingleModel;                   // output-mode run of the driver
extern int ForwardCalculation;            // forward calculation for display
extern float MHeVaryeU_P[MAXSETS][MAXHE]; // proposal's eU scaling (%) or Eb (J/mol), by what the
                                          // analysis varies (he_variation.h)
extern double* SplaceU[MAXSETS];          // zoning factors per node, from 1
extern double* SplaceTh[MAXSETS];
extern double* SplaceSm[MAXSETS];
// Where the finite-volume step writes its "nstep"/"fnew[1]" trace lines; null
// (the default) writes none. The sampler points it at its run summary.
extern FILE* HeTraceStream;

// ---- Series step (spherical, uniform diffusivity) --------------------------------
// Number of terms k+1 the series needs for D*dt on a sphere of radius rmax;
// fills termexp[0..49]. Returns k (terms 0..k); k > 47 means "use FiniteDiff".
int he_series_terms(double D, double dt, double rmax, double* termexp);
// Advances HeInitial -> HeA over one sub-step. On the 50-interval grid sin2
// and sinr are the tables of the analysis (sin(m pi xi) and
// 2 sin(m pi xi)/(rmax^2 xi)); on the 200-interval grid HeSin243/HeSin43 are
// used. broken: also advance the cylinder profile HeBC.
void he_series_step(double D, double dt, double HeProd, double rmax, const double (*sin2)[52],
                    const double (*sinr)[52], int broken);
// The same step for the grain model's loop: the profile is carried as the
// amplitudes of the series terms and HeA/HeInitial are not kept current;
// he_series_profile writes them when the loop is done. A call starts from
// HeInitial after he_series_reset or a finite-difference step.
void he_series_advance(double D, double dt, double HeProd, double rmax, const double (*sin2)[52],
                       const double (*sinr)[52], int broken);
void he_series_profile(double rmax, const double (*sinr)[52]);
// Forgets the production projection of the previous call (new grain) and
// takes the profile from HeInitial.
void he_series_reset();
// Volume average of HeA (sphere, trapezoid in single-precision radii).
double he_series_average(double rmax);
// Production integral of the series path: HeProdSUM times the volume mean of
// 1 (running, without a profile), of the factors splace (final), or of both
// (running, with a profile); exact for factors linear between the nodes.
double he_series_production(double rmax, double HeProdSUM, int haveProfile, int final);

// Multiplies the production factors factors[0..last] of the nodes at radii
// r[0..last] (m, the rim last) by set s's measured concentration profile,
// linear between its points, and normalises them to a largest value of 1:
// the uranium placement of a grain that is not zoned. A profile of no
// usable point count leaves them as they are; one that leaves no factor
// positive makes them all 1.
enum class ProfileScaling { Done, BadCount, NoPositive };
ProfileScaling ScaleByMeasuredProfile(int s, const double* r, int last, float* factors);

// ---- Bulk He of a sphere with uniform diffusivity ------------------------------
// The grain's volume-mean He followed mode by mode (every mode of the sphere,
// the high ones in bands), so that the thin layer at the rim of a nearly
// closed grain, which no 50-interval grid resolves, still loses the right
// amount; the grid solutions serve the profile outputs. A grain whose
// parents are zoned differently has one group per parent (U, Th, Sm), each
// with its own production factors.
constexpr int HE_BULK_GROUPS = 3;
// Takes group's production factors at the nodes 0..Nn of the current grid.
void he_bulk_setup(int group, const double* factors);
// One sub-step of diffusivity D (m2/s, the same at every node) and length
// dt (s); productions[g] is group g's production, for groups 0..groups-1.
void he_bulk_step(double D, const double* productions, int groups, double dt, double rmax);
// Volume-mean He of groups 0..groups-1 so far, in the units of HeA.
double he_bulk_mean(int groups);
// Volume mean of the group's production factors (the retention of a closed grain).
double he_bulk_factor_mean(int group);
// Volume mean over a sphere of values at the nodes 0..Nn, linear between them.
double he_sphere_volume_mean(const double* values);

// ---- Finite-volume step (shells, advanced exactly in the modes of the grid) -----------
struct HeFVResult {
    double Hetot;     // retained integral
    double HePtot;    // produced integral
    double centreProduction;  // He produced per node (without ejection or zoning) so far
};
// Resets the finite-volume state for a new call of the grain model.
void he_fv_reset();
// A zoned grain's production by parent group (the uranium chains, thorium,
// samarium) at the nodes 0..Nn, relative to the production the grain model
// makes from the analysis' concentrations: `deposited` rests at the node
// after alpha stopping, `made` is made there. The zoned steps that follow
// (until the next reset) produce with it; without it they take the groups'
// factors SplaceU/Th/Sm as they stand.
struct HeZonedNodes {
    double deposited[HE_BULK_GROUPS][HE_GRID_CAP];
    double made[HE_BULK_GROUPS][HE_GRID_CAP];
};
void he_fv_zoned_production(const HeZonedNodes* nodes);
// One He sub-step: dt (s), temperatures (K), Ea (J/mol), damage flag, sample,
// analysis, zoned flag (factors from SplaceU/Th/Sm). Uses Dmean_FD (uniform
// over the grain), splace, the parents of node 1 (all nodes start alike) and
// the grid globals. Returns the integrals of the new profile.
HeFVResult he_fv_step(double dt, double temp, double TempOld, double TempNew, double Ea,
                      int damage, int s, int a, int zoned, double rmax);
// Final profile values for analysis a; returns the age in Ma.
double he_fv_final(int a, double rmax, double duration);
// For a broken crystal (call after he_fv_reset, before the first step): also
// carry the profiles of a sphere and of an infinite cylinder of the grain's
// radius, with the grain's production and diffusivities, for the fragment
// routines. Where the grain's own geometry (ipd) is one of these shapes its
// own solution serves. With HaveBrokenCrystals = 2 the cylinder is emptied by
// a sub-step longer than 50 explicit-limit steps dr^2/(2 Dmax) (as the
// cylinder of the series path).
void he_fv_track_fragments();
// After the last step: the sphere and cylinder profiles on nodes 0..Nn and
// the sphere's volume-averaged concentration. Returns 0, or 1 when the
// profiles were not carried (nothing written).
int he_fv_fragment_profiles(double rmax, double* sphere, double* cylinder, double* sphereMean);

// ---- Damage-dependent Ea and Do (Willett model) ----------------------------------
double ArbelEaDo(double Rx, int Ea_or_Do);
// Table row p (1..900) of the tables: R, Ea (kJ/mol), Do.
void ArbelTableRow(int p, double* R, double* Ea, double* Do);

// ---- Radiation-damage history ------------------------------------------------------
// Per-call description of the analysis that the damage model needs.
struct HeDamageCall {
    int code;          // damage code 1..6 (0: none)
    int s, a;          // sample and analysis
    int constantD;     // 1 series path, 0 finite-volume path
    int reuse;         // reuse flag on entry; cleared as the rules require
    double eU;         // eU of the analysis as adjusted (ppm)
    double rmr0, kappa;
    double rmax;       // grain radius (m)
    double Ea, Do;     // analysis' own kinetics (J/mol, m2/s)
    double eUFactor = 1.0;  // the chain's eU variation of the analysis, as a factor (set-up)
};
// Set-up at every call (step 1 of the damage rules); returns the reuse flag.
int he_damage_setup(HeDamageCall* c, double U2380, double U2350, double T2320);
// Pre-computation after the time grid (parents, model parameters, history,
// spline). ti (s) and tem (K) hold points 0..nt.
void he_damage_prepare(HeDamageCall* c, const double* ti, const double* tem, int nt);
// Diffusivity of a He sub-step ending at `time` (s) with middle temperature
// temp (K); on the finite-volume path also fills Dmean_FD[0..Nn].
double he_damage_diffusivity(const HeDamageCall* c, double time, double temp);
// The largest activation energy (J/mol) the call's diffusivity can show, for
// sub-steps that follow its change with temperature; after he_damage_prepare.
double he_damage_steepest_energy(const HeDamageCall* c);
// A diffusivity (m2/s) the call's law does not exceed at temp (K) between
// the times from and to (s), 0 where no such bound is known (zircon, the
// Willett step); after he_damage_prepare.
double he_damage_diffusivity_ceiling(const HeDamageCall* c, double from, double to, double temp);
// How far the damage alone moves ln D at temp (K) between the times from and
// to (s): the sum of its changes between the stored sub-steps, 0 where not
// followed (zircon, the Willett step); after he_damage_prepare.
double he_damage_log_change(const HeDamageCall* c, double from, double to, double temp);
// Damage sub-steps of the stored history and its stored value at index i (1-based).
int he_damage_steps();
double he_damage_value(int i);
double he_damage_time(int i);
// Releases the growable store (tests and end of run).
void he_damage_release();
// Whether the damage cohorts run four at a time (where the processor has
// AVX2) or two: the damage is the same to the bit either way. Sets it, for
// tests that hold the two to the same bits, and returns the setting now in
// force (false where the processor has no AVX2).
bool he_damage_wide_cohorts(bool wide);

// ---- Zoning ----------------------------------------------------------------------
void GetUThSmZoning(int InSetUp, int NDATA, int MNHe43, int MZoned, int iiwrite, int ichange);
// Entries of set s's radial zoning rows (M_R_zoned, M_USpatial, ...) as
// GetUThSmZoning allocates them: finer with 4He/3He data.
int ZoningGridEntries(int s);
void get_splace(int n1, double* r1, double sigma, double* Parent, double* myp);
// Production of parent group g (0 the uranium chains, 1 thorium, 2 samarium)
// in set s's zoned grain at node i (0 centre .. rim) of its zoning grid, per
// unit of `referencePpm` of that parent (the concentration the grain model's
// production is made from): `deposited`, the He its alphas bring to rest at
// the node (the redistribution factor times the node's own concentration),
// and `made`, the He made at the node, its concentration over the reference.
// Without a positive reference: the factor, and 1.
struct ZonedProduction {
    double deposited, made;
};
ZonedProduction ZonedProductionAt(int s, int g, int i, double referencePpm);
// Alpha-ejection factor Ft of set s's zoned grain (its first analysis): the
// share of its zoning's alphas that stop inside it, each parent's at that
// parent's own stopping distance and weighted by its present-day alpha
// production in atoms, as the grain model that dates it retains them. The
// line's ejection distance only switches ejection on; without it, or without
// a zoning, `sphereFt` is returned.
double ZonedEjectionFactor(int s, double sphereFt);

// ---- Grain model ---------------------------------------------------------------------
float get_he(int kk, int ntime, double* he_time, double* he_temp, float rmax, float MHe_eject,
             float MDo, float MEa, int Nsample, int Nanalysis, int RadDam, double U, double Th,
             double Sm, double U0, double Th0, double Sm0, double eU, double rmr0, double kappa,
             double Lc01, float* Lctotal);
float diffuse(int indx, int ntime, double* he_time, double* he_temp, int NCarlo, int iirr,
              double Ea, double Do, double rmax, double he_eject, double U2380, double U2350,
              double T2320, double Sm1470, int Nsample, int Nanalysis, int RadDam, double eU,
              double rmr0, double kappa, double Lc01, float* Lctotal);
extern double lK40;   // 40K decay constant (1/s), replaces l238 for mineral code 3
