// He age range of broken crystals. A dated grain may be a fragment of a
// longer crystal; its age then depends on where along the crystal it came
// from: the terminations (hemispherical caps) lose He through their faces,
// while a piece from the middle behaves like a slice of an infinite
// cylinder. From the grain model's spherical and cylindrical profiles the
// routines here bound the ages a fragment can have and predict one age:
// the bound nearest the observed age when that lies outside the range, else
// the observed age with a small perturbation.
//
// Volumes are in units of R^3 (R the crystal radius); positions along the
// axis run from 0 at the tip of the first cap to Ltotal at the tip of the
// second.
#include "hediff_stepheat.h"

#include "hediff.h"
#include "hediff_models.h"
#include "random.h"

#include <cmath>
#include <cstdio>

long SEED = HE_MC_SEED;
int NoPlotData = 0;
int IX = 1, IY = 1, IZ = 1;

namespace {

constexpr double kPi = 3.141592653589793;
constexpr double kLengthSlack = 1.00001;   // a fragment may exceed the crystal by this factor
constexpr double kPlacedOffsetUm = 1e-5;   // an axial offset above this places the fragment
constexpr double kMinShape = 1e-5;         // smallest shape factor of the fragment-age draw

double hemisphere_volume()
{
    return 2.0 * kPi / 3.0;
}

// Spherical cap of height h (0..1, in units of R).
double cap_volume(double h)
{
    return kPi / 3.0 * h * h * (3.0 - h);
}

struct Crystal {
    double R;          // radius (m)
    double Ltotal;     // capsule length (m)
    double Lcyl;       // its cylinder (m)
    double sphereMean; // mean concentration of a hemisphere (HeA_av)
    double cylMean;    // mean concentration over the cylinder's cross-section
    double produced;   // He made without loss (HeProdSUM)
    double span;       // model span (s)
    int Nn;
    double* sphere;    // spherical profile, nodes 0..Nn
    const double* made = nullptr;  // He made without loss at the nodes, where it differs between them
    double madeCylMean = 0.0;      // its mean over the cylinder's cross-section
};

// He made without loss at each node of a zoned grain (null: the same at every node).
const double* fragmentProduction = nullptr;

double cylinder_volume(const Crystal& c, double L)
{
    return kPi * L / c.R;
}

double ratio_or(double num, double den, double fallback)
{
    return den > 0.0 ? num / den : fallback;
}

// The crystal of the He made without loss where production differs between
// nodes: a piece's age is the He it holds over the He made within it.
Crystal made_crystal(const Crystal& c)
{
    Crystal m = c;
    m.sphere = const_cast<double*>(c.made);
    m.sphereMean = c.produced;
    m.cylMean = c.madeCylMean;
    m.made = nullptr;
    return m;
}

// Age of the piece whose mean concentration `mean` gives for a crystal.
template <typename Mean>
double age_of(const Crystal& c, Mean mean)
{
    const double held = mean(c);
    const double made = c.made ? mean(made_crystal(c)) : c.produced;
    return made != 0.0 ? HeRetentionAge(held / made, c.span) : 0.0;
}

// Monte Carlo mean of the spherical profile over the cap from height h to 1.
double cap_mean(const Crystal& c, double h)
{
    double mean = 0.0, spread = 0.0;
    Do_MC_Integration(&mean, &spread, c.Nn, c.sphere, 1.0 - h, h);
    return mean;
}

// Mean over the cross-section of the cylinder: Int K 2 rho drho, trapezoid in rho^2.
double cylinder_mean(const double* rA, const double* K, int Nn, double rmax)
{
    double sum = 0.0;
    for (int i = 1; i <= Nn; i++) {
        const double r1 = rA[i] / rmax, r0 = rA[i - 1] / rmax;
        sum += (r1 * r1 - r0 * r0) * (K[i] + K[i - 1]) / 2.0;
    }
    return sum;
}

// Capsule length: a given full length (negative slot, um) or three fragment
// lengths, at least six radii.
double crystal_length(double Lc01, double R, float fullLength)
{
    if (fullLength < 0.0f) return -static_cast<double>(fullLength) * 1e-6;
    return Lc01 >= 2.0 * R ? 3.0 * Lc01 : 6.0 * R;
}

// A given length stays in its slot for the next call; otherwise the slot
// reports the modelled length.
void store_length(float* fullLength, double Ltotal)
{
    if (*fullLength >= 0.0f) *fullLength = static_cast<float>(Ltotal);
}

// Mean concentration of one hemisphere and a cylinder piece of length L.
double hemisphere_and_cylinder(const Crystal& c, double L)
{
    const double Vh = hemisphere_volume(), Vc = cylinder_volume(c, L);
    return ratio_or(c.sphereMean * Vh + c.cylMean * Vc, Vh + Vc, c.sphereMean);
}

// Both hemispheres and the whole cylinder, less the far cap beyond height f.
double crystal_less_far_cap(const Crystal& c, double f)
{
    const double m = cap_mean(c, f);
    const double Vh = hemisphere_volume(), Vc = cylinder_volume(c, c.Lcyl), Vcut = cap_volume(1.0 - f);
    return ratio_or(2.0 * c.sphereMean * Vh + c.cylMean * Vc - m * Vcut, 2.0 * Vh + Vc - Vcut, c.sphereMean);
}

// Exact shape of a fragment of length L that keeps one termination.
double one_termination_mean(const Crystal& c, double L)
{
    if (L <= c.R) return cap_mean(c, 1.0 - L / c.R);
    if (L <= c.Ltotal - c.R) return hemisphere_and_cylinder(c, L - c.R);
    // Longer than the crystal (possible with a given full length): the whole crystal.
    if (L > c.Ltotal) L = c.Ltotal;
    return crystal_less_far_cap(c, (L - c.Lcyl - c.R) / c.R);
}

// Content (mean times volume) of the first cap's piece from its tip to x (x <= R).
double first_cap_content(const Crystal& c, double x)
{
    const double h = x / c.R;
    return h > 0.0 ? cap_mean(c, 1.0 - h) * cap_volume(h) : 0.0;
}

// Content and volume of the second cap beyond axial position x (x in the cap).
void second_cap_beyond(const Crystal& c, double x, double* content, double* volume)
{
    const double f = (x - c.Lcyl - c.R) / c.R;
    *volume = cap_volume(1.0 - f);
    *content = *volume > 0.0 ? cap_mean(c, f) * *volume : 0.0;
}

// Mean concentration of the piece [xL, xR] of the crystal.
double piece_mean(const Crystal& c, double xL, double xR)
{
    const double R = c.R, capStart = c.Ltotal - R;
    const double Vh = hemisphere_volume();
    if (xR <= R) {
        const double num = first_cap_content(c, xR) - first_cap_content(c, xL);
        return ratio_or(num, cap_volume(xR / R) - cap_volume(xL / R), c.sphereMean);
    }
    if (xR <= capStart) {
        if (xL >= R) return c.cylMean;
        const double Vc = cylinder_volume(c, xR - R);
        const double num = c.sphereMean * Vh + c.cylMean * Vc - first_cap_content(c, xL);
        return ratio_or(num, Vh + Vc - cap_volume(xL / R), c.cylMean);
    }
    double farContent, farVolume;
    second_cap_beyond(c, xR, &farContent, &farVolume);
    if (xL < R) {
        const double Vc = cylinder_volume(c, c.Lcyl);
        const double num = c.cylMean * Vc + (c.sphereMean * Vh - first_cap_content(c, xL)) +
                           (c.sphereMean * Vh - farContent);
        return ratio_or(num, 2.0 * Vh + Vc - cap_volume(xL / R) - farVolume, c.cylMean);
    }
    if (xL <= capStart) {
        const double Vc = cylinder_volume(c, c.Lcyl + R - xL);
        return ratio_or(c.sphereMean * Vh + c.cylMean * Vc - farContent, Vh + Vc - farVolume, c.cylMean);
    }
    double nearContent, nearVolume;
    second_cap_beyond(c, xL, &nearContent, &nearVolume);
    return ratio_or(nearContent - farContent, nearVolume - farVolume, c.sphereMean);
}

bool valid_call(int Nn, int s, int a, double rmax, const char* who)
{
    if (Nn >= 1 && Nn <= HE_MAX_INTERVALS && s >= 0 && s < MAXSETS && a >= 0 && a < MAXHE && rmax > 0.0)
        return true;
    std::printf("%s: sample %d analysis %d with %d intervals and radius %g m is outside the model\n", who, s, a,
                Nn, rmax);
    return false;
}

Crystal make_crystal(int Nn, double Lc01, double* rA, double* HeP1, double* HeCyl, double rmax,
                     double time_max, double HeA_av, double HeProdSUM, float fullLength)
{
    Crystal c;
    c.R = rmax;
    c.Ltotal = crystal_length(Lc01, rmax, fullLength);
    c.Lcyl = c.Ltotal - 2.0 * rmax;
    c.sphereMean = HeA_av;
    c.cylMean = cylinder_mean(rA, HeCyl, Nn, rmax);
    c.produced = HeProdSUM;
    c.span = time_max;
    c.Nn = Nn;
    c.sphere = HeP1;
    if (fragmentProduction) {
        c.made = fragmentProduction;
        c.madeCylMean = cylinder_mean(rA, fragmentProduction, Nn, rmax);
    }
    return c;
}

// The observed age of a broken analysis and how its prediction is made.
struct Observation {
    double age, error;
    bool plain;       // fitting data: a prediction inside the range follows the observation
    bool exactShape;  // synthetic data or a plotted forward run: the fragment's shape decides
};

// Checks the call and gathers the crystal and the observation both age
// ranges start from; false (reported) when the call is outside the model.
bool range_inputs(const char* who, int Nn, int s, int a, double Lc01, double* rA, double* HeP1, double* HeCyl,
                  double rmax, double time_max, double HeA_av, double HeProdSUM, float fullLength, Crystal* c,
                  Observation* o)
{
    if (!valid_call(Nn, s, a, rmax, who)) return false;
    *c = make_crystal(Nn, Lc01, rA, HeP1, HeCyl, rmax, time_max, HeA_av, HeProdSUM, fullLength);
    o->age = MHe_obs[a][3][s];
    o->error = MHe_obs[a][4][s];
    o->plain = (GEN_SYNTHETIC == 0 && NoPlotData == 0);
    o->exactShape = (GEN_SYNTHETIC != 0 || (ForwardCalculation && NoPlotData));
    return true;
}

// The observed age with a perturbation of half its error.
double perturbed(double observed, double error)
{
    float z[1];
    NORMAL(1, &IX, &IY, &IZ, z);
    return observed + 0.5 * z[0] * error;
}

}  // namespace

void SetFragmentProduction(const double* made)
{
    fragmentProduction = made;
}

void Do_MC_Integration(double* MCsum, double* sk, int Nn, double* HeP1, double frac, double xchop)
{
    SEED = HE_MC_SEED;
    *MCsum = 0.0;
    *sk = 0.0;
    if (Nn < 1) return;
    int count = 0;
    double mean = 0.0, m2 = 0.0;
    for (int p = 0; p < HE_MC_POINTS; p++) {
        const double x = ran3(&SEED) * frac + xchop;
        const double y = ran3(&SEED);
        const double z = ran3(&SEED);
        const double rho = std::sqrt(x * x + y * y + z * z);
        if (rho > 1.0 || x < xchop) continue;
        int i = static_cast<int>(rho * Nn);
        if (i >= Nn) i = Nn - 1;
        const double value = 0.5 * (HeP1[i] + HeP1[i + 1]);
        count++;
        const double d = value - mean;
        mean += d / count;
        m2 += d * (value - mean);
    }
    *MCsum = mean;
    const double variance = count > 1 ? m2 / (count - 1) : 0.0;
    *sk = std::sqrt(variance / HE_MC_POINTS);
}

void GetAgeRange1T(int Nn, int Nsample, int Nanalysis, double Lc01, double* rA, double* HeP1, double* HeCyl,
                   double rmax, double time_max, double HeA_av, double HeProdSUM, float* PredHeAge,
                   float* FullLength)
{
    Crystal c;
    Observation o;
    if (!range_inputs("GetAgeRange1T", Nn, Nsample, Nanalysis, Lc01, rA, HeP1, HeCyl, rmax, time_max, HeA_av,
                      HeProdSUM, *FullLength, &c, &o))
        return;
    const bool given = (*FullLength < 0.0f);

    const double Amax = age_of(c, [](const Crystal& k) { return hemisphere_and_cylinder(k, k.Lcyl); });
    if (o.age > Amax && o.plain) {
        *PredHeAge = static_cast<float>(Amax);
        store_length(FullLength, c.Ltotal);
        return;
    }
    double Amin = age_of(c, [Lc01](const Crystal& k) { return hemisphere_and_cylinder(k, Lc01 - k.R); });
    if (Lc01 < c.R || Lc01 > c.Lcyl + c.R || o.exactShape)
        Amin = age_of(c, [Lc01](const Crystal& k) { return one_termination_mean(k, Lc01); });
    if (o.age < Amin || o.exactShape || given)
        *PredHeAge = static_cast<float>(Amin);
    else
        *PredHeAge = static_cast<float>(perturbed(o.age, o.error));
    store_length(FullLength, c.Ltotal);
}

void GetAgeRange0T(int Nn, int Nsample, int Nanalysis, double Lc01, double* rA, double* HeP1, double* HeCyl,
                   double rmax, double time_max, double HeA_av, double HeProdSUM, float* PredHeAge,
                   float* FullLength)
{
    Crystal c;
    Observation o;
    if (!range_inputs("GetAgeRange0T", Nn, Nsample, Nanalysis, Lc01, rA, HeP1, HeCyl, rmax, time_max, HeA_av,
                      HeProdSUM, *FullLength, &c, &o))
        return;

    const double Amax = age_of(c, [](const Crystal& k) { return k.cylMean; });
    store_length(FullLength, c.Ltotal);
    if (o.age > Amax && o.plain) {
        *PredHeAge = static_cast<float>(Amax);
        return;
    }
    double xL = 0.0, xR = Lc01;
    const double offsetUm = BrokenCrystalSize[Nsample][Nanalysis][3];
    const bool placed = offsetUm > kPlacedOffsetUm;
    if (placed) {
        xL += offsetUm * 1e-6;
        xR += offsetUm * 1e-6;
    }
    if (xR > kLengthSlack * c.Ltotal) {
        // A fragment cannot reach past the crystal's tip: slide it back.
        xR = c.Ltotal;
        xL = std::fmax(0.0, c.Ltotal - Lc01);
    }
    const double Amin = age_of(c, [xL, xR](const Crystal& k) { return piece_mean(k, xL, xR); });
    double age = Amin;
    if (o.age >= Amin && o.age <= Amax && o.plain) age = perturbed(o.age, o.error);
    if (o.exactShape && !placed) {
        double a = 1.0 - c.R / Lc01;
        if (!(a > 0.0)) a = kMinShape;
        const double b = 1.0 / (1.0 - a);
        const double v = 1.0 - std::pow(b, -ran3(&SEED));
        age = Amin + (Amax - Amin) * v / a;
    }
    *PredHeAge = static_cast<float>(age);
}
