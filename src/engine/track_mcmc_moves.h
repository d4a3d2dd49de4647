#pragma once
// The sampler's proposals and their judgement: the move table and the choice
// of a move, the temperature, time and offset moves with the present-day
// temperature and stratigraphic-constraint redraws, the birth and death of
// history points, the scoring of a proposal with its log prior and the
// Metropolis-Hastings decision, and the bookkeeping that makes an accepted
// proposal the chain's state or puts a rejected one back.
//
// Every random draw is UNIF or NORMAL on the run seeds IX, IY, IZ; the number
// and the order of the draws are part of the behaviour (a run repeats
// exactly from its seeds), so the functions below draw in a fixed order.
//
// History arrays (prior_file.h): points 0..N, point 0 the oldest, point N the
// present day; ttfixed[k] is -1 for a free point, else the fixed constraint
// point the point stands for.

#include "track_mcmc_fix.h"

// ---- Capacities -----------------------------------------------------------------
constexpr int MOVE_CASES = 3;           // rows of the move table
constexpr int MOVE_COLUMNS = 6;         // moves 1..6 in columns 0..5
constexpr int MOVE_CASE_INTERIOR = 0;   // births and deaths possible
constexpr int MOVE_CASE_MINIMUM = 1;    // fewest points: no death
constexpr int MOVE_CASE_MAXIMUM = 2;    // full history: no birth
constexpr int MOVE_MAX_LAST_POINT = 49; // N of a full history (50 points)

// Move codes (iru).
constexpr int MOVE_TEMPERATURE = 1;
constexpr int MOVE_TIME = 2;
constexpr int MOVE_OFFSET = 3;
constexpr int MOVE_DEATH = 4;
constexpr int MOVE_BIRTH = 5;
constexpr int MOVE_DATA = 6;
constexpr int MOVE_NONE = 10;           // thinning-0 run: the unchanged history is scored

// Marker of a proposal that found no acceptable value: it is not scored and
// it is always rejected.
constexpr double LIKATTEMPT_FAILED = 1.0e20;

// Draws of a constraint redraw before it gives up (leaving its value).
constexpr int REDRAW_LIMIT = 100;
// The pre-depositional time redraw has no limit of its own; an empty or
// unreachable interval would never end it, so it stops after this many
// draws and leaves the value unchanged.
constexpr int PREDEP_TIME_MAX_DRAWS = 10000;

// ---- Move table (built once per run) ---------------------------------------------------
extern float jumptype[MOVE_CASES][MOVE_COLUMNS];     // probability of move k+1 per case
extern float cumjumptype[MOVE_CASES][MOVE_COLUMNS];  // running sums of each row

// ---- Per-iteration values (reset at the start of every iteration) ------------------------
extern double likattempt;      // LIKATTEMPT_FAILED when the move found no value, else 0
extern int iattempt;           // draws of the current retry loop
extern double ZNorm;           // proposal-density ratio of a bounded draw (moves 1-5; 1 unless set)
extern float JR;               // move-probability ratio of a birth or death
extern double ZonedJacobian;   // result of the latest He-zonation call (1 at iteration start)
extern int ibool;              // 0 after a move of a fixed constraint point (left out of counts)
extern int iru;                // move code of the iteration
extern int jumpcase;           // case (row) of the iteration: MOVE_CASE_*
extern int kmove;              // point moved, born (its older neighbour; -1 oldest) or removed
extern int NFIXS;              // proposed NFIX (births and deaths)
extern float timemax;          // oldest allowed time of the iteration (stimemax)
extern float tt;               // proposed temperature of the latest temperature move
extern float timestore;        // time of the point before the latest time move
extern float offstore;         // offset of the point before the latest offset move
extern float moffprior;        // prior density of the offset last moved

// ---- Scoring and decision ------------------------------------------------------------------
extern double nlik;            // log-likelihood of the proposal
extern double nlogpost;        // log prior of the proposal
extern float factor;           // prior term of a data-parameter move
extern float alpha;            // log acceptance ratio
extern float rv;               // log of the decision's uniform draw (+inf: reject)
extern float Jeffcon;          // ln(HeMaxIn / HeMinIn), the Jeffreys normaliser of a scale factor
extern int nmoves;             // counted proposals after the burn-in
extern int DICcount;           // post-burn-in iterations whose lik went into DICMEAN

// ---- Stores of the iteration start (a rejection returns to them) -----------------------------
extern float MHealpha_store[MAXHE][MAXSETS];  // He error scale per analysis
extern float MHe43alpha_store[MAXSETS];       // 4He/3He error scale
extern float MFTalpha_store[MAXSETS];         // fission-track error scale
extern float MVRalpha_store[MAXSETS];         // vitrinite error scale
extern int NTt_TopStore, NTt_BottomStore;     // profile paths of the upper / lower sample
extern float Tt_TopStore[2][TT_PATH_CAP];
extern float Tt_BottomStore[2][TT_PATH_CAP];
extern int output_ntime_store[MAXSETS];       // per-set paths of the forward model
extern float output_tto_store[3][MAXSETS][TRACK_STORED_POINTS];
extern float DetritalAFT_pdf_store[NGRID];    // detrital densities of the chain's state
extern float DetritalAHe_pdf_store[NGRID];
extern float DetritalZHe_pdf_store[NGRID];
extern float DetritalHypLenPDFSum_store[NGRID];

// ---- Predictions of the chain's current state (the _P arrays are the proposal's) -------------
extern double MeanFTAPred_C[MAXSETS];
extern double MeanMTLPred_C[MAXSETS];
extern double MeanKinPred_C[MAXSETS];
extern double MeanHeAPred_C[MAXHE][MAXSETS];
extern double MeanHeAObs_C[MAXHE][MAXSETS];
extern double MeanVR_C[MAXSETS];
extern double Mfdist1_C[MAXSETS][FT_LENGTH_BINS + 1];  // bins 1..200
extern double MeanFTOldestTrackStore[MAXSETS];

// ---- Zoned grains ---------------------------------------------------------------------------
extern int CountZones[MAXSETS][MAXZONES];  // post-burn-in iterations per zone count 0..13

// ---- Contract with the sampler's other files --------------------------------------------------
// Pre-loop: the rows of the move table from the offset rule (DeltaT is set to
// 0 first when both offset ranges of a profile are single values).
// One draw of the sampler's uniform (or normal) deviate on the run's seeds
// IX, IY, IZ; every random choice of the chain goes through these.
float DrawUniform(void);
float DrawNormal(void);

void BuildMoveTableRows(void);
// Pre-loop, after the resampling flags are known: the data-parameter column
// (with Njumps) and the running sums.
void CompleteMoveTable(void);
// Iteration step 2: resets the per-iteration values and keeps the chain's
// state as the stored state a rejection returns to.
void SaveChainState(void);
// Iteration step 6: chooses the move of iteration i and makes the proposal.
void ChooseAndProposeMove(int i);
// Iteration steps 7 and 8: scores the proposal, decides and keeps the books.
void ScoreAndDecide(int i);
// The per-set paths of the forward model into their stores (pre-loop).
void StoreForwardPaths(void);

// ---- Bounded proposal normaliser --------------------------------------------------------------
// Z(xc) / Z(xp), Z(x) the mass a kernel of width sigma centred at x puts in
// [lower, upper]: Gaussian (Gaussian != 0; Phi cut to exactly 1 above +3 and
// 0 below -3 standard deviations) or uniform of full width sigma.
double Get_Z(double xc, double xp, double upper, double lower, double sigma, int Gaussian);

// ---- Pieces of the move choice (exposed for the tests) -------------------------------------------
// 1 when the run models offsets between samples (several sets and DeltaT != 0).
int MoveTableHasOffsets(void);
// Case (row) of a history whose present-day point has index lastPoint:
// minimum, maximum or interior; ChooseMoveCase is that of the current history.
int MoveCaseOf(int lastPoint);
int ChooseMoveCase(void);
// Chance that an iteration in case `row` proposes a birth (MOVE_BIRTH) or a
// death (MOVE_DEATH), with the He-zoning redraw and the minimum case's
// death-into-birth; 0 where the case cannot carry the move out.
double DimensionMoveChance(int row, int move);
// First column of row `row` whose running sum is not below ru, as a move code 1..6.
int WalkMoveRow(int row, float ru);
// Steps 8 to 12 of iteration i: the draw(s), the case and the overrides; sets
// iru and jumpcase and returns iru.
int ChooseMove(int i);
// Step 13: runs the move iru in the case jumpcase.
void ProposeMove(int i);
// A point index floor(n * u) in single precision, kept below n (a draw of
// exactly 1 would otherwise pick one past the last).
int PickIndex(int n, float u);

// ---- The moves (exposed for the tests) -------------------------------------------------------------
void TemperatureMove(int i);
void TimeMove(int i);
void OffsetMove(int i);
void BirthMove(int i);
void DeathMove(int i);
// Redraws that ride on the temperature and time moves: one present-day
// temperature, the temperature side and the time side of the stratigraphic constraints.
void RedrawPresentTemperature(int i);
void RedrawConstraintTemperatures(void);
void RedrawConstraintTimes(void);

// ---- Pieces of the scoring and decision (exposed for the tests) ---------------------------------------
// Log prior of the proposed history (nlogpost).
double ProposalLogPrior(void);
// Prior term of the data-parameter move idatamove (factor).
float DataMoveFactor(void);
// Log acceptance ratio of move iru, with the near-equal rule of births and
// deaths (counts NBIRTH / NDEATH); the proposal's nlik against lik.
float AcceptanceLogRatio(void);
// The decision's draw and comparison: 1 accept, 0 reject.
int DecideAcceptance(void);
// The proposal becomes the chain's state / the stored state is put back.
void AcceptProposal(int i);
void RejectProposal(int i);
// The starting model's predictions, which its scoring filled, become the
// chain's, so that a record before any acceptance shows them.
void TakeStartingPredictions(void);
