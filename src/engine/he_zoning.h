#pragma once
// The He-zonation sampler and the sampler's data-parameter moves.
//
// Zonation sampler: for the zoned (U-Th-Sm)/He grain of one data set (its
// analysis 0) a short inner Metropolis-Hastings chain over the grain's U and
// Th zonation (moving a zone boundary, changing a concentration, adding or
// removing a zone), run inside the main chain under the history the sampler
// put in rtime/rtemp/offset/ntime. Each inner step is scored by the
// forward-model driver over all data sets; a call leaves the best zonation
// met applied to the grain and returns its log-likelihood.
//
// Data-parameter moves (move 6 of the sampler): one proposal of a fission-
// track kinetic value or error scale, a He age / error scale / eU / damage
// energy, a vitrinite value or error scale, a 4He/3He error scale, the
// reduced initial track length, or a pass of the zonation sampler.
//
// A zonation (run_state.h) is a signed count n of radius entries (negative:
// concentrations interpolated between radii) and rows of MAXZONES doubles:
// radii (m, ascending, entry |n|-1 the outer radius) and U, Th, Sm (ppm);
// entry k < |n|-1 is the zone from radius k to radius k+1, the last entry
// repeats the outer zone. The working stores below keep that layout per set
// (a set has one zoned grain, its analysis 0, so the rows carry no
// analysis index).

#include <cstdio>

#include "run_state.h"

// ---- Capacities and constants -------------------------------------------------------
constexpr int ZONE_INNER_STEPS = 200;    // inner steps of one zonation call (Nloop)
constexpr int ZONE_STEP_KINDS = 4;       // 1 boundary move, 2 concentration, 3 birth, 4 death
constexpr int ZONE_COUNT_COLUMNS = 13;   // columns of zoneCount
constexpr int ZONE_MAX_ZONES = MAXZONES - 1;  // zones a grain can hold (13)
// Redraws one proposal may use before the step is skipped: without a limit
// a zonation that admits no valid proposal would never let the step end.
constexpr int ZONE_MAX_REDRAWS = 1000;

// Step kinds (izone).
constexpr int ZONE_BOUNDARY = 1;
constexpr int ZONE_CONCENTRATION = 2;
constexpr int ZONE_BIRTH = 3;
constexpr int ZONE_DEATH = 4;

// ---- Working stores of the zonation sampler -------------------------------------------
// S: the inner chain's accepted state (the sampler core's stored zonation
// between calls); P: the proposal of the current inner step (the best
// zonation after a call). The core copies the grain's zonation into both at
// the start of every outer iteration and restores from S on rejection.
extern int M_IsZonedS[MAXSETS];               // signed radius count of S
extern int M_IsZonedP[MAXSETS];               // signed radius count of P
extern double R_zonedS[MAXSETS][MAXZONES];    // radii (m)
extern double USpatialS[MAXSETS][MAXZONES];   // U (ppm)
extern double ThSpatialS[MAXSETS][MAXZONES];  // Th (ppm)
extern double SmSpatialS[MAXSETS][MAXZONES];  // Sm (ppm)
extern double R_zonedP[MAXSETS][MAXZONES];
extern double USpatialP[MAXSETS][MAXZONES];
extern double ThSpatialP[MAXSETS][MAXZONES];
extern double SmSpatialP[MAXSETS][MAXZONES];

// ---- Values the sampler core reads after a call -----------------------------------------
extern int izone;                 // kind (1..4) of the latest inner step
extern double sumU, sumTh;        // volume-weighted mean U and Th of the latest proposal (ppm)
// Zoning-step counters, one row per kind 1..4: column 0 inner steps
// proposed; 1 accepted outer iterations after burn-in by the kind of the last
// inner step, 2 the latest such iteration (minus burn-in), 3..7 column 1 by
// outer move 1..5 (these three kept by the sampler core); 8..12 column 0 by
// outer move 1..5. Cleared by the core before its main loop.
extern int zoneCount[ZONE_STEP_KINDS][ZONE_COUNT_COLUMNS];
// Trace switch: 1 while the core and the zonation step write their lines to
// HeZonestream ("HeZoned.txt"). Set on entry of a call, cleared at the end
// of a full call (the fixed-zonation path returns with it on).
extern int PrintHeZoning;
// 1: zone concentrations are averaged arithmetically (set by every call).
extern int moveComposition;

// Concentration bounds of the latest call: 0.1 and 10 times the grain's bulk
// U and Th (a concentration is within bounds when Cmin <= x <= Cmax).
extern double CminU, CmaxU, CminTh, CmaxTh;

// ---- Zonation sampler ---------------------------------------------------------------------
// One zonation call for the zoned grain of data set j. iru is the outer move
// (1..5 history moves, 6 the data-parameter move) and selects the counter
// column; i the outer iteration (from 1; i = 1 writes the grain's geometry
// lines); iBURN = i - burn-in, the driver's iteration number; Mlimit is not
// used; FixTt = 1 takes the smaller concentration steps of a fixed-history
// run. *lik receives the best log-likelihood. With He43Moves[j] = 5 it only
// evaluates the current zonation once. Returns 1.0 (the caller's Jacobian).
double HeZoningMoves(int iru, int j, int i, int iBURN, int Mlimit, int FixTt, double* lik);

// Whether data set s's zonation is part of the chain's state, proposed,
// accepted and rejected with it: a set that is not detrital, has He analyses
// and 4He/3He step-heating data, and asks for its zonation to be sampled
// with a move set that changes it (not 5). Without 4He/3He data the grain
// keeps its zonation as read: its bulk ages hardly tell zonations apart, and
// each sampled iteration would cost the inner chain's 200 forward runs.
bool ZonationSampled(int s);

// ---- Pieces of the zonation sampler (exposed for the tests) -------------------------------
// The per-call bounds and scales from data set j's grain: CminU ... CmaxTh,
// BetaU, BetaTh, the minimum zone width drz (outer radius / 40) and the
// relative steps delComp (0.2 / 0.4 for births; 0.05 / 0.25 with FixTt = 1).
// Returns 0, or 1 when the grain's zonation cannot be sampled (no zone
// arrays, or a radius count outside 2..MAXZONES); a message is printed then.
int SetZoningBounds(int j, int FixTt);
double ZoningMinimumWidth(void);  // drz of the latest SetZoningBounds

// Kind 1..4 of the next inner step of data set j's grain with izn zones
// (draws from UNIF as the move-set code He43Moves[j] requires). Code 4 keeps
// the zone-count limits of code 0.
int ChooseZoneStepKind(int j, int izn);

// One proposal of kind `kind` from S into P for data set j's grain with
// *izn zones (P must equal S on entry). Draws its index first. Births and
// deaths change *izn and M_IsZonedP[j]. Stores the acceptance factor in
// *jacobian and, for a concentration change, the changed element in
// *changeCode (1 U, 2 Th; 0 otherwise). Returns 0, or 1 when no valid
// proposal exists or ZONE_MAX_REDRAWS was reached: P is then S again, *izn
// and M_IsZonedP[j] unchanged, and the step is skipped.
int ProposeZoneStep(int j, int kind, int* izn, double* jacobian, int* changeCode);

// Volume-weighted mean of zone values C over the izn zones of radii R,
// divided by the outer radius cubed (the sumU / sumTh of a proposal).
double ZonedMeanConcentration(const double* R, const double* C, int izn);

// ---- Data-parameter moves (move 6) ----------------------------------------------------------
// Initial-length bounds and sharing (fixed).
constexpr double lengthredmin = 0.8;
constexpr double lengthredmax = 1.0;
constexpr int LLo_equal_for_all = 1;
// Draws the latest initial-length proposal needed; -1 when none ran since
// the previous kept sample (the initial-length records reset it).
extern int iLLocount;
// Draws a fission-track, vitrinite, 4He/3He or initial-length proposal may
// use: bounds out of reach of the current value would otherwise never end
// the redraws. Past this count the proposal is marked for rejection
// (likattempt = 1e20), as a He proposal is after its 100 draws.
constexpr int DATAMOVE_MAX_DRAWS = 10000;
constexpr int DATAMOVE_HE_MAX_DRAWS = 100;

// Data kind of a move 6 (one uniform draw): 0 fission track, 4 initial
// length, 1 He, 2 vitrinite, 3 4He/3He or zonation, each by its share of
// the resampled items (NFT_data ...) when its flag (SampleFT ...) is set; a
// kind whose flag is off passes its share on; 0 when nothing applies.
int ChooseDataKind(void);

// Move 6 of iteration i: chooses the data kind (sets idatamove) and one item
// (or every item with a negative FTscale / MHescale), proposes its new value
// in place (saving the current value in its store), or runs the zonation
// sampler on every zoned set that samples its zonation without 4He/3He
// resampling. Sets likattempt = 1e20 when a proposal found no value in its
// bounds.
void ProposeDataParameterMove(int i);
