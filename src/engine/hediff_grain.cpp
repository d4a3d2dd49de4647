// The (U-Th-Sm)/He grain model: parents, conditioning of the history, the
// radial grid, the sub-steps through the history, the choice between the
// spherical series and the finite-volume solution, the running and closure
// ages, and the "RunningHeAges.txt" log of output runs.
#include "he_parents.h"
#include "he_variation.h"
#include "hediff.h"
#include "hediff_models.h"
#include "hediff_stepheat.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "forward_resolution.h"
#include "units.h"
#include "checked_file.h"

// ---- Grid and outputs of the grain model ----
int Nn = 50;
double dr = 0.0;
double rA[HE_GRID_CAP];
double HeInitial[HE_GRID_CAP];
double HeA[HE_GRID_CAP];
double HeBC[HE_GRID_CAP];
float splace[HE_GRID_CAP];
double U238FD[HE_GRID_CAP], U235FD[HE_GRID_CAP], T232FD[HE_GRID_CAP], Sm147FD[HE_GRID_CAP];
double* Dmean_FD = nullptr;
double pd = 2.0;
int ipd = 2;
double HeA_av = 0.0;
float HeA_age = 0.0f;
double HeProfile_age[MAXHE][HE_GRID_CAP];
double lK40 = 1.7565e-17;

// Shared with the driver, the display and the sampler; defined here until
// their own modules provide them.
float Rhe[MAXHE][HE_GRID_CAP - 2];
float Hehe[MAXHE][HE_GRID_CAP - 2];
int HeProfileWanted = 1;
int SingleModel = 0;
int ForwardCalculation = 0;
float MHeVaryeU_P[MAXSETS][MAXHE];
FILE* HeTraceStream = nullptr;

namespace {

constexpr double kMeltTemp = 1500.0;    // deg C: He is not retained above this
constexpr double kRestartTemp = 150.0;  // deg C: start of a conditioned history
constexpr double kNoEject = 1e-12;      // stopping distances up to this: none
constexpr double kOpenAge = 0.001;      // Ma: below this the grain is open
constexpr double kMinStep = 1e-6;       // Ma between two history points
// Uranium over its 238U, by atoms (138.88/137.88).
constexpr double kU238Divisor = (he_parents::kU238U235Ratio + 1.0) / he_parents::kU238U235Ratio;
constexpr double kBaseSubSteps = 100.0; // sub-steps over the whole history, at least
// Sub-steps change the diffusivity by at most this factor on a log scale at
// the steepest activation energy of the law. The series step holds D at its
// sub-step mean, which keeps the reduced time right, but not how the gas
// near the rim follows the diffusivity of the moment: a fixed 2 K step let
// that reach 0.1 % of the age on coolings and reheatings, since 2 K changes
// D by e^0.4 at surface temperatures and by e^0.2 at 150 C.
constexpr double kLogDiffusivityStep = 0.1;
constexpr double kColdestStepK = 250.0;  // below this no He diffuses within any history
constexpr double kGasConstant = 8.31451;

// Per-call arrays of the finite-volume path and the damage model; kept at
// their largest size so that the scoring loop allocates nothing.
double DmeanStore[HE_GRID_CAP];
double atomsU238Store[HE_GRID_CAP], atomsU235Store[HE_GRID_CAP];
double atomsTh232Store[HE_GRID_CAP], atomsSmStore[HE_GRID_CAP];
std::vector<double> ti, tem;             // time grid (s) and temperatures (K)
std::vector<double> condTime, condTemp;  // conditioned history
std::vector<double> Dend;                // diffusivity at each point of the time grid (m2/s)
std::vector<double> reducedToPresent;    // reduced time D t / a^2 from each point to the present, about

// Local eigenfunction tables for analyses whose run-state table is missing.
double localSin2[HE_SERIES_TERMS][52];
double localSinR[HE_SERIES_TERMS][52];
double localTableRadius = -1.0;  // radius the local tables were filled for
bool tables200Filled = false;

// Spherical profile handed to the fragment routines when the grain's own
// solution is not a sphere.
double fragmentSphere[HE_GRID_CAP];

// The analysis' own U, Th and Sm (ppm) that get_he made the parent amounts
// from: a zoned grain's nodes produce as their own concentrations stand to these.
double analysisPpm[HE_BULK_GROUPS] = {};

// A zoned grain's production by parent group: what rests at and is made at
// each node, relative to the analysis' production, and the volume mean of
// what is made (the share of the analysis' production the grain makes). An
// unzoned grain makes its analysis' production: shares of 1.
struct ZonedGrain {
    bool zoned = false;
    HeZonedNodes nodes;
    double share[HE_BULK_GROUPS] = {1.0, 1.0, 1.0};
};
ZonedGrain zonedGrain;

bool has_zoning_rows(int s)
{
    return SplaceU[s] && SplaceTh[s] && SplaceSm[s] && M_USpatial[s] && M_ThSpatial[s] && M_SmSpatial[s];
}

void set_up_zoned_grain(ZonedGrain& z, int s, bool zoned)
{
    z = ZonedGrain();
    z.zoned = zoned && has_zoning_rows(s);
    if (!z.zoned) return;
    double** concentrations[HE_BULK_GROUPS] = {M_USpatial, M_ThSpatial, M_SmSpatial};
    for (int g = 0; g < HE_BULK_GROUPS; g++) {
        // An analysis without concentrations (unit production) makes the
        // zoning's mean.
        const double reference =
            analysisPpm[g] > 0.0 ? analysisPpm[g] : he_sphere_volume_mean(concentrations[g][s]);
        for (int i = 0; i <= Nn; i++) {
            const ZonedProduction p = ZonedProductionAt(s, g, i, reference);
            z.nodes.deposited[g][i] = p.deposited;
            z.nodes.made[g][i] = p.made;
        }
        z.share[g] = he_sphere_volume_mean(z.nodes.made[g]);
    }
}

// The He a zoned grain makes without loss at each node over `duration` (s),
// for the pieces of a broken crystal.
double zonedMadeWithoutLoss[HE_GRID_CAP];
void made_without_loss(const ZonedGrain& z, double duration, double U2380, double U2350, double T2320,
                       double Sm1470)
{
    const double groups[HE_BULK_GROUPS] = {get_tprod(duration, U2380, U2350, 0.0, 0.0),
                                           get_tprod(duration, 0.0, 0.0, T2320, 0.0),
                                           get_tprod(duration, 0.0, 0.0, 0.0, Sm1470)};
    for (int i = 0; i <= Nn; i++) {
        zonedMadeWithoutLoss[i] = 0.0;
        for (int g = 0; g < HE_BULK_GROUPS; g++) zonedMadeWithoutLoss[i] += groups[g] * z.nodes.made[g][i];
    }
}

// He made over a sub-step from its parts (238U, 235U, 232Th, 147Sm chains)
// by a grain making `share` of its analysis' production per group.
double grain_production(const double* parts, const double* share)
{
    return (parts[0] + parts[1]) * share[0] + parts[2] * share[1] + parts[3] * share[2];
}

// The amounts that make He. He is made by atoms, so each content (ppm) goes
// over its element's molar mass, on uranium's scale (a uranium grain's
// amounts stay its ppm). The damage keeps the contents in ppm: it makes its
// own atoms and eU from them.
struct ParentAmounts {
    double u238, u235, th232, sm;
};

ParentAmounts making_amounts(double U2380, double U2350, double T2320, double Sm1470)
{
    using namespace he_parents;
    return {U2380, U2350, T2320 * (kMolarU / kMolarTh), Sm1470 * (kMolarU / kMolarSm)};
}

// Restores the 238U decay constant when the potassium case borrowed it.
struct DecayConstantSwap {
    double saved;
    bool active;
    explicit DecayConstantSwap(bool use40K) : saved(l238), active(use40K)
    {
        if (active) l238 = lK40;
    }
    ~DecayConstantSwap()
    {
        if (active) l238 = saved;
    }
};

FILE* open_running_log()
{
    if (!ForwardCalculation && !SingleModel) return nullptr;
    std::string name = (myfoo ? std::string(myfoo) : std::string()) + "RunningHeAges.txt";
    FILE* f = OpenOutputFile(name.c_str(), "a+");
    if (!f) printf("Cannot open %s; the running He ages are not logged\n", name.c_str());
    return f;
}

bool sin2_table_filled()
{
    return std::fabs(HeSin2[0][25] - 1.0) < 1e-12;  // sin(pi/2)
}

// The 50-interval eigenfunction tables for this analysis.
void series_tables(int s, int a, double rmax, const double (**sin2)[52], const double (**sinr)[52])
{
    const bool haveRunTable = HeSin[s] != nullptr && a < MNHe[s] && sin2_table_filled();
    if (haveRunTable) {
        *sin2 = HeSin2;
        *sinr = HeSin[s][a];
        return;
    }
    if (rmax != localTableRadius) fill_he_series_table50(rmax, localSin2, localSinR);
    localTableRadius = rmax;
    *sin2 = localSin2;
    *sinr = localSinR;
}

// Multiplies the grid's ejection factors by the measured concentration profile.
void apply_measured_profile(int s)
{
    switch (ScaleByMeasuredProfile(s, rA, Nn, splace)) {
    case ProfileScaling::BadCount:
        printf("He profile of sample %d has %d points (1 to %d allowed); profile ignored\n", s, Nprofile[s],
               MAXPROFILE - 1);
        break;
    case ProfileScaling::NoPositive:
        printf("He profile of sample %d has no positive value; profile ignored\n", s);
        break;
    case ProfileScaling::Done:
        break;
    }
}

// Closure-time rule after each sub-step.
// The set's closure-time row holds MNHe[s] + 1 entries.
bool has_closure_slot(int s, int a)
{
    return HeClosureTime[s] != nullptr && a <= MNHe[s];
}

void update_closure(int s, int a, double runningAge, double duration, double time)
{
    if (!has_closure_slot(s, a)) return;
    float& closure = HeClosureTime[s][a];
    if (runningAge < kOpenAge)
        closure = 0.0f;
    else if (runningAge > kOpenAge && closure < 1e-6)
        closure = static_cast<float>((duration - time) / secmy);
}

float closure_of(int s, int a)
{
    return has_closure_slot(s, a) ? HeClosureTime[s][a] : 0.0f;
}

struct SubStepPlan {
    int m;       // sub-steps of the segment (the last segment runs m + 4)
    double dt;   // their length (s)
};

// Sub-steps of a segment from T0 to T1 (K): enough that none changes the
// diffusivity of activation energy `energy` (J/mol) by more than
// kLogDiffusivityStep, taken at the colder end where ln D moves fastest with
// temperature, with the change `damageLogChange` of ln D that the damage
// makes over the segment added, and at least kBaseSubSteps over the history, so that the
// damage (which grows with time) changes little within one; all finer by the
// refinement. The count follows the accuracy, not the history's points: a
// history given with more points gets nearly the same sub-steps.
//
// The series carries the He present at a sub-step's start through the exact
// integral of D; only the He made within the sub-step sees D as constant, and
// that He has diffused by about the square root of the sub-step's reduced
// time D dt / a^2. Where that reduced time is small the error of a step
// falls as its change of ln D times the square root of its reduced time, so
// a segment whose diffusivity never exceeds `ceilingRate` (D / a^2, 1/s; 0:
// no bound known) may take longer steps, up to kMostLogDiffusivityStep,
// with that product no larger than the bound gives at kQuietReducedStep. The
// bound moves no age of the refined checks by more than 1e-5 of itself, and
// it spares a tenth of the sub-steps of a history that spends long cold.
constexpr double kQuietReducedStep = 1e-4;
constexpr double kMostLogDiffusivityStep = 1.0;
SubStepPlan plan_segment(double dtSeg, double T0, double T1, double duration, double energy, double ceilingRate,
                         double damageLogChange)
{
    const double refine = StepRefinementFactor();
    const double colder = std::fmax(std::fmin(T0, T1), kColdestStepK);
    const double hotter = std::fmax(std::fmax(T0, T1), kColdestStepK);
    const double logChange = energy / (kGasConstant * colder * colder) * (hotter - colder) + damageLogChange;
    double byDiffusivity = logChange / kLogDiffusivityStep;
    if (ceilingRate > 0.0) {
        // m steps: (logChange / m) sqrt(ceilingRate dtSeg / m / kQuietReducedStep) <= kLogDiffusivityStep.
        const double reach = std::sqrt(ceilingRate * dtSeg / kQuietReducedStep);
        const double quiet = std::cbrt(byDiffusivity * reach * byDiffusivity * reach);
        byDiffusivity = std::fmax(std::fmin(byDiffusivity, quiet), logChange / kMostLogDiffusivityStep);
    }
    byDiffusivity = std::ceil(byDiffusivity * refine * (1.0 - 1e-12));
    const double byTime = std::ceil(dtSeg / duration * kBaseSubSteps * refine * (1.0 - 1e-12));
    const double m = std::fmax(std::fmax(byDiffusivity, byTime), 1.0);
    SubStepPlan p;
    p.m = static_cast<int>(m);
    p.dt = dtSeg / p.m;
    return p;
}

// The last sub-step is run as halves of halves (1/2, 1/4, ... and the last
// piece twice) until a piece is no longer than a tenth of the grain's
// diffusion time a^2/D at the present, or kFinalPieceShare of the history.
// A grain that is nearly open holds the He of its last few diffusion times,
// which follows the diffusivity of the present: one sub-step's mean
// diffusivity, while the damage still grows, moved such ages by 0.1 %.
// Returns the halvings (>= 2).
constexpr double kFinalPieceShare = 1e-6;
constexpr double kDiffusionTimeShare = 0.1;
double pieces_of(double dt, double duration, double diffusionTime)
{
    return dt / std::fmax(kDiffusionTimeShare * diffusionTime, kFinalPieceShare * duration);
}

int final_halvings(double dt, double duration, double diffusionTime)
{
    const double pieces = pieces_of(dt, duration, diffusionTime);
    return pieces > 4.0 ? static_cast<int>(std::ceil(std::log2(pieces))) : 2;
}

// The same holds at the end of any segment where the grain is open and
// which the present still remembers: the He it holds there, before a
// cooling keeps it, is that of its last few diffusion times. A sub-step
// longer than those, at its mean diffusivity, moved ages under 1 Ma by up to
// 1 % when the same history was given with more points. The segment's last
// sub-step is halved as the history's last (none where a piece is already
// short enough). Remembered: less than kRememberedReducedTime of reduced
// time D t / a^2 to the present, past which the slowest mode of a sphere
// keeps exp(-pi^2 3) of what it held.
constexpr double kRememberedReducedTime = 3.0;
int segment_end_halvings(double dt, double duration, double diffusionTime, double reducedToPresent)
{
    if (reducedToPresent >= kRememberedReducedTime) return 0;
    const double pieces = pieces_of(dt, duration, diffusionTime);
    return pieces > 1.0 ? static_cast<int>(std::ceil(std::log2(pieces))) : 0;
}

// Dend and reducedToPresent for the time grid ti/tem[0..nt]. Each segment
// counts at the diffusivity of its colder temperature (with the damage of
// its younger end): about a bound from below, so that a remembered segment
// is not taken for a forgotten one.
void remembered_reduced_times(const HeDamageCall* dmg, int RadDam, double Do, double Ea, int nt, double rmax)
{
    Dend.assign(nt + 1, 0.0);
    reducedToPresent.assign(nt + 1, 0.0);
    for (int i = 0; i <= nt; i++)
        Dend[i] = RadDam == 0 ? diff(Do, Ea, tem[i]) : he_damage_diffusivity(dmg, ti[i], tem[i]);
    for (int i = nt - 1; i >= 0; i--) {
        const double colder = std::fmin(tem[i], tem[i + 1]);
        const double D = RadDam == 0 ? diff(Do, Ea, colder) : he_damage_diffusivity(dmg, ti[i + 1], colder);
        reducedToPresent[i] = reducedToPresent[i + 1] + D * (ti[i + 1] - ti[i]) / (rmax * rmax);
    }
}

// Sub-steps of a remembered segment: the He made in a sub-step that settles
// within it (the layer of about 3 sqrt(D dt / a^2) of the grain that the
// sub-step reaches) is dated by the sub-step's mean diffusivity, not by
// that of its end, off by about half the sub-step's change of ln D times its
// length. The segment's sub-steps are made short enough that this stays
// below kDatingShare of the age of each sub-step's younger end; the worst
// sub-step is the youngest or the oldest, at the diffusivity of the
// segment's younger or older end (`D1`, `D0`, m2/s; `youngerAge` s).
constexpr double kDatingShare = 4e-3;
constexpr int kMostDatingSubSteps = 1000;
struct SegmentEnds {
    double T0, T1, D0, D1;  // K, m2/s: older and younger end
};

bool dated_well(int m, double dtSeg, double logChange, const SegmentEnds& e, double youngerAge, double rmaxsq)
{
    const double share = kDatingShare / StepRefinementFactor();
    const double dt = dtSeg / m, misdated = 0.5 * logChange / m * dt;
    struct SubStep {
        double D, youngerAge;
    };
    for (const SubStep& sub : {SubStep{e.D1, youngerAge}, SubStep{e.D0, youngerAge + dtSeg - dt}}) {
        const double settled = std::fmin(1.0, 3.0 * std::sqrt(sub.D * dt / rmaxsq));
        if (settled * misdated > share * (sub.youngerAge + dt)) return false;
    }
    return true;
}

void date_segment(SubStepPlan* plan, double dtSeg, const SegmentEnds& e, double youngerAge, double energy,
                  double rmaxsq)
{
    const double logChange = energy / kGasConstant * std::fabs(1.0 / std::fmax(e.T0, kColdestStepK) -
                                                               1.0 / std::fmax(e.T1, kColdestStepK));
    int m = plan->m;
    while (m < kMostDatingSubSteps && !dated_well(m, dtSeg, logChange, e, youngerAge, rmaxsq))
        m = std::min(kMostDatingSubSteps, m + std::max(1, m / 4));
    if (m == plan->m) return;
    plan->m = m;
    plan->dt = dtSeg / m;
}

// Radial grid intervals of the analysis: the 4He/3He grain runs on the finest
// grid, as do the convergence checks (but not a zoned grain, whose zoning
// rows are laid on its own grid). A whole prism or slab takes the finite
// volumes, whose error falls as dr^2 and reached 0.1 % of the age on 50
// intervals (a long reheated path), at a cost that grows only linearly with
// the intervals. On 80 the old ages of damaged prisms, which lose their He
// from a rim layer thinner than a shell, were up to 0.15 % from the finest
// grid; on 120 they stay within 0.08 %.
int grid_intervals(int s, int a)
{
    constexpr int kPrismSlabIntervals = 120;
    if (MNHe43[s] != 0 && a == 0) return HE_MAX_INTERVALS;
    if (ForwardGridRefinement > 1 && M_IsZoned[s] == 0) return HE_MAX_INTERVALS;
    const bool prismOrSlab = std::abs(HeMineralP[a][s]) <= 1;
    const bool broken = BrokenCrystal[s][a] == 1 || BrokenCrystal[s][a] == 2;
    if (prismOrSlab && M_IsZoned[s] == 0 && !broken) return kPrismSlabIntervals;
    return 50;
}

// Diffusivity of a sub-step: the mean over it of the diffusivity at its
// start, middle and end (Simpson), so that the series step, which holds the
// diffusivity constant, diffuses the He by the right amount. The value at the
// end is kept for the next sub-step's start.
struct SubStepDiffusivity {
    double lastTime = -1.0, lastD = 0.0;
    double at(const HeDamageCall* dmg, int RadDam, double Do, double Ea, double time, double temp)
    {
        if (time == lastTime) return lastD;
        return RadDam == 0 ? diff(Do, Ea, temp) : he_damage_diffusivity(dmg, time, temp);
    }
    double mean(const HeDamageCall* dmg, int RadDam, double Do, double Ea, double time, double dt, double TempOld,
                double temp, double TempNew)
    {
        const double start = at(dmg, RadDam, Do, Ea, time - dt, TempOld);
        const double middle = at(dmg, RadDam, Do, Ea, time - 0.5 * dt, temp);
        const double end = at(dmg, RadDam, Do, Ea, time, TempNew);
        lastTime = time;
        lastD = end;
        return (start + 4.0 * middle + end) / 6.0;
    }
};

// Which fragment routine the analysis is handed to: 1 one termination, 2
// none, 0 a whole crystal. The first analysis of a step-heated sample goes to
// the step-heating prediction instead.
int fragment_kind(int s, int a)
{
    if (MNHe43[s] != 0 && a == 0) return 0;
    const int code = BrokenCrystal[s][a];
    return (code == 1 || code == 2) ? code : 0;
}

// Replaces the whole-grain age HeA_age by the age of the fragment of length
// |Lc01| (m) cut from a crystal whose terminations behave as the sphere and
// whose prism behaves as the infinite cylinder of radius rmax. On the
// finite-volume path those two profiles are the ones carried beside the
// grain's own solution, so that zoned and non-spherical grains hand over
// concentrations, not their final age. `sphereMean` is the volume-mean He of
// that sphere (its bulk by modes); `produced` is the He the grain makes
// without loss, in the units of the whole-grain age's denominator.
void hand_to_fragment_routines(int kind, int s, int a, double Lc01, float* Lctotal, double rmax,
                               double duration, double produced, int constantD, double sphereMean)
{
    double* sphere = HeA;
    double gridMean = 0.0;
    if (!constantD && he_fv_fragment_profiles(rmax, fragmentSphere, HeBC, &gridMean) != 0) {
        printf("He model: fragment profiles of sample %d analysis %d were not computed; whole-grain age kept\n",
               s, a);
        return;
    }
    if (!constantD) sphere = fragmentSphere;
    const double length = std::fabs(Lc01);
    if (!(length > 0.0) || !std::isfinite(length)) {
        printf("He model: broken crystal of sample %d analysis %d has no fragment length; whole-grain age kept\n",
               s, a);
        return;
    }
    float noSlot = 0.0f;
    float* fullLength = Lctotal ? Lctotal : &noSlot;
    if (kind == 1)
        GetAgeRange1T(Nn, s, a, length, rA, sphere, HeBC, rmax, duration, sphereMean, produced, &HeA_age,
                      fullLength);
    else
        GetAgeRange0T(Nn, s, a, length, rA, sphere, HeBC, rmax, duration, sphereMean, produced, &HeA_age,
                      fullLength);
}

// Sets up the bulk He of a sphere of the grain's radius (the grain's
// production factors, or, for a zoned grain, each parent group's own
// production at the nodes) when `wanted`; returns the number of groups (0: none).
int setup_bulk(const ZonedGrain& z, bool wanted)
{
    if (!wanted) return 0;
    if (z.zoned) {
        for (int g = 0; g < HE_BULK_GROUPS; g++) he_bulk_setup(g, z.nodes.deposited[g]);
        return HE_BULK_GROUPS;
    }
    double factors[HE_GRID_CAP];
    for (int i = 0; i <= Nn; i++) factors[i] = splace[i];
    he_bulk_setup(0, factors);
    return 1;
}

// Fills ti (s from the start) and tem (K) from a history ordered oldest
// first and returns its last index. No two kept points lie closer than
// kMinStep, so that no sub-step is empty. A point closer than that to the
// last kept one is moved kMinStep past it where that leaves kMinStep before
// the next point, so that a step of temperature given at one time stays a
// step; otherwise it merges into the last kept point: moving every such
// point let a history whose points lay 0.8 year apart run past its own later
// points, and the grain refused it. The present keeps its time where the
// point before it can give way.
int fill_time_grid(const double* he_time, const double* he_temp, int nt)
{
    const double t0 = he_time[0];
    int last = 0;
    ti[0] = 0.0;
    tem[0] = he_temp[0] + KELVIN_OFFSET;
    for (int i = 1; i <= nt; i++) {
        double t = t0 - he_time[i];
        if (t - ti[last] < kMinStep) {
            const double moved = ti[last] + kMinStep;
            if (i == nt) {
                if (last > 0 && t - ti[last - 1] >= kMinStep)
                    --last;  // the present replaces the point before it
                else
                    t = moved;
            } else if ((t0 - he_time[i + 1]) - moved >= kMinStep) {
                t = moved;
            } else {
                continue;
            }
        }
        ++last;
        ti[last] = t;
        tem[last] = he_temp[i] + KELVIN_OFFSET;
    }
    for (int i = 0; i <= last; i++) ti[i] *= secmy;
    return last;
}

// The sphere's final grid profile and the per-node outputs drawn from it.
void sphere_profile_outputs(int a, int s, double rmax, const double (*sinr)[52], double HeProdSUM,
                            double duration)
{
    he_series_profile(rmax, sinr);
    for (int j = 0; j <= Nn; j++) {
        Rhe[a][j] = static_cast<float>(rA[j]);
        Hehe[a][j] = static_cast<float>(HeA[j]);
        const double made = HaveProfile[s] ? splace[j] * HeProdSUM : HeProdSUM;
        HeProfile_age[a][j] = made != 0.0 ? HeRetentionAge(Hehe[a][j] / made, duration) : 0.0;
    }
    Rhe[a][0] = static_cast<float>(Nn);
}

}  // namespace

float diffuse(int indx, int nt, double* he_time, double* he_temp, int NCarlo, int iirr, double Ea,
              double Do, double rmax, double he_eject, double U2380, double U2350, double T2320,
              double Sm1470, int s, int a, int RadDam, double eU, double rmr0, double kappa,
              double Lc01, float* Lctotal)
{
    (void)NCarlo;
    (void)iirr;
    if (nt < 1) {
        printf("He model: sample %d analysis %d needs at least two history points\n", s, a);
        return 0.0f;
    }
    Nn = grid_intervals(s, a);
    int reuse = indx;
    FILE* log = open_running_log();

    // Geometry and the solver.
    ipd = std::abs(HeMineralP[a][s]);
    if (ipd > 2) ipd = 2;
    pd = ipd;
    if (a > 0 && HeMineralP[a][s] != HeMineralP[a - 1][s]) reuse = 0;
    dr = rmax / Nn;
    rmaxsq = rmax * rmax;
    const int zoned = M_IsZoned[s] != 0;
    const int fragment = fragment_kind(s, a);
    const int stepHeated = (MNHe43[s] != 0 && a == 0);
    int constantD = 1;
    if (Arbel)
        for (int i = 1; i <= nt; i++)
            if (std::fabs(he_time[i] - he_time[i - 1]) < 0.5) constantD = 0;
    if (ipd <= 1) constantD = 0;
    if (zoned && a == 0) constantD = 0;
    if (zoned && a == 1) reuse = 0;

    if (HeVariesEU(s, a)) {
        eU *= 1.0 + 0.01 * MHeVaryeU_P[s][a];
        atomsU238 = U2380;
        atomsU235 = U2350;
        atomsTh232 = T2320;
    }
    if (RadDam > 0 && eU < 0.1) eU = 0.1;
    const int codeAsGiven = RadDam;
    if (RadDam > 6) {
        RadDam -= 10;
        GEN_SYNTHETIC = -10;
    }
    if (RadDam < 0 || RadDam > 6) {
        printf("He model: damage code %d of sample %d analysis %d is not defined; none used\n",
               codeAsGiven, s, a);
        RadDam = 0;
    }

    if (!constantD) {
        Dmean_FD = DmeanStore;
        atomsU238FD = atomsU238Store;
        atomsU235FD = atomsU235Store;
        atomsTh232FD = atomsTh232Store;
        atomsSmFD = atomsSmStore;
        he_fv_reset();
        if (fragment) he_fv_track_fragments();
    }

    // Nodes.
    const int mineral = HeMineral[a][s];
    const ParentAmounts making = making_amounts(U2380, U2350, T2320, Sm1470);
    for (int i = 0; i <= Nn; i++) {
        rA[i] = i * dr;
        HeInitial[i] = HeBC[i] = HeA[i] = 0.0;
        splace[i] = (he_eject > kNoEject) ? alpha_eject(rA[i], rmax, he_eject) : 1.0f;
        U238FD[i + 1] = making.u238;
        U235FD[i + 1] = making.u235;
        T232FD[i + 1] = making.th232;
        Sm147FD[i + 1] = making.sm;
        if (!constantD) {
            Dmean_FD[i] = 0.0;
            atomsU238FD[i] = U2380;
            atomsU235FD[i] = U2350;
            atomsTh232FD[i] = T2320;
            atomsSmFD[i] = Sm1470;
        }
    }
    U238FD[0] = making.u238;
    U235FD[0] = making.u235;
    T232FD[0] = making.th232;
    Sm147FD[0] = making.sm;
    splace[0] = 1.0f;
    if (mineral == 3)
        for (int i = 0; i <= Nn; i++) splace[i] = 1.0f;
    if (HaveProfile[s] && !zoned) apply_measured_profile(s);
    set_up_zoned_grain(zonedGrain, s, zoned && a == 0);
    if (!constantD) he_fv_zoned_production(zonedGrain.zoned ? &zonedGrain.nodes : nullptr);
    const double* share = zonedGrain.share;

    HeDamageCall dmg{RadDam, s, a, constantD, reuse, eU, rmr0, kappa, rmax, Ea, Do};
    if (codeAsGiven > 3) dmg.reuse = 0;
    if (RadDam > 0) reuse = he_damage_setup(&dmg, U2380, U2350, T2320);

    // Time grid.
    const double t0 = he_time[0];
    if (has_closure_slot(s, a)) HeClosureTime[s][a] = static_cast<float>(t0);
    ti.assign(nt + 2, 0.0);
    tem.assign(nt + 2, 0.0);
    for (int i = 1; i <= nt; i++) {
        if (he_time[i] > he_time[i - 1]) {
            // Time would run backwards through the grain's sub-steps.
            printf("He model: history point %d (%g Ma) is older than point %d (%g Ma); age not computed\n", i,
                   he_time[i], i - 1, he_time[i - 1]);
            if (log) fclose(log);
            return 0.0f;
        }
    }
    nt = fill_time_grid(he_time, he_temp, nt);
    const double duration = ti[nt];
    // A zoned grain's parents are its zoning's, in the analysis' proportions.
    const double He_nodiff = get_tprod(duration, making.u238 * share[0], making.u235 * share[0],
                                       making.th232 * share[1], making.sm * share[2]);
    if (zonedGrain.zoned) made_without_loss(zonedGrain, duration, making.u238, making.u235, making.th232, making.sm);
    SetHeAgeParents(making.u238 * share[0], making.u235 * share[0], making.th232 * share[1], making.sm * share[2]);
    if (RadDam > 0) he_damage_prepare(&dmg, ti.data(), tem.data(), nt);

    const double (*sin2)[52] = nullptr;
    const double (*sinr)[52] = nullptr;
    if (constantD) {
        if (Nn == HE_MAX_INTERVALS) {
            if (!tables200Filled) fill_he_series_tables200();
            tables200Filled = true;
        } else {
            series_tables(s, a, rmax, &sin2, &sinr);
        }
    }
    const int broken = (fragment != 0);
    const bool gridProfile = HeProfileWanted || broken || stepHeated;
    he_series_reset();
    // The bulk He of a sphere: the grain's own when it is one, and the
    // sphere whose caps the fragment routines cut from a broken crystal.
    const bool sphere = (ipd == 2);
    const int bulkGroups = setup_bulk(zonedGrain, sphere || fragment);

    double HeProdSUM = 0.0;
    double age = 0.0;
    double time = 0.0;
    SubStepDiffusivity Dsub;
    const double steepestEnergy = RadDam > 0 ? he_damage_steepest_energy(&dmg) : Ea;
    remembered_reduced_times(&dmg, RadDam, Do, Ea, nt, rmax);
    const double diffusionTimeNow = rmax * rmax / Dend[nt];
    for (int i = 0; i < nt; i++) {
        const double dtSeg = ti[i + 1] - ti[i];
        const double dTSeg = tem[i + 1] - tem[i];
        const double slope = dTSeg / dtSeg;
        const double hottest = std::fmax(tem[i], tem[i + 1]);
        const double ceiling =
            RadDam > 0 ? he_damage_diffusivity_ceiling(&dmg, ti[i], ti[i + 1], hottest) : diff(Do, Ea, hottest);
        // Where the present remembers a segment, its sub-steps also follow
        // the damage's change of the diffusivity, taken at the colder end
        // where trapping weighs most: a grain held at 85-88 C for 33 Myr had
        // 14 sub-steps there while its growing damage moved ln D by 2.6, and
        // its age was 0.23 % off. (The dating rule below keeps to the
        // temperature's change: spread evenly over a slow burial, the
        // damage's change, which comes mostly where the grain is cold and
        // forgets, made the young ages of such burials depend more on how
        // the history was given.)
        const bool remembered = reducedToPresent[i + 1] < kRememberedReducedTime;
        const double damageLogChange =
            RadDam > 0 && remembered ? he_damage_log_change(&dmg, ti[i], ti[i + 1], std::fmin(tem[i], tem[i + 1]))
                                     : 0.0;
        SubStepPlan plan = plan_segment(dtSeg, tem[i], tem[i + 1], duration, steepestEnergy, ceiling / (rmax * rmax),
                                        damageLogChange);
        if (remembered)
            date_segment(&plan, dtSeg, {tem[i], tem[i + 1], Dend[i], Dend[i + 1]}, duration - ti[i + 1],
                         steepestEnergy, rmax * rmax);
        double dt = plan.dt;
        const int m = plan.m;
        if (i == 0) {
            U238 = making.u238;
            U235 = making.u235;
            T232 = making.th232;
            Sm = making.sm;
        }
        const bool lastSegment = (i == nt - 1);
        const int halvings = lastSegment ? final_halvings(dt, duration, diffusionTimeNow)
                                         : segment_end_halvings(dt, duration, rmax * rmax / Dend[i + 1],
                                                                reducedToPresent[i + 1]);
        const int steps = m + halvings;
        for (int j = 1; j <= steps; j++) {
            if (halvings > 0 && j >= m) {
                if (j == m) time = ti[i] + (j - 1) * dt;
                if (j < steps) dt *= 0.5;
                time += dt;
            } else {
                time = ti[i] + j * dt;
            }
            if (time > duration || time > ti[i + 1]) {
                time -= dt;
                dt = (time + dt > duration ? duration : ti[i + 1]) - time;
                time += dt;
            }
            const double rel = time - ti[i];
            const double temp = tem[i] + (rel - dt / 2.0) * slope;
            const double TempNew = tem[i] + rel * slope;
            const double TempOld = TempNew - slope * dt;

            double parts[4];
            const double HeProd = get_prodF_parts(dt, parts);
            HeProdSUM += zonedGrain.zoned ? grain_production(parts, share) : HeProd;

            // The finite-volume path follows the temperature within the
            // sub-step itself from the middle value and the activation energy.
            const double Dmean = Dsub.mean(&dmg, RadDam, Do, Ea, time, dt, TempOld, temp, TempNew);
            const double D = (!constantD && RadDam == 0) ? diff(Do, Ea, temp) : Dmean;
            if (!constantD)
                for (int k = 0; k <= Nn; k++) Dmean_FD[k] = D;
            if (bulkGroups > 0) {
                const double groupProduction[HE_BULK_GROUPS] = {bulkGroups == 1 ? HeProd : parts[0] + parts[1],
                                                                parts[2], parts[3]};
                he_bulk_step(Dmean, groupProduction, bulkGroups, dt, rmax);
            }

            double runningAge;
            if (constantD) {
                if (gridProfile) he_series_advance(D, dt, HeProd, rmax, sin2, sinr, broken);
                HeA_av = he_bulk_mean(bulkGroups);
                const double prodProfile =
                    HeProdSUM * (HaveProfile[s] ? 1.0 + he_bulk_factor_mean(0) : 1.0);
                if (HeProdSUM == 0.0) HeProdSUM = 1.0;
                const double F = HeA_av / (HaveProfile[s] ? prodProfile : HeProdSUM);
                const double retained = F * time / secmy, open = time / secmy;
                runningAge = retained < open ? retained : open;  // a NaN F gives the open age, as fmin
                update_closure(s, a, runningAge, duration, time);
                if (log)
                    fprintf(log, "RunningAge\t%lg\t%lg\t%f\t%lg\t%lg\t%lg\t HEINT %lg\t D=\t%lg\n",
                            (duration - time) / secmy, temp - KELVIN_OFFSET, runningAge, closure_of(s, a),
                            HeA_av, HeProdSUM, prodProfile, D);
            } else {
                const HeFVResult r =
                    he_fv_step(dt, temp, TempOld, TempNew, Ea, RadDam > 0, s, a, zoned && a == 0, rmax);
                const double F = sphere ? he_bulk_mean(bulkGroups) / HeProdSUM : r.Hetot / r.HePtot;
                runningAge = F * time / secmy;
                update_closure(s, a, runningAge, duration, time);
                if (log)
                    fprintf(log, "RunningAge2\t%lg\t%lf\t%f\t%lg\t%lg\t%lg\tHEINT %lg\tD = %lg\n",
                            (duration - time) / secmy, temp - KELVIN_OFFSET, runningAge, closure_of(s, a),
                            r.Hetot, r.HePtot, r.centreProduction, Dmean_FD[0]);
            }
        }
    }

    // Final age from the final profile. The fragment routines divide by the
    // He made without loss; with a measured profile the series path divides
    // by the profile-weighted production instead, and the fragments follow
    // it so that a hemisphere keeps the whole grain's age.
    double fragmentProduction = He_nodiff;
    if (constantD) {
        HeA_av = he_bulk_mean(bulkGroups);
        const double prodProfile = HeProdSUM * he_bulk_factor_mean(0);
        if (gridProfile) sphere_profile_outputs(a, s, rmax, sinr, HeProdSUM, duration);
        const double F = HeA_av / (HaveProfile[s] ? prodProfile : HeProdSUM);
        age = HeRetentionAge(F, duration);
        if (HaveProfile[s] && HeProdSUM != 0.0) fragmentProduction = He_nodiff * prodProfile / HeProdSUM;
    } else {
        age = he_fv_final(a, rmax, duration);
        if (sphere && HeProdSUM > 0.0) age = HeRetentionAge(he_bulk_mean(bulkGroups) / HeProdSUM, duration);
    }

    HeA_age = static_cast<float>(age);
    if (stepHeated)
        HeStepHeat(s);  // reads HeA on the 200-interval grid and HeA_age
    else if (fragment) {
        SetFragmentProduction(zonedGrain.zoned ? zonedMadeWithoutLoss : nullptr);
        hand_to_fragment_routines(fragment, s, a, Lc01, Lctotal, rmax, duration, fragmentProduction, constantD,
                                  he_bulk_mean(bulkGroups));
        SetFragmentProduction(nullptr);
    }

    if (log) {
        fprintf(log, "&\n");
        fclose(log);
    }
    return HeA_age;
}

float get_he(int kk, int nt, double* he_time, double* he_temp, float rmax, float MHe_eject_, float MDo_,
             float MEa_, int s, int a, int RadDam, double U, double Th, double SmPpm, double U0,
             double Th0, double Sm0, double eU, double rmr0, double kappa, double Lc01, float* Lctotal)
{
    (void)U0;
    (void)Th0;
    (void)Sm0;
    if (s < 0 || s >= MAXSETS || a < 0 || a >= MAXHE || nt < 0) {
        printf("get_he: sample %d analysis %d (last point %d) is outside the run's capacity\n", s, a, nt);
        return 0.0f;
    }
    RadDam = std::abs(RadDam);
    const int mineral = HeMineral[a][s];
    const bool potassium = (mineral == 3);
    double eject = MHe_eject_;
    double U2380, U2350, T2320, Sm1470;
    const double t0 = he_time[0];
    if (U <= 0.0 && Th <= 0.0) {
        // Unit production for analyses without concentrations.
        U2380 = 1.0;
        T2320 = potassium ? 0.0 : 1.0;
        Sm1470 = 0.0;
        U2350 = 0.0;
    } else if (potassium) {
        U2380 = U * std::exp(lK40 * t0 * 1e6);
        U2350 = T2320 = Sm1470 = 0.0;
    } else {
        T2320 = Th * std::exp(l232 * t0 * 1e6);
        Sm1470 = SmPpm * std::exp(l147 * t0 * 1e6);
        U2380 = (U / kU238Divisor) * std::exp(l238 * t0 * 1e6);
        U2350 = U2380 / he_parents::kU238U235Ratio;
    }
    if (potassium) {
        eject = 0.0;
        RadDam = 0;
    }
    if (!(U <= 0.0 && Th <= 0.0)) {
        atomsU238 = U2380;
        atomsU235 = U2350;
        atomsTh232 = T2320;
        atomsSm = Sm1470;
    }
    const bool unitProduction = U <= 0.0 && Th <= 0.0;
    analysisPpm[0] = unitProduction ? 0.0 : U;
    analysisPpm[1] = unitProduction ? 0.0 : Th;
    analysisPpm[2] = unitProduction ? 0.0 : SmPpm;
    DecayConstantSwap swap(potassium);

    // Conditioning: drop what lies above the melting point.
    int k = -1;
    for (int i = 0; i <= nt; i++)
        if (he_temp[i] > kMeltTemp) k = i;
    if (k == nt) return 0.0f;
    condTime.clear();
    condTemp.clear();
    if (k >= 0) {
        const double tref = he_time[k + 1] + (kRestartTemp - he_temp[k + 1]) * (he_time[k] - he_time[k + 1])
                                                 / (he_temp[k] - he_temp[k + 1]);
        condTime.push_back(tref);
        condTemp.push_back(kRestartTemp);
    }
    for (int i = k + 1; i <= nt; i++) {
        condTime.push_back(he_time[i]);
        condTemp.push_back(he_temp[i]);
    }
    const int last = static_cast<int>(condTime.size()) - 1;
    if (!(condTemp[last] < kMeltTemp)) return 0.0f;
    return diffuse(kk, last, condTime.data(), condTemp.data(), 0, 0, MEa_, MDo_, rmax, eject, U2380,
                   U2350, T2320, Sm1470, s, a, RadDam, eU, rmr0, kappa, Lc01, Lctotal);
}

ProfileScaling ScaleByMeasuredProfile(int s, const double* r, int last, float* factors)
{
    const int n = Nprofile[s];
    if (n < 1 || n >= MAXPROFILE) return ProfileScaling::BadCount;
    double* R = Rprofile[s];
    double* V = UCa[s];
    R[n] = 1.0001 * r[last];
    V[n] = V[n - 1];
    int q = 0;
    double spmax = -1e300;
    for (int i = 0; i <= last; i++) {
        const double ri = r[i];
        if (!(q < n && R[q + 1] >= ri)) {
            while (q < n - 1 && ri > R[q + 1]) q++;
        }
        const double span = R[q + 1] - R[q];
        const double f = V[q] + (span != 0.0 ? (V[q + 1] - V[q]) * (ri - R[q]) / span : 0.0);
        factors[i] = static_cast<float>(factors[i] * f);
        if (std::isfinite(factors[i]) && factors[i] > spmax) spmax = factors[i];
    }
    if (!(spmax > 0.0)) {
        for (int i = 0; i <= last; i++) factors[i] = 1.0f;
        return ProfileScaling::NoPositive;
    }
    for (int i = last; i >= 0; i--) {
        if (i < last && !std::isfinite(factors[i]))
            factors[i] = factors[i + 1];  // already normalised
        else
            factors[i] = static_cast<float>(factors[i] / spmax);
    }
    return ProfileScaling::Done;
}
