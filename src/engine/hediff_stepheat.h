#pragma once
// 4He/3He step heating of a proton-irradiated grain: the per-step
// diffusivity fit made when a sample is read (HeStepHeat_diff), the
// prediction of the 4He/3He release of a modelled grain (HeStepHeat), the
// step-heating files "43HeDiff.txt" and "43HeDiffRERUN.txt" in the run
// directory, and the reader of a sample's "43" companion file
// (layout in docs/he43-file.md).
//
// Steps are numbered 1..n in the per-set step arrays of run_state.h; entry 0
// is the state before the first step. Radial grids have 201 nodes, 0 the
// centre and 200 the rim.

#include <cstdio>

#include "run_state.h"

// ---- Capacities -------------------------------------------------------------
constexpr int HE43_MAX_STEPS = 49;          // heating steps of a sample (RHe43total holds 50)
constexpr int HE43_STEP_CAP = HE43_MAX_STEPS + 1;  // entries of a per-step row (0..49)
constexpr int HE43_INTERVALS = 200;         // intervals of the step-heating grid
constexpr int HE43_NODES = HE43_INTERVALS + 1;
constexpr int HE43_MAX_REPEATS = 6;         // abandoned attempts of a step before rising nodes are held
constexpr int HE43_MAX_EVALS = 50;          // evaluations of one diffusivity search

// ---- Step-heating state per set ------------------------------------------------
// Not (yet) part of run_state.h; defined in hediff_stepheat.cpp.
extern int He43SHORT[MAXSETS][HE43_STEP_CAP];  // step fitted with the short-time solution
extern double He43R1[MAXSETS];                 // grain radius (um)
extern double He43ErrorScaling[MAXSETS];       // fixed error scaling of the ratios
extern double He3SumF[MAXSETS];                // 3He content of the unit-concentration grain
extern double Rtotal_av[MAXSETS];              // bulk 4He/3He of the modelled grain
// Sampler-side prediction arrays (defined here until the sampler defines them).
extern double RHe43total[MAXSETS][HE43_STEP_CAP];  // predicted normalised ratio per step; [0] = 0
extern double He43Misfit[MAXSETS];                 // misfit of the set's ratios
extern double He43Misfit1;                         // the last misfit computed
// Where HeStepHeat writes its ready-made companion block when GEN_SYNTHETIC > 1:
// the synthetic-data file the forward-model driver has open. Null: none written.
extern FILE* He43SyntheticStream;

// ---- Grid and diffusion through one heating step ---------------------------------
// Remaps the nodes r[0..nr] (nr <= 200) in place towards the rim.
void transform_r(int nr, double* r);

// Factors e[m-1] = exp(-m^2 pi^2 D t / a^2); returns the number of terms of
// the long-time series (1..49), or 0 when the short-time solution is needed.
int he43_series_terms(double D, double t, double a, double* e);

// Content 4 pi Int r^2 w dr of w on the grid r[0..nr] (trapezoid).
double he43_content(const double* r, const double* w, int nr);

// ---- Set-up fit and prediction ----------------------------------------------------
// Fits He3diff, He43SHORT, del3HeF, FHe3total and He3SumF of set Nsample from
// its measured release (He3atoms and He3atomserr are normalised in place), and
// writes the set's block to "43HeDiff.txt" and "43HeDiffRERUN.txt". Do (m2/s)
// and Ea (J/mol) give the first step's starting diffusivity. Returns 0, or 1
// when the set's step data are missing or out of range (nothing written).
int HeStepHeat_diff(double Do, double Ea, int Nsample);

// Predicts RHe43total[s], Rtotal_av[s], He43Misfit[s] and He43Misfit1 from
// the grain model's final profile HeA[0..200].
void HeStepHeat(int Nsample);
// The same from a given 4He profile (201 nodes, not changed).
void HeStepHeatProfile(int Nsample, const double* profile4He);

// ---- Step-heating files --------------------------------------------------------------
// Starts a set-up: the next block written truncates both files (whatever the
// index of the first step-heating sample), and the blocks of the previous
// set-up's "43HeDiffRERUN.txt" are kept in memory for ReloadHe43Sample.
void BeginHe43Setup();
// Takes the fit of set s back from the previous set-up's "43HeDiffRERUN.txt"
// (the set's step data must have been read; their use flags are kept) and
// writes the set's blocks to the two files of this set-up. Returns 0, or 1
// when no kept block of set s has the set's schedule and cumulative 3He
// fractions (the caller then fits with HeStepHeat_diff).
int ReloadHe43Sample(int s);
// Reads the block of set s from a "43HeDiffRERUN.txt" (text or binary, told
// apart by its bytes) into the set's step arrays. Returns 0, or 1 when the
// file cannot be read or holds no block of set s with its step count.
int ReadHe43RerunBlock(const char* path, int s);
// Removes `prefix` + "43HeDiffRERUN.txt" (prefix: a directory ending with a
// separator); a missing file is no error. Returns 0, or 1 when it could not be removed.
int RemoveHe43RerunFile(const char* prefix);

// ---- The "43" companion file -------------------------------------------------------
// Reads a "43" companion file into set s: MNHe43, MNHensteps, He43R1, the
// error-scale settings and the step rows (allocated here). Returns 0, or 1
// when the file is refused; SetupMessage then reads "<file>, line <N>: <what>".
int ReadHe43File(const char* path, int s);

// What the sample reader does with a sample's "43" file: reads it, then takes
// the fit back when Reload43[s] is set and a matching block was kept, else
// fits it (HeStepHeat_diff with Do, Ea of the sample's He analysis table) and
// sets Reload43[s]. Call BeginHe43Setup once at the start of each set-up.
// Returns 0, or 1 when the file is refused (SetupMessage) or cannot be fitted.
int LoadHe43Sample(const char* path, int s, double Do, double Ea);

// ---- Broken crystals: age range of a fragment (hediff_broken.cpp) -----------------
// A crystal is a capsule of radius R: a hemispherical cap at each end and a
// cylinder between; a fragment keeps one termination (1T) or none (0T).
constexpr int HE_MC_POINTS = 10000;        // points of one Monte Carlo integral
constexpr long HE_MC_SEED = -12345678L;    // every integral restarts ran3 with it
extern long SEED;                          // ran3 seed of the He model
// Shared globals read here that no engine module defines yet (defined in
// hediff_broken.cpp until their owners do): the plot switch of the main
// window and the sampler's Wichmann-Hill seeds.
extern int NoPlotData;
extern int IX, IY, IZ;

// Mean of the spherical profile HeP1 (nodes 0..Nn at i/Nn of the radius)
// over the slab of the unit sphere between axial heights xchop and
// xchop + frac, into *MCsum; a spread estimate into *sk. Restarts ran3.
void Do_MC_Integration(double* MCsum, double* sk, int Nn, double* HeP1, double frac, double xchop);
// The He a zoned grain makes without loss at each node 0..Nn, in the units of
// the ranges' HeProdSUM, for the ranges that follow (null: the same at every
// node, HeProdSUM). A piece's age is then the He it holds over the He made in it.
void SetFragmentProduction(const double* made);
// Predicted age (Ma) of a fragment of length Lc01 (m) with one, or no,
// termination: the bound of its age range nearest the observed age of
// analysis Nanalysis of set Nsample, or that age perturbed when it lies
// inside. HeP1/HeCyl: spherical and infinite-cylinder profiles on the nodes
// rA[0..Nn] (m) of radius rmax; HeA_av: mean spherical concentration;
// HeProdSUM: the He made without loss over time_max (s). *FullLength: a
// negative value is a given crystal length in um (kept); otherwise it
// receives the modelled crystal length (m).
void GetAgeRange1T(int Nn, int Nsample, int Nanalysis, double Lc01, double* rA, double* HeP1, double* HeCyl,
                   double rmax, double time_max, double HeA_av, double HeProdSUM, float* PredHeAge,
                   float* FullLength);
void GetAgeRange0T(int Nn, int Nsample, int Nanalysis, double Lc01, double* rA, double* HeP1, double* HeCyl,
                   double rmax, double time_max, double HeA_av, double HeProdSUM, float* PredHeAge,
                   float* FullLength);
