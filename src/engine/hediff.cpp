// (U-Th-Sm)/He production, alpha ejection, the He age equation and the He
// likelihood term. The grain diffusion models built on these routines live
// further down this file.
#include "hediff.h"

#include <cmath>

#include "he_parents.h"
#include "input_limits.h"
#include "units.h"

// ---------------------------------------------------------------------------
// Physical constants shared by the He models.

double l238 = he_parents::kLambdaU238;     // 238U decay constant, 1/s
double l235 = he_parents::kLambdaU235;     // 235U decay constant, 1/s
double l232 = he_parents::kLambdaTh232;    // 232Th decay constant, 1/s
double l147 = he_parents::kLambdaSm147;    // 147Sm decay constant, 1/s
double avogadro = 6.022e23;        // atoms per mole
double secmy = SECONDS_PER_MYR;    // seconds per Myr (365.25-day years)

namespace {

// The ingrowth of 4He, 4He = 8 238U (e^(l238 t) - 1) + 7 235U (e^(l235 t) - 1)
// + 6 232Th (e^(l232 t) - 1) + 0.1499 Sm (e^(l147 t) - 1), is the age
// equation of Farley (2002, Rev. Mineral. Geochem. 47, eq. 1) with the Sm
// term (147Sm is 14.99 % of Sm's atoms); 238U/235U = 137.88 (Steiger & Jaeger 1977).
using he_parents::kAlphaU238;
using he_parents::kAlphaU235;
using he_parents::kAlphaTh232;
using he_parents::kAlphaSm;

constexpr double kGasConstant = 8.31451;   // J/(mol K)

// Age equation constants.
constexpr double kMolarVolumeSTP = 22413.6;  // cm3/mol
constexpr double kU238U235Ratio = he_parents::kU238U235Ratio;
// 238U's share of uranium's atoms.
constexpr double kU238Fraction = kU238U235Ratio / (kU238U235Ratio + 1.0);
// Upper end of the age bracket: past the oldest age a sample may have, so
// that ages up to it are solved and the reader refuses those beyond it.
constexpr double kOldestAgeMyr = 2.0 * OLDEST_TIME_MA;
constexpr int kFalsePositionRounds = 30;

// Alpha-weighted sum of four per-chain terms.
double alpha_sum(double u238, double u235, double th232, double sm)
{
    return kAlphaU238 * u238 + kAlphaU235 * u235 + kAlphaTh232 * th232 + kAlphaSm * sm;
}

double ppm_to_atoms_per_gram(double ppm, double molar_mass)
{
    return ppm * 1e-6 * avogadro / molar_mass;
}

// exp(lambda t) of the four chains at t seconds. The damage cohorts ask for
// the dose between a cohort's start and the sub-step's end, cohort after
// cohort and sub-step after sub-step, so the factors of the last few times
// (and decay constants) asked for are kept.
struct ChainGrowth {
    double time = -1.0;
    double lambda[4] = {0.0, 0.0, 0.0, 0.0};
    double factor[4] = {1.0, 1.0, 1.0, 1.0};
};
constexpr int kKeptGrowths = 4;
ChainGrowth keptGrowths[kKeptGrowths];
int nextGrowth = 0;

const ChainGrowth& growth_at(double time)
{
    const double lambda[4] = {l238, l235, l232, l147};
    for (const ChainGrowth& g : keptGrowths)
        if (g.time == time && g.lambda[0] == lambda[0] && g.lambda[1] == lambda[1] && g.lambda[2] == lambda[2] &&
            g.lambda[3] == lambda[3])
            return g;
    ChainGrowth& g = keptGrowths[nextGrowth];
    nextGrowth = (nextGrowth + 1) % kKeptGrowths;
    for (int i = 0; i < 4; i++) {
        g.lambda[i] = lambda[i];
        g.factor[i] = std::exp(lambda[i] * time);
    }
    g.time = time;
    return g;
}

// He grown by the given amounts of parents over t seconds, and its rate of
// growth at t: the age equation's ingrowth.
double ingrowth(double u238, double u235, double th232, double sm, double t)
{
    return alpha_sum(u238 * std::expm1(l238 * t), u235 * std::expm1(l235 * t), th232 * std::expm1(l232 * t),
                     sm * std::expm1(l147 * t));
}

// The ingrowth and its rate at t from one expm1 per chain (the rate's
// exp(lambda t) is 1 + expm1(lambda t)); *rate receives the rate.
double ingrowth_and_rate(double u238, double u235, double th232, double sm, double t, double* rate)
{
    const double g238 = std::expm1(l238 * t), g235 = std::expm1(l235 * t);
    const double g232 = std::expm1(l232 * t), g147 = std::expm1(l147 * t);
    *rate = alpha_sum(u238 * l238 * (1.0 + g238), u235 * l235 * (1.0 + g235), th232 * l232 * (1.0 + g232),
                      sm * l147 * (1.0 + g147));
    return alpha_sum(u238 * g238, u235 * g235, th232 * g232, sm * g147);
}

// The time (s) at which the given parents have grown `target` He, by Newton
// on the convex, rising ingrowth from `t`: from the left of the root its
// first step lands right of it, and from there the iterates fall
// monotonically to it.
double ingrowth_time(double u238, double u235, double th232, double sm, double target, double t)
{
    for (int i = 0; i < 60; i++) {
        double rate;
        const double step = (ingrowth_and_rate(u238, u235, th232, sm, t, &rate) - target) / rate;
        t -= step;
        if (std::fabs(step) <= 1e-13 * t) break;
    }
    return t;
}

// Parents of the analysis the grain model is working on, at the start of its history.
double ageParents[4] = {0.0, 0.0, 0.0, 0.0};

double hprod_of(double u238, double u235, double th232, double sm, double time1, double time2)
{
    // The growth factor of each chain is exp(lambda t2) - exp(lambda t1).
    const ChainGrowth from = growth_at(time1);  // a copy: the next look-up may replace its slot
    const ChainGrowth& to = growth_at(time2);
    return alpha_sum(u238 * (to.factor[0] - from.factor[0]), u235 * (to.factor[1] - from.factor[1]),
                     th232 * (to.factor[2] - from.factor[2]), sm * (to.factor[3] - from.factor[3])) / kAlphaU238;
}

}  // namespace

// ---------------------------------------------------------------------------
// Parent amounts walked through a history by the grain model.

double U238 = 0.0, U235 = 0.0, T232 = 0.0, Sm = 0.0;
double U238A = 0.0, U235A = 0.0, T232A = 0.0, SmA = 0.0;
double atomsU238 = 0.0, atomsU235 = 0.0, atomsTh232 = 0.0, atomsSm = 0.0;
double* atomsU238FD = nullptr;
double* atomsU235FD = nullptr;
double* atomsTh232FD = nullptr;
double* atomsSmFD = nullptr;
double rmaxsq = 0.0;

// He produced over `time` by the four parent amounts given, which are
// decayed in place; parts (when given) receives each chain's share.
namespace {

// Survival exp(-lambda time) of each parent over `time` seconds. The grain
// model's sub-steps within a segment share their length, so the factors of
// the last length (and decay constants) asked for are kept.
struct Survival {
    double time = -1.0;
    double lambda[4] = {0.0, 0.0, 0.0, 0.0};
    double factor[4] = {1.0, 1.0, 1.0, 1.0};
};
Survival lastSurvival;

const Survival& survival_over(double time)
{
    Survival& s = lastSurvival;
    if (time == s.time && l238 == s.lambda[0] && l235 == s.lambda[1] && l232 == s.lambda[2] &&
        l147 == s.lambda[3])
        return s;
    const double lambda[4] = {l238, l235, l232, l147};
    for (int i = 0; i < 4; i++) {
        s.lambda[i] = lambda[i];
        s.factor[i] = std::exp(-lambda[i] * time);
    }
    s.time = time;
    return s;
}

// Daughters made by `amount` parents surviving by `survive`; the parents
// left replace `amount`.
double decay_by(double& amount, double survive)
{
    const double produced = amount * (1.0 - survive);
    amount *= survive;
    return produced;
}

}  // namespace

static double produce_and_decay(double& u238, double& u235, double& t232, double& sm, double time,
                                double* parts = nullptr)
{
    const Survival& s = survival_over(time);
    const double p238 = decay_by(u238, s.factor[0]);
    const double p235 = decay_by(u235, s.factor[1]);
    const double p232 = decay_by(t232, s.factor[2]);
    const double p147 = decay_by(sm, s.factor[3]);
    if (parts) {
        parts[0] = kAlphaU238 * p238;
        parts[1] = kAlphaU235 * p235;
        parts[2] = kAlphaTh232 * p232;
        parts[3] = kAlphaSm * p147;
    }
    return alpha_sum(p238, p235, p232, p147);
}

double get_prodF(double time)
{
    return produce_and_decay(U238, U235, T232, Sm, time);
}

double get_prodF_parts(double time, double* parts)
{
    return produce_and_decay(U238, U235, T232, Sm, time, parts);
}

double get_prodADAM(double time)
{
    return produce_and_decay(U238A, U235A, T232A, SmA, time);
}

double get_tprod(double time, double U2380, double U2350, double T2320, double Sm1470)
{
    auto made = [time](double amount, double lambda) {
        return amount * std::exp(-lambda * time) * (std::exp(lambda * time) - 1.0);
    };
    return alpha_sum(made(U2380, l238), made(U2350, l235), made(T2320, l232), made(Sm1470, l147));
}

// The grain model splits uranium's ppm between 238U and 235U by their atom
// shares, and gives samarium as total Sm: every amount is a share of its
// element's content, so it becomes atoms through the element's molar mass.
void get_atoms()
{
    atomsU238 = ppm_to_atoms_per_gram(atomsU238, he_parents::kMolarU);
    atomsU235 = ppm_to_atoms_per_gram(atomsU235, he_parents::kMolarU);
    atomsTh232 = ppm_to_atoms_per_gram(atomsTh232, he_parents::kMolarTh);
    atomsSm = ppm_to_atoms_per_gram(atomsSm, he_parents::kMolarSm);
}

void get_atomsFD(int k)
{
    atomsU238FD[k] = ppm_to_atoms_per_gram(atomsU238FD[k], he_parents::kMolarU);
    atomsU235FD[k] = ppm_to_atoms_per_gram(atomsU235FD[k], he_parents::kMolarU);
    atomsTh232FD[k] = ppm_to_atoms_per_gram(atomsTh232FD[k], he_parents::kMolarTh);
    atomsSmFD[k] = ppm_to_atoms_per_gram(atomsSmFD[k], he_parents::kMolarSm);
}

double get_hprod(double time1, double time2)
{
    return hprod_of(atomsU238, atomsU235, atomsTh232, atomsSm, time1, time2);
}

double get_hprodFD(double time1, double time2, int k)
{
    return hprod_of(atomsU238FD[k], atomsU235FD[k], atomsTh232FD[k], atomsSmFD[k], time1, time2);
}

// Arrhenius law D = D0 exp(-Ea / (R T)) of volume diffusion (for He in
// apatite Zeitler et al. 1987, Wolf, Farley & Kass 1998, Farley 2000).
double diff(double Do, double Ea, double T)
{
    return Do * std::exp(-Ea / (kGasConstant * T));
}

// Alpha ejection, Farley, Wolf & Silver (1996): of the alphas born at radius
// r in a sphere of radius R, each stopping at distance S, the share that
// stays inside is 1/2 + (R^2 - r^2 - S^2) / (4 r S) = (R^2 - (r - S)^2) / (4 r S)
// where the stopping sphere crosses the rim (all of them for r <= R - S);
// Ketcham, Gautheron & Tassan-Got (2011) use the same retention function with
// their longer stopping distances.
float alpha_eject(double r, double rmax, double he_eject)
{
    const double S = he_eject;
    if (r <= rmax - S) return 1.0f;
    if (std::fabs(r - S) < rmax && r + S > rmax) {
        // Part of the alpha sphere of radius S about r that lies inside the
        // grain; the rounding to single precision is part of the model.
        const float a = static_cast<float>(r - S);
        const float a2 = a * a;
        return static_cast<float>((rmaxsq - a2) / (4.0 * r * S));
    }
    return 0.0f;
}

// The sphere of the same surface-to-volume ratio, radius 3V/S, which
// Meesters & Dunai (2002) showed to lose He nearly as the grain does.
double equivalent_sphere(double rcyl, double tcyl, double hcyl)
{
    // Three times volume over surface of a block with these three edges.
    return 1.5 * rcyl * tcyl * hcyl / ((rcyl + tcyl) * hcyl + rcyl * tcyl);
}

void set_initial(double* c, int n1)
{
    for (int i = 1; i <= n1; i++) c[i] = 0.0;
}

// ---------------------------------------------------------------------------
// Age equation.

double He_atoms = 0.0, U238_atoms = 0.0, U235_atoms = 0.0, Th232_atoms = 0.0, Sm_atoms = 0.0;
double fullage = 0.0;

double Calc_Age(float U_ppm, float Th_ppm, float He_ncc, float Sm_ppm)
{
    fullage = 0.0;
    if (He_ncc <= 0.0f) return 0.0;

    He_atoms = He_ncc * 1e-9 * avogadro / kMolarVolumeSTP;
    U238_atoms = ppm_to_atoms_per_gram(U_ppm, he_parents::kMolarU) * kU238Fraction;
    U235_atoms = U238_atoms / kU238U235Ratio;
    Th232_atoms = ppm_to_atoms_per_gram(Th_ppm, he_parents::kMolarTh);
    Sm_atoms = ppm_to_atoms_per_gram(Sm_ppm, he_parents::kMolarSm);

    // He beyond what the parents grow by the end of the bracket (or without
    // parents) has no age there: a tiny negative one, which the reader refuses.
    const double oldest = secmy * kOldestAgeMyr;
    const double grownByOldest = ingrowth(U238_atoms, U235_atoms, Th232_atoms, Sm_atoms, oldest);
    if (!(grownByOldest >= He_atoms)) {
        fullage = -1.0 / secmy;
        return fullage;
    }
    // Solved in double precision from the oldest end, where the iterates
    // fall monotonically to the root: a float search by false position
    // over the whole bracket stalled on the ingrowth's curvature.
    const double t = ingrowth_time(U238_atoms, U235_atoms, Th232_atoms, Sm_atoms, He_atoms, oldest);
    fullage = t / secmy;
    return fullage;
}

float get_age(float t)
{
    return static_cast<float>(He_atoms - ingrowth(U238_atoms, U235_atoms, Th232_atoms, Sm_atoms, t));
}

void SetHeAgeParents(double U2380, double U2350, double T2320, double Sm1470)
{
    ageParents[0] = U2380;
    ageParents[1] = U2350;
    ageParents[2] = T2320;
    ageParents[3] = Sm1470;
}

double HeRetentionAge(double F, double duration)
{
    if (!(F > 0.0) || !(duration > 0.0)) return 0.0;
    // The parents left at the present (the survival over the duration is
    // kept: the per-node ages of a profile all ask for it).
    const Survival& present = survival_over(duration);
    const double u238 = ageParents[0] * present.factor[0];
    const double u235 = ageParents[1] * present.factor[1];
    const double th232 = ageParents[2] * present.factor[2];
    const double sm = ageParents[3] * present.factor[3];
    const double target = F * ingrowth(u238, u235, th232, sm, duration);
    if (!(target > 0.0)) return F * duration / secmy;
    return ingrowth_time(u238, u235, th232, sm, target, F * duration) / secmy;
}

float rtflsp(float (*func)(float), float x1, float x2, float xacc)
{
    float fl = func(x1);
    float fh = func(x2);
    if (fl * fh > 0.0f) return -1.0f;  // no sign change in the bracket

    // Keep func(xl) < 0 <= func(xh).
    float xl, xh;
    if (fl < 0.0f) {
        xl = x1;
        xh = x2;
    } else {
        xl = x2;
        xh = x1;
        const float swap = fl;
        fl = fh;
        fh = swap;
    }
    float dx = xh - xl;
    for (int round = 0; round < kFalsePositionRounds; round++) {
        const float rtf = xl + dx * fl / (fl - fh);
        const float f = func(rtf);
        float del;
        if (f < 0.0f) {
            del = xl - rtf;
            xl = rtf;
            fl = f;
        } else {
            del = xh - rtf;
            xh = rtf;
            fh = f;
        }
        dx = xh - xl;
        if (std::fabs(del) < xacc || f == 0.0f) return rtf;
    }
    return 0.0f;
}

double He_GLikelihood(float He_age_pred, float He_age_obs, float He_age_error, float Hep, float weight)
{
    const float z = (He_age_pred - He_age_obs) / (He_age_error * weight);
    const double m = (Hep > 1.0f) ? std::pow(static_cast<double>(std::fabs(z)), static_cast<double>(Hep))
                                  : static_cast<double>(std::fabs(z));
    return -m / Hep - std::log(static_cast<double>(He_age_error) * weight);
}

double Heatoms_to_Hecc(double He_atoms_in)
{
    return He_atoms_in * kMolarVolumeSTP / (avogadro * 1e-9);
}
