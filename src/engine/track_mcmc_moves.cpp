// The sampler's move table, the choice of a move and the history moves:
// temperature, time and offset of one point (with the present-day
// temperature and stratigraphic-constraint redraws), and the birth and
// death of a point. Every proposal stays inside the prior by drawing again;
// a move that runs out of draws marks the proposal with LIKATTEMPT_FAILED so
// that the decision rejects it without running the forward model.
#include "track_mcmc_moves.h"

#include <cmath>
#include <cstdlib>

#include "deposition_order.h"
#include "he_zoning.h"
#include "numerics.h"
#include "random.h"

// ---- Globals --------------------------------------------------------------------------
float jumptype[MOVE_CASES][MOVE_COLUMNS];
float cumjumptype[MOVE_CASES][MOVE_COLUMNS];

double likattempt = 0.0;
int iattempt = 0;
double ZNorm = 1.0;
float JR = 1.0f;
double ZonedJacobian = 1.0;
int ibool = 1;
int iru = 0;
int jumpcase = MOVE_CASE_INTERIOR;
int kmove = 0;
int NFIXS = 0;
float timemax = 0.0f;
float tt = 0.0f;
float timestore = 0.0f;
float offstore = 0.0f;
float moffprior = 1.0f;

float MHealpha_store[MAXHE][MAXSETS];
float MHe43alpha_store[MAXSETS];
float MFTalpha_store[MAXSETS];
float MVRalpha_store[MAXSETS];
int NTt_TopStore = 0, NTt_BottomStore = 0;
float Tt_TopStore[2][TT_PATH_CAP];
float Tt_BottomStore[2][TT_PATH_CAP];
int output_ntime_store[MAXSETS];
float output_tto_store[3][MAXSETS][TRACK_STORED_POINTS];
float DetritalAFT_pdf_store[NGRID];
float DetritalAHe_pdf_store[NGRID];
float DetritalZHe_pdf_store[NGRID];
float DetritalHypLenPDFSum_store[NGRID];
int CountZones[MAXSETS][MAXZONES];

// ---- Small helpers ----------------------------------------------------------------------
float DrawUniform()
{
    float u;
    UNIF(&u, &IX, &IY, &IZ);
    return u;
}

float DrawNormal()
{
    float z;
    NORMAL(1, &IX, &IY, &IZ, &z);
    return z;
}

namespace {

// A move that ran out of draws: the proposal is rejected unscored and, after
// the burn-in, counted under its kind.
void FailMove(int kind, int i)
{
    likattempt = LIKATTEMPT_FAILED;
    if (i > BURN && kind >= 0 && kind < MCMC_NSKIP) NForwardSkip[kind] += 1;
}

// Rate (deg C/Ma) between two points, formed in double and kept in single
// precision as the prior's rate limit is tested.
float Rate(double temperatureA, double timeA, double temperatureB, double timeB)
{
    return (float)((temperatureB - temperatureA) / (timeB - timeA));
}

// A rate breaks the limit only when it is larger: a rate that is not a
// number (two equal points) passes.
bool RateTooHigh(float rate)
{
    return std::fabs(rate) > MaxdTdt;
}

// The offset path (temperature of the lower sample) is tested unless the run
// has one data set and no temperature offset.
bool OffsetPathTested()
{
    return !(SINGLE != 0 && DeltaT == 0.0f);
}

// The younger neighbour's rate of the path exists for points below this index.
int YoungerRateLimit()
{
    return N + FixPresTemp - 1;
}

// Sets whose elevations differ by at most a millimetre share their redrawn values.
bool SameDepth(int a, int b)
{
    return std::fabs(Depth[a] - Depth[b]) <= 0.001f;
}

// Data sets of the run, within the capacity of the per-set arrays.
int RunSets()
{
    if (ndata_sets < 0) return 0;
    return ndata_sets < MAXSETS ? ndata_sets : MAXSETS;
}

int ClampSetIndex(int s)
{
    if (s < 0) return 0;
    if (s > RunSets()) return RunSets();
    return s;
}

// Moves points from..N one place up (the point at `from` is duplicated at from + 1).
void ShiftPointsUp(int from)
{
    for (int k = N; k >= from; k--) {
        timee[k + 1] = timee[k];
        temp[k + 1] = temp[k];
        offset[k + 1] = offset[k];
        ttfixed[k + 1] = ttfixed[k];
    }
}

// Removes point k: the points after it move one place down.
void RemovePoint(int k)
{
    for (int j = k; j < N; j++) {
        timee[j] = timee[j + 1];
        temp[j] = temp[j + 1];
        offset[j] = offset[j + 1];
        ttfixed[j] = ttfixed[j + 1];
    }
}

// ---- Rules of the temperature and time moves ---------------------------------------------

// Rate rule of the temperature move: point k at the proposed temperature T.
bool TemperatureRatesPass(int k, float T)
{
    bool younger = k < YoungerRateLimit();
    bool tested = OffsetPathTested();
    if (younger && RateTooHigh(Rate(T, timee[k], temp[k + 1], timee[k + 1]))) return false;
    if (k > 0 && RateTooHigh(Rate(T, timee[k], temp[k - 1], timee[k - 1]))) return false;
    if (!tested) return true;
    double lower = (double)T + offset[k];
    if (younger && RateTooHigh(Rate(lower, timee[k], temp[k + 1] + offset[k + 1], timee[k + 1])))
        return false;
    if (k > 0 && RateTooHigh(Rate(lower, timee[k], temp[k - 1] + offset[k - 1], timee[k - 1])))
        return false;
    return true;
}

// No-reheating rule of the temperature move. youngerOffsetTested says
// whether the younger neighbour's offset path is compared.
bool TemperatureReheats(int k, float T, bool youngerOffsetTested)
{
    if (NoReheat == 0) return false;
    if (k < N && temp[k + 1] > T) return true;
    if (k > 0 && T > temp[k - 1]) return true;
    if (!OffsetPathTested()) return false;
    double lower = (double)T + offset[k];
    if (youngerOffsetTested && temp[k + 1] + offset[k + 1] > lower) return true;
    if (k > 0 && lower > temp[k - 1] + offset[k - 1]) return true;
    return false;
}

// Rate rule of the time move: point k at the proposed time t, its own and its
// neighbours' temperatures as they are.
bool TimeRatesPass(int k, double t)
{
    if (RateTooHigh(Rate(temp[k], t, temp[k + 1], timee[k + 1]))) return false;
    if (k > 0 && RateTooHigh(Rate(temp[k], t, temp[k - 1], timee[k - 1]))) return false;
    if (!OffsetPathTested()) return true;
    double lower = temp[k] + offset[k];
    if (k < YoungerRateLimit() &&
        RateTooHigh(Rate(lower, t, temp[k + 1] + offset[k + 1], timee[k + 1])))
        return false;
    if (k > 0 && RateTooHigh(Rate(lower, t, temp[k - 1] + offset[k - 1], timee[k - 1])))
        return false;
    return true;
}

// ---- Proposal ratios of bounded draws --------------------------------------------------------
// A move draws again until its value passes the rules, and the rules of every
// move bound the value to one interval, its window. The value found has the
// density of one draw times a weight that depends on the chance that one draw
// lands in the window; the reverse move draws in the window of the proposed
// state, so the acceptance needs the ratio of the two weights.

struct Window {
    double lo;
    double hi;
};

void Narrow(Window& w, double lo, double hi)
{
    if (lo > w.lo) w.lo = lo;
    if (hi < w.hi) w.hi = hi;
}

double Width(const Window& w)
{
    return w.hi > w.lo ? w.hi - w.lo : 0.0;
}

// Values whose rate to a neighbour's value `centre`, `gap` Ma away, keeps the limit.
void NarrowToRate(Window& w, double centre, double gap)
{
    double reach = MaxdTdt * std::fabs(gap);
    Narrow(w, centre - reach, centre + reach);
}

// The neighbours (-1: none) that the rules compare a path point with: by
// rate, and by order when reheating is forbidden.
struct PathRules {
    int rateOlder = -1;
    int rateYounger = -1;
    int orderOlder = -1;
    int orderYounger = -1;
};

// Narrows w to the values v whose path value v + shift, at time t, keeps the
// rules with its neighbours. The offset path is the temperature of the lower
// sample of a profile (temperature + offset).
void NarrowToPath(Window& w, double t, double shift, bool offsetPath, const PathRules& rules)
{
    // Value of the path at point n, seen from the moved value.
    auto seen = [offsetPath, shift](int n) { return (offsetPath ? temp[n] + offset[n] : temp[n]) - shift; };
    if (rules.rateOlder >= 0) NarrowToRate(w, seen(rules.rateOlder), timee[rules.rateOlder] - t);
    if (rules.rateYounger >= 0) NarrowToRate(w, seen(rules.rateYounger), t - timee[rules.rateYounger]);
    if (NoReheat == 0) return;
    if (rules.orderOlder >= 0) Narrow(w, -HUGE_VAL, seen(rules.orderOlder));
    if (rules.orderYounger >= 0) Narrow(w, seen(rules.orderYounger), HUGE_VAL);
}

// Window of the free temperature move of point k within [lower, upper].
Window FreeTemperatureWindow(int k, double lower, double upper)
{
    Window w{lower, upper};
    PathRules rules;
    if (k < YoungerRateLimit()) rules.rateYounger = k + 1;
    if (k < N) rules.orderYounger = k + 1;
    if (k > 0) rules.rateOlder = rules.orderOlder = k - 1;
    NarrowToPath(w, timee[k], 0.0, false, rules);
    if (OffsetPathTested()) NarrowToPath(w, timee[k], offset[k], true, rules);
    return w;
}

// Time a point must keep from a neighbour whose temperature differs by dT.
double TimeForRate(double dT)
{
    dT = std::fabs(dT);
    if (dT == 0.0) return 0.0;
    return MaxdTdt > 0.0 ? dT / MaxdTdt : HUGE_VAL;
}

// Window of the free time move of point k within [lower, upper]: the rate
// limit keeps it away from its neighbours by their temperature differences.
Window FreeTimeWindow(int k, double lower, double upper)
{
    Window w{lower, upper};
    Narrow(w, timee[k + 1] + TimeForRate(temp[k] - temp[k + 1]), HUGE_VAL);
    if (k > 0) Narrow(w, -HUGE_VAL, timee[k - 1] - TimeForRate(temp[k - 1] - temp[k]));
    if (!OffsetPathTested()) return w;
    double path = temp[k] + offset[k];
    if (k < YoungerRateLimit())
        Narrow(w, timee[k + 1] + TimeForRate(path - (temp[k + 1] + offset[k + 1])), HUGE_VAL);
    if (k > 0) Narrow(w, -HUGE_VAL, timee[k - 1] - TimeForRate(temp[k - 1] + offset[k - 1] - path));
    return w;
}

// Window of the offset move of point k within [offmin1, offmax1].
Window OffsetWindow(int k)
{
    Window w{offmin1, offmax1};
    PathRules rules;
    bool younger = k < YoungerRateLimit() && k < std::abs(NFIX) + FixPresTemp - 1;
    if (younger) rules.rateYounger = rules.orderYounger = k + 1;
    if (k > 0) rules.rateOlder = rules.orderOlder = k - 1;
    NarrowToPath(w, timee[k], temp[k], true, rules);
    return w;
}

// Window of the temperature of a new point at time t between the points
// `older` (-1 when the new point is the oldest) and `younger`.
Window BirthTemperatureWindow(int older, int younger, double t)
{
    Window w{ptempmin, ptempmax};
    PathRules rules;
    rules.rateOlder = rules.orderOlder = older;
    rules.rateYounger = rules.orderYounger = younger;
    NarrowToPath(w, t, 0.0, false, rules);
    return w;
}

// Mass of a normal kernel of width sigma centred at x inside w, from the
// tails so that it keeps its precision far from the centre.
double NormalMass(double x, const Window& w, double sigma)
{
    if (!(w.hi > w.lo) || !(sigma > 0.0)) return 0.0;
    double a = (w.lo - x) / sigma * M_SQRT1_2;
    double b = (w.hi - x) / sigma * M_SQRT1_2;
    if (a >= 0.0) return 0.5 * (std::erfc(a) - std::erfc(b));
    if (b <= 0.0) return 0.5 * (std::erfc(-b) - std::erfc(-a));
    return 1.0 - 0.5 * (std::erfc(-a) + std::erfc(b));
}

// Weight of the density of a value drawn again until it passes, when one
// draw passes with chance `pass` and the move fails at its `limit`-th draw:
// the value is found at draw j + 1 (j < limit - 1) with chance (1 - pass)^j.
// With a limit of 2 only the first draw counts and the weight is 1.
double RetriedDrawWeight(double pass, int limit)
{
    const int draws = limit - 1;
    if (draws <= 1 || pass >= 1.0) return 1.0;
    if (pass <= 0.0) return draws;
    return -std::expm1(draws * std::log1p(-pass)) / pass;
}

// q(current | proposed) / q(proposed | current) of a normal step of width
// sigma drawn again, within the move's limit, until it lies in w.
double BoundedStepRatio(double current, double proposed, const Window& w, double sigma, int limit)
{
    double forth = RetriedDrawWeight(NormalMass(current, w, sigma), limit);
    double back = RetriedDrawWeight(NormalMass(proposed, w, sigma), limit);
    return back / forth;
}

// Weight of a new temperature drawn uniformly over the prior's range again
// until it lies in w: the birth's proposal density over the prior's.
double BirthDrawWeight(const Window& w)
{
    double range = (double)ptempmax - ptempmin;
    double pass = range > 0.0 ? Width(w) / range : 1.0;
    return RetriedDrawWeight(pass, iattemptMaxBirth);
}

// ---- Temperature move pieces -------------------------------------------------------------------

void MoveFixedTemperature(int i, int k)
{
    int f = ttfixed[k];
    bool youngerOffset = (jumpcase == MOVE_CASE_MAXIMUM) ? k < N : k < YoungerRateLimit();
    float T;
    bool ok;
    do {
        float u = DrawUniform();
        T = rtemp_fixed[f] + 2.0f * (u - 0.5f) * rtemp_err_fixed[f];
        iattempt++;
        ok = TemperatureRatesPass(k, T) && !TemperatureReheats(k, T, youngerOffset);
    } while (!ok && iattempt < iattemptMaxBirth);
    if (iattempt >= iattemptMaxBirth) FailMove(MOVE_TEMPERATURE, i);
    tt = T;
    temp[k] = T;
    ibool = 0;
}

void MoveFreeTemperature(int i, int k)
{
    double lower = ptempmin, upper = ptempmax;
    float sigma = sigtemp;
    if (k == N) {
        lower = ptempminpresent;
        upper = ptempmaxpresent;
        sigma = (float)sigtemp_present;
    }
    float T;
    bool ok;
    do {
        float step = DrawNormal() * sigma;
        T = (float)(temp[k] + step);
        iattempt++;
        ok = T >= lower && T <= upper && TemperatureRatesPass(k, T) &&
             !TemperatureReheats(k, T, k < N);
    } while (!ok && iattempt < iattemptMax);
    if (iattempt >= iattemptMax)
        FailMove(MOVE_TEMPERATURE, i);
    else
        ZNorm = BoundedStepRatio(temp[k], T, FreeTemperatureWindow(k, lower, upper), sigma, iattemptMax);
    tt = T;
    temp[k] = T;
}

// ---- Time move pieces ------------------------------------------------------------------------

void MoveFixedTime(int i, int k)
{
    int f = ttfixed[k];
    ibool = 0;
    float upper = (k > 0) ? (float)timee[k - 1] : timemax;
    float t;
    bool ok;
    do {
        float u = DrawUniform();
        t = rtime_fixed[f] + 2.0f * (u - 0.5f) * rtime_err_fixed[f];
        iattempt++;
        ok = t <= upper && t >= timee[k + 1] && TimeRatesPass(k, t);
    } while (!ok && iattempt < iattemptMaxBirth);
    if (iattempt >= iattemptMaxBirth) FailMove(MOVE_TIME, i);
    timee[k] = t;
}

// Limits of a free time move: its neighbours, within the prior's time range
// (the range births draw from).
double FreeTimeUpper(int k)
{
    float upper = (k > 0) ? (float)timee[k - 1] : ptimemax;
    return upper > ptimemax ? ptimemax : upper;
}

double FreeTimeLower(int k)
{
    double lower = timee[k + 1];
    return lower < ptimemin ? ptimemin : lower;
}

// A normal step around timestore, drawn again until it lies between the
// limits and keeps the rate limit. A loop that runs out of draws fails the
// move; it is not started again from where it ended, which would make the
// step one that the reverse move could not match.
void MoveFreeTime(int i, int k)
{
    double upper = FreeTimeUpper(k), lower = FreeTimeLower(k);
    bool ok;
    do {
        float step = DrawNormal() * betatime;
        timee[k] = (float)(timestore + step);
        iattempt++;
        ok = timee[k] <= upper && timee[k] >= lower && TimeRatesPass(k, timee[k]);
    } while (!ok && iattempt < iattemptMax);
    if (iattempt >= iattemptMax)
        FailMove(MOVE_TIME, i);
    else
        ZNorm = BoundedStepRatio(timestore, timee[k], FreeTimeWindow(k, lower, upper), betatime, iattemptMax);
}

// ---- Offset move pieces -----------------------------------------------------------------------

// Signed rates of the offset path at point k with its own offset as it stands.
void OffsetPathRates(int k, float* r1, float* r2)
{
    *r1 = 0.0f;
    *r2 = 0.0f;
    double lower = temp[k] + offset[k];
    if (k < YoungerRateLimit() && k < std::abs(NFIX) + FixPresTemp - 1)
        *r1 = Rate(lower, timee[k], temp[k + 1] + offset[k + 1], timee[k + 1]);
    if (k > 0) *r2 = Rate(lower, timee[k], temp[k - 1] + offset[k - 1], timee[k - 1]);
}

// ---- Constraint redraws ------------------------------------------------------------------------

// Sets of one constraint redraw: one drawn at random, or all of them.
void ChooseConstraintSets()
{
    if (idatasingle == 1) {
        int s = PickIndex(RunSets(), DrawUniform());
        idataset1 = s;
        idataset2 = s + 1;
    }
    idataset1 = ClampSetIndex(idataset1);
    idataset2 = ClampSetIndex(idataset2);
}

// Whether the deposition values are redrawn: always, except in the
// constraint-only mode outside the minimum case.
bool DepositionRedrawn()
{
    return predepflag == 0 || jumpcase == MOVE_CASE_MINIMUM;
}

// Sets at one depth share their deposition when both have a box; a set
// without one has no deposition to share.
bool SharesDeposition(int j, int s)
{
    return j != s && SameDepth(j, s) && HasDepositionBox(j) && HasDepositionBox(s);
}

void ShareDepositionTemperature(int s)
{
    for (int j = 0; j < RunSets(); j++) {
        if (!SharesDeposition(j, s)) continue;
        temp_fixed[j][0] = temp_fixed[s][0];
        temp_fixed_store[j][0] = temp_fixed_store[s][0];
    }
}

void ShareDepositionAge(int s)
{
    for (int j = 0; j < RunSets(); j++) {
        if (!SharesDeposition(j, s)) continue;
        time_fixed[j][0] = time_fixed[s][0];
        time_fixed_store[j][0] = time_fixed_store[s][0];
    }
}

void RedrawDepositionTemperature(int s)
{
    float current = temp_fixed[s][0];
    float err = temp_err_fixed[s][0];
    float lo = temp_cen_fixed[s][0] - std::fabs(err);
    float hi = temp_cen_fixed[s][0] + std::fabs(err);
    float T;
    int draws = 0;
    do {
        float u = DrawUniform();
        T = current + 0.25f * (u - 0.5f) * err;
        if (T < 0.0f) T = current + 0.25f * u * err;  // a step upwards instead
        draws++;
    } while ((T < lo || T > hi) && draws < REDRAW_LIMIT);
    if (draws >= REDRAW_LIMIT) return;
    temp_fixed[s][0] = T;
    ShareDepositionTemperature(s);
}

void RedrawPredepTemperature(int s)
{
    pre_depn_store[s][1] = pre_depn[s][1];
    float sigmaP = 0.25f * (tempmax1 - tempmin1);
    for (int draws = 0; draws < REDRAW_LIMIT; draws++) {
        float T;
        if (tempflag) {
            float u = DrawUniform();
            T = pre_depn[s][1] + 0.25f * (u - 0.5f) * (tempmin1 - tempmax1);
        } else {
            T = pre_depn[s][1] + DrawNormal() * sigmaP;
        }
        if (T >= tempmin1 && T <= tempmax1) {
            pre_depn[s][1] = T;
            break;
        }
    }
    Ipre_dep[1][s] += 1;
    Ipre_dep[2][s] = 1;
}

// Within the set's box, bounded by the times of the boxed sets above and
// below it (a set without a box has no deposition time to move).
void RedrawDepositionAge(int s)
{
    if (!HasDepositionBox(s)) return;
    const int above = BoxedSetAbove(s), below = BoxedSetBelow(s);
    float tl = time_cen_fixed[s][0] - time_err_fixed[s][0];
    if (above >= 0 && time_fixed[above][0] > tl) tl = time_fixed[above][0];
    float tu = time_cen_fixed[s][0] + time_err_fixed[s][0];
    if (below >= 0 && time_fixed[below][0] < tu) tu = time_fixed[below][0];
    float current = time_fixed[s][0];
    float t;
    int draws = 0;
    do {
        float u = DrawUniform();
        t = current + 0.1f * (u - 0.5f) * (tu - tl);
        draws++;
    } while ((t < tl || t > tu) && draws < REDRAW_LIMIT);
    if (draws >= REDRAW_LIMIT) return;
    time_fixed[s][0] = t;
    ShareDepositionAge(s);
}

void RedrawPredepTime(int s)
{
    float youngest = time_cen_fixed[s][0] + time_err_fixed[s][0];
    float sigmaQ = 0.25f * (PreDepUpperlimit - youngest);
    for (int draws = 0; draws < PREDEP_TIME_MAX_DRAWS; draws++) {
        float t = pre_depn[s][0] + DrawNormal() * sigmaQ;
        if (t >= youngest && t <= PreDepUpperlimit) {
            pre_depn[s][0] = t;
            break;
        }
    }
    Ipre_dep[0][s] += 1;
    Ipre_dep[2][s] = 1;
}

bool PredepSampled(int s)
{
    return OnlyVR[s] == 0 && IGNORE_PREDEP[s] == 0;
}

// ---- Birth pieces --------------------------------------------------------------------------------

// Offsets of a new point are drawn when the run models offsets between
// samples: several sets and an elevation difference above the case's threshold.
bool BirthModelsOffsets()
{
    double threshold = (jumpcase == MOVE_CASE_MINIMUM) ? 1.0e-4 : 1.0e-5;
    return SINGLE == 0 && std::fabs(ElevationDiffModel) > threshold;
}

float DrawPriorTemperature()
{
    float u = DrawUniform();
    return ptempmin + u * (ptempmax - ptempmin);
}

float DrawBirthOffset()
{
    float u = DrawUniform();
    return offmin1 + u * (offmax1 - offmin1);
}

void BirthOfOldestPoint(int i, float tn)
{
    ShiftPointsUp(0);
    timee[0] = tn;
    float T;
    iattempt = 0;
    for (;;) {
        iattempt++;
        T = DrawPriorTemperature();
        float r = std::fabs(Rate(temp[1], timee[1], T, timee[0]));
        bool reheat = NoReheat != 0 && temp[1] > T;
        if ((r <= MaxdTdt && !reheat) || iattempt >= iattemptMaxBirth) break;
    }
    if (iattempt >= iattemptMaxBirth) FailMove(MOVE_BIRTH, i);
    temp[0] = T;
    ttfixed[0] = -1;
    ZNorm = 1.0 / BirthDrawWeight(BirthTemperatureWindow(-1, 1, tn));
    if (!BirthModelsOffsets()) return;
    if (NFIX == -1) {
        offset[0] = offset[1];
        return;
    }
    iattempt = 0;
    for (;;) {
        iattempt++;
        offset[0] = DrawBirthOffset();
        float r = Rate(temp[1] + offset[1], timee[1], temp[0] + offset[0], timee[0]);
        bool reheat = NoReheat != 0 && r < 0.0f;
        if ((std::fabs(r) <= MaxdTdt && !reheat) || iattempt >= iattemptMaxBirth) break;
    }
    if (iattempt >= iattemptMaxBirth) FailMove(MOVE_BIRTH, i);
}

void BirthBetweenPoints(int i, int k, float tn)
{
    ShiftPointsUp(k);
    timee[k + 1] = tn;
    float T;
    iattempt = 0;
    for (;;) {
        T = DrawPriorTemperature();
        iattempt++;
        float r1 = std::fabs(Rate(T, tn, temp[k], timee[k]));
        float r2 = std::fabs(Rate(temp[k + 2], timee[k + 2], T, tn));
        bool reheat = NoReheat != 0 && (temp[k + 2] > T || T > temp[k]);
        bool ok = T >= ptempmin && T <= ptempmax && r1 <= MaxdTdt && r2 <= MaxdTdt && !reheat;
        if (ok || iattempt >= iattemptMaxBirth) break;
    }
    if (iattempt >= iattemptMaxBirth) FailMove(MOVE_BIRTH, i);
    temp[k + 1] = T;
    ttfixed[k + 1] = -1;
    ZNorm = 1.0 / BirthDrawWeight(BirthTemperatureWindow(k, k + 2, tn));
    if (!BirthModelsOffsets()) return;
    iattempt = 0;
    if (NFIX == -1) {
        offset[k + 1] = offset[k];
        return;
    }
    for (;;) {
        offset[k + 1] = DrawBirthOffset();
        double born = temp[k + 1] + offset[k + 1];
        float r1 = Rate(temp[k] + offset[k], timee[k], born, timee[k + 1]);
        float r2 = Rate(born, timee[k + 1], temp[k + 2] + offset[k + 2], timee[k + 2]);
        bool reheat = NoReheat != 0 && (r1 < 0.0f || r2 < 0.0f);
        iattempt++;
        if (iattempt >= iattemptMaxBirth) break;
        if (offset[k + 1] >= offmin && offset[k + 1] <= offmax && std::fabs(r1) <= MaxdTdt &&
            std::fabs(r2) <= MaxdTdt && !reheat)
            break;
    }
    if (iattempt >= iattemptMaxBirth) FailMove(MOVE_BIRTH, i);
    NFIXS = NFIX + 1;
}

// Chance of the reverse move from the proposed history (N already changed)
// over the chance of `move` from the current one. A move whose reverse the
// proposed history cannot make (a history started below its minimum) or
// that could not be drawn keeps the ratio 1.
float ReverseMoveRatio(int move)
{
    int reverse = (move == MOVE_BIRTH) ? MOVE_DEATH : MOVE_BIRTH;
    double back = DimensionMoveChance(MoveCaseOf(N), reverse);
    double forth = DimensionMoveChance(jumpcase, move);
    if (!(back > 0.0) || !(forth > 0.0)) return 1.0f;
    return (float)(back / forth);
}

// Room for one more point: the history holds at most 50 points and the
// arrays (and the stored copy) must take the new one.
bool RoomForBirth()
{
    return N + 1 <= MOVE_MAX_LAST_POINT && N + 1 < prior_capacity && N + 1 < stored_capacity;
}

bool HasFreePointBeforePresent()
{
    for (int k = 0; k < N; k++)
        if (ttfixed[k] < 0) return true;
    return false;
}

}  // namespace

// ---- Bounded proposal normaliser ------------------------------------------------------------

namespace {

double KernelMass(double x, double upper, double lower, double sigma, int Gaussian)
{
    if (Gaussian != 0) {
        double beta = (upper - x) / sigma;
        double alphaZ = (lower - x) / sigma;
        double upperTerm = (beta < 3.0) ? normcdfK(beta) : 1.0;
        double lowerTerm = (alphaZ > -3.0) ? normcdfK(alphaZ) : 0.0;
        return upperTerm - lowerTerm;
    }
    double half = sigma / 2.0;
    double above = upper - x;
    double below = x - lower;
    if (above > half) above = half;
    if (below > half) below = half;
    return above + below;
}

}  // namespace

double Get_Z(double xc, double xp, double upper, double lower, double sigma, int Gaussian)
{
    return KernelMass(xc, upper, lower, sigma, Gaussian) /
           KernelMass(xp, upper, lower, sigma, Gaussian);
}

// ---- Move table ------------------------------------------------------------------------------

int MoveTableHasOffsets(void)
{
    return SINGLE == 0 && DeltaT != 0.0f;
}

void BuildMoveTableRows(void)
{
    // A profile whose two offset ranges are single values has nothing to sample.
    if (SINGLE == 0 && poffmax == poffmin && offmax == offmin) DeltaT = 0.0f;
    static const float withoutOffsets[MOVE_CASES][MOVE_COLUMNS] = {
        {0.25f, 0.25f, 0.0f, 0.25f, 0.25f, 0.0f},
        {0.25f, 0.25f, 0.0f, 0.0f, 0.5f, 0.0f},
        {0.3f, 0.3f, 0.0f, 0.4f, 0.0f, 0.0f},
    };
    static const float withOffsets[MOVE_CASES][MOVE_COLUMNS] = {
        {0.2f, 0.2f, 0.2f, 0.2f, 0.2f, 0.0f},
        {0.2f, 0.2f, 0.2f, 0.0f, 0.4f, 0.0f},
        {0.25f, 0.25f, 0.2f, 0.3f, 0.0f, 0.0f},
    };
    const float(*rows)[MOVE_COLUMNS] = MoveTableHasOffsets() ? withOffsets : withoutOffsets;
    for (int r = 0; r < MOVE_CASES; r++)
        for (int k = 0; k < MOVE_COLUMNS; k++) {
            jumptype[r][k] = rows[r][k];
            cumjumptype[r][k] = 0.0f;
        }
    Njumps = 5;
}

void CompleteMoveTable(void)
{
    bool resampled = SampleHe || SampleFT || SampleVR || SampleHe43 || SampleLLo || SampleHeZoning;
    for (int r = 0; r < MOVE_CASES; r++) {
        if (resampled) {
            for (int k = 0; k < MOVE_COLUMNS - 1; k++)
                jumptype[r][k] = (float)((double)jumptype[r][k] * 0.8);
            jumptype[r][MOVE_COLUMNS - 1] = 0.2f;
        } else {
            jumptype[r][MOVE_COLUMNS - 1] = 0.0f;
        }
        cumjumptype[r][0] = jumptype[r][0];
        for (int k = 1; k < MOVE_COLUMNS; k++)
            cumjumptype[r][k] = cumjumptype[r][k - 1] + jumptype[r][k];
    }
    Njumps = resampled ? 6 : 5;
}

// ---- Choice of a move ---------------------------------------------------------------------------

int PickIndex(int n, float u)
{
    if (n <= 0) return 0;
    int k = (int)std::floor((float)n * u);
    if (k >= n) k = n - 1;
    if (k < 0) k = 0;
    return k;
}

int MoveCaseOf(int n)
{
    if (n == NTIME_MIN || n == 1 || n - rnfixed == NTIME_MIN - 1 || n == rnfixed) return MOVE_CASE_MINIMUM;
    if (n >= MOVE_MAX_LAST_POINT || n - rnfixed >= MOVE_MAX_LAST_POINT) return MOVE_CASE_MAXIMUM;
    return MOVE_CASE_INTERIOR;
}

int ChooseMoveCase(void)
{
    return MoveCaseOf(N);
}

namespace {

// Chance that the He-zoning redraw turns a drawn move 6 into `move`: half of
// the redraws keep move 6 when other He values are resampled; without an
// offset move a redraw gives move 1 or a death, with one any history move
// (moves 1 to 3 only when half are kept).
double ZoningRedrawChance(int move)
{
    if (SampleHeZoning == 0 || FixTt == 1) return 0.0;
    bool halfKept = SampleHe || SampleHe43;
    if (!MoveTableHasOffsets()) return move == MOVE_DEATH ? (halfKept ? 0.25 : 0.5) : 0.0;
    return halfKept ? 0.0 : 0.2;
}

}  // namespace

double DimensionMoveChance(int row, int move)
{
    if (row < 0 || row >= MOVE_CASES || FixTt == 1 || predepflag != 0 || GEN_SYNTHETIC == 1) return 0.0;
    const float* p = jumptype[row];
    double birth = p[MOVE_BIRTH - 1] + p[MOVE_DATA - 1] * ZoningRedrawChance(MOVE_BIRTH);
    double death = p[MOVE_DEATH - 1] + p[MOVE_DATA - 1] * ZoningRedrawChance(MOVE_DEATH);
    if (row == MOVE_CASE_MINIMUM) {
        birth += death;
        death = 0.0;
    }
    if (row == MOVE_CASE_MAXIMUM) birth = 0.0;
    return move == MOVE_BIRTH ? birth : (move == MOVE_DEATH ? death : 0.0);
}

int WalkMoveRow(int row, float ru)
{
    if (row < 0 || row >= MOVE_CASES) row = MOVE_CASE_INTERIOR;
    int k = 0;
    while (k < MOVE_COLUMNS - 1 && ru > cumjumptype[row][k])
        k++;
    // A draw above the row's last sum (a draw of exactly 1 against a sum just
    // below 1) stops at the last column that can be chosen.
    while (k > 0 && jumptype[row][k] == 0.0f)
        k--;
    return k + 1;
}

namespace {

// The He-zoning redraw: a move 6 may give way to a history move, so that the
// zonation is also sampled along with the history.
int HeZoningRedraw(int move)
{
    float ru = DrawUniform();
    if (SampleHe || SampleHe43) ru -= 0.5f;
    if (ru <= 0.0f) return move;
    int code = (int)std::floor(5.0f * ru);
    if (!MoveTableHasOffsets()) {
        ru = DrawUniform();
        code = (int)std::floor(2.0f * ru);
        if (ru > 0.5f) code += 2;
    }
    return code + 1;
}

int ConstraintOnlyMove()
{
    float ru = DrawUniform();
    if (ru <= 0.4f) return MOVE_TEMPERATURE;
    if (ru <= 0.8f) return MOVE_TIME;
    return MOVE_DATA;
}

}  // namespace

int ChooseMove(int i)
{
    (void)i;
    NFIXS = NFIX;
    timemax = stimemax;
    float ru = DrawUniform();
    JR = 1.0f;
    ZonedJacobian = 1.0;
    jumpcase = ChooseMoveCase();
    iru = WalkMoveRow(jumpcase, ru);
    if (FixTt == 1)
        iru = MOVE_DATA;
    else if (SampleHeZoning != 0 && iru == MOVE_DATA)
        iru = HeZoningRedraw(iru);
    if (predepflag != 0) iru = ConstraintOnlyMove();
    if (GEN_SYNTHETIC == 1) iru = MOVE_NONE;
    if (jumpcase == MOVE_CASE_MINIMUM && iru == MOVE_DEATH) iru = MOVE_BIRTH;
    return iru;
}

void ProposeMove(int i)
{
    switch (iru) {
    case MOVE_TEMPERATURE:
        TemperatureMove(i);
        break;
    case MOVE_TIME:
        TimeMove(i);
        break;
    case MOVE_OFFSET:
        OffsetMove(i);
        break;
    case MOVE_DEATH:
        if (jumpcase != MOVE_CASE_MINIMUM) DeathMove(i);
        break;
    case MOVE_BIRTH:
        if (jumpcase != MOVE_CASE_MAXIMUM) BirthMove(i);
        break;
    case MOVE_DATA:
        ProposeDataParameterMove(i);
        break;
    default:
        break;  // no move: the unchanged history is scored
    }
}

void ChooseAndProposeMove(int i)
{
    ibool = 1;
    ChooseMove(i);
    ProposeMove(i);
}

// ---- Temperature, time and offset moves ------------------------------------------------------------

void TemperatureMove(int i)
{
    kmove = PickIndex(N + FixPresTemp, DrawUniform());
    if (predepflag == 0) {
        likattempt = 0.0;
        iattempt = 0;
        if (ttfixed[kmove] >= 0 && ttfixed[kmove] < PRIOR_MAX_FIXED)
            MoveFixedTemperature(i, kmove);
        else
            MoveFreeTemperature(i, kmove);
        if (FixPresTemp == 0) RedrawPresentTemperature(i);
    }
    if (ConstrainStratAge != 0) RedrawConstraintTemperatures();
}

void TimeMove(int i)
{
    kmove = PickIndex(N, DrawUniform());
    if (predepflag == 0 && N > 0) {
        likattempt = 0.0;
        iattempt = 0;
        timestore = (float)timee[kmove];
        if (ttfixed[kmove] >= 0 && ttfixed[kmove] < PRIOR_MAX_FIXED)
            MoveFixedTime(i, kmove);
        else
            MoveFreeTime(i, kmove);
    }
    if (ConstrainStratAge != 0) RedrawConstraintTimes();
}

void OffsetMove(int i)
{
    int k = PickIndex(std::abs(NFIX) + FixPresTemp, DrawUniform());
    iattempt = 0;
    likattempt = 0.0;
    if (NFIX == -1 && k == 1) k = N - 1 + FixPresTemp;
    // The points that carry an offset of their own: the present-day offset
    // only when the present-day temperature is the history's.
    int last = N - 1 + FixPresTemp;
    if (k > last) k = last;
    if (k < 0) k = 0;
    kmove = k;
    offstore = offset[k];
    if (k == N) {
        offmin1 = poffmin;
        offmax1 = poffmax;
        moffprior = poffprior;
    } else {
        offmin1 = offmin;
        offmax1 = offmax;
        moffprior = offprior;
    }
    bool ok;
    do {
        offset[k] = offstore + DrawNormal() * sigoffset;
        float r1, r2;
        OffsetPathRates(k, &r1, &r2);
        bool reheat = NoReheat != 0 && (r1 < 0.0f || r2 < 0.0f);
        iattempt++;
        ok = offset[k] >= offmin1 && offset[k] <= offmax1 && !RateTooHigh(r1) && !RateTooHigh(r2) &&
             !reheat;
    } while (!ok && iattempt < iattemptMax);
    if (iattempt >= iattemptMax)
        FailMove(MOVE_OFFSET, i);
    else
        ZNorm = BoundedStepRatio(offstore, offset[k], OffsetWindow(k), sigoffset, iattemptMax);
    if (NFIX == -1 && k != N)
        for (int j = 0; j < N; j++)
            offset[j] = offset[k];
}

// ---- Present-day temperature and constraint redraws -----------------------------------------------

void RedrawPresentTemperature(int i)
{
    int sets = RunSets();
    if (sets < 1) return;
    iattempt = 0;
    int s = PickIndex(sets, DrawUniform());
    int last = sets - 1;
    double m = Present_temp_cen[s];
    double w = 2.0 * ((double)Present_temp_err[s] + 0.1);
    double lower, upper;
    if (sets == 1) {
        lower = m - w;
        upper = m + w;
    } else if (s == 0) {
        lower = m - w;
        upper = Present_temp[1];
    } else if (s == last) {
        lower = Present_temp[s - 1];
        upper = m + w;
    } else {
        lower = Present_temp[s - 1];
        upper = Present_temp[s + 1];
    }
    Present_temp_store[s] = Present_temp[s];
    do {
        float u = DrawUniform();
        Present_temp[s] = Present_temp_cen[s] + Present_temp_err[s] * (u - 0.5f);
        iattempt++;
    } while ((Present_temp[s] < lower || Present_temp[s] > upper) && iattempt < iattemptMaxBirth);
    if (iattempt >= iattemptMaxBirth) {
        FailMove(MOVE_TEMPERATURE, i);
    } else {
        for (int j = 0; j < sets; j++) {
            if (j == s || !SameDepth(j, s)) continue;
            Present_temp[j] = Present_temp[s];
            Present_temp_store[j] = Present_temp_store[s];
        }
    }
    if (SINGLE == 0) offset[N] = std::fabs(Present_temp[0] - Present_temp[last]);
}

void RedrawConstraintTemperatures(void)
{
    ChooseConstraintSets();
    for (int s = idataset1; s < idataset2; s++) {
        temp_fixed_store[s][0] = temp_fixed[s][0];
        if (DepositionRedrawn()) RedrawDepositionTemperature(s);
        if (PredepSampled(s)) RedrawPredepTemperature(s);
    }
}

void RedrawConstraintTimes(void)
{
    ChooseConstraintSets();
    for (int s = idataset1; s < idataset2; s++) {
        if (jumpcase == MOVE_CASE_MAXIMUM) (void)DrawUniform();  // a draw the maximum case makes and never uses
        time_fixed_store[s][0] = time_fixed[s][0];
        if (DepositionRedrawn()) RedrawDepositionAge(s);
        if (PredepSampled(s)) RedrawPredepTime(s);
    }
}

// ---- Birth and death -------------------------------------------------------------------------------

void BirthMove(int i)
{
    float u = DrawUniform();
    float tn = ptimemin + u * (ptimemax - ptimemin);
    if (!RoomForBirth()) {
        likattempt = LIKATTEMPT_FAILED;
        return;
    }
    if (timee[0] <= tn) {
        kmove = -1;
        BirthOfOldestPoint(i, tn);
    } else {
        int k = 0;
        while (k <= N && timee[k] > tn)
            k++;
        k--;
        if (k >= N) {
            // Younger than the present-day point: no place in the history.
            kmove = k;
            likattempt = LIKATTEMPT_FAILED;
            return;
        }
        kmove = k;
        BirthBetweenPoints(i, k, tn);
    }
    N += 1;
    JR = ReverseMoveRatio(MOVE_BIRTH);
}

void DeathMove(int i)
{
    (void)i;
    // Only a free point before the present can die; without one there is
    // nothing to remove and the draw below would never end.
    if (!HasFreePointBeforePresent()) {
        likattempt = LIKATTEMPT_FAILED;
        return;
    }
    do {
        kmove = PickIndex(N, DrawUniform());
    } while (ttfixed[kmove] >= 0);
    double removedTime = timee[kmove];
    RemovePoint(kmove);
    N -= 1;
    if (NFIX > 0) NFIXS = NFIX - 1;
    JR = ReverseMoveRatio(MOVE_DEATH);
    // The birth that would bring the point back draws its temperature in the
    // window its neighbours leave it.
    ZNorm = BirthDrawWeight(BirthTemperatureWindow(kmove - 1, kmove, removedTime));
}
