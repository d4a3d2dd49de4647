#pragma once
// What a helium grain's shown values must be, worked out here from the
// physics and not from the sheet's code: the age equation by atoms with the
// program's decay constants, the alpha ejection distance weighted by each
// chain's alpha production, the sphere's Ft, the equivalent radius of a
// prism (3V/S), the grain's mass, and the units of the amounts.

#include "he_parents.h"

#include <cmath>

namespace he_physics {

const double Avogadro = 6.022e23;
const double MolarVolume = 22413.6; // cc per mole at STP
const double SecondsPerMa = 365.25 * 86400.0 * 1e6;
const double MolarMass[3] = {he_parents::kMolarU, he_parents::kMolarTh, he_parents::kMolarSm};

// He atoms per gram a grain of U, Th, Sm ppm makes in t Ma.
inline double atomsMade(double t, double U, double Th, double Sm)
{
    using namespace he_parents;
    const double seconds = t * SecondsPerMa;
    const double uranium = U * 1e-6 * Avogadro / kMolarU;
    const double u238 = uranium * kU238U235Ratio / (kU238U235Ratio + 1.0), u235 = uranium / (kU238U235Ratio + 1.0);
    const double th = Th * 1e-6 * Avogadro / kMolarTh, sm = Sm * 1e-6 * Avogadro / kMolarSm;
    return 8.0 * u238 * std::expm1(kLambdaU238 * seconds) + 7.0 * u235 * std::expm1(kLambdaU235 * seconds)
           + 6.0 * th * std::expm1(kLambdaTh232 * seconds) + 0.1499 * sm * std::expm1(kLambdaSm147 * seconds);
}

// The age (Ma) of He ncc per gram in a grain of U, Th, Sm ppm, by bisection;
// -1 when the parents do not make that much He in 9200 Ma.
inline double age(double heNccPerGram, double U, double Th, double Sm)
{
    const double atoms = heNccPerGram * 1e-9 / MolarVolume * Avogadro;
    double young = 0.0, old = 9200.0;
    if (!(atomsMade(old, U, Th, Sm) >= atoms))
        return -1.0;
    for (int k = 0; k < 200; ++k) {
        const double mid = 0.5 * (young + old);
        (atomsMade(mid, U, Th, Sm) < atoms ? young : old) = mid;
    }
    return 0.5 * (young + old);
}

// Mean stopping distance (microns) of the alphas of U, Th, Sm ppm: each
// chain's distance weighted by its alphas per second. Apatite (1) and zircon
// (2) have their stopping distances; other minerals none.
inline double ejection(double U, double Th, double Sm, int mineral)
{
    using namespace he_parents;
    const double apatite[4] = {18.81, 21.8, 22.25, 5.93}, zircon[4] = {15.55, 18.05, 18.43, 4.76};
    if (mineral != 1 && mineral != 2)
        return 0.0;
    const double *stop = mineral == 1 ? apatite : zircon;
    const double uranium = U / kMolarU;
    const double made[4] = {8.0 * kLambdaU238 * uranium * kU238U235Ratio / (kU238U235Ratio + 1.0),
                            7.0 * kLambdaU235 * uranium / (kU238U235Ratio + 1.0), 6.0 * kLambdaTh232 * Th / kMolarTh,
                            0.1499 * kLambdaSm147 * Sm / kMolarSm};
    double distance = 0.0, sum = 0.0;
    for (int k = 0; k < 4; ++k) {
        distance += stop[k] * made[k];
        sum += made[k];
    }
    return sum > 0 ? distance / sum : 0.0;
}

// Alphas a sphere of radius R keeps from a mean stopping distance S
// (Farley et al. 1996): 1 - 3/4 x + 1/16 x^3 with x = S / R; none once
// the sphere is smaller than S / 2.
inline double sphereFt(double S, double R)
{
    if (!(S > 0))
        return 1.0;
    if (R <= 0.5 * S)
        return 0.0;
    const double x = S / R;
    return 1.0 - 0.75 * x + x * x * x / 16.0;
}

// The radius of the sphere with the prism's surface-to-volume ratio: 3V/S.
inline double prismRadius(double L, double W, double T)
{
    const double volume = L * W * T, surface = 2.0 * (L * W + L * T + W * T);
    return 3.0 * volume / surface;
}

// Grams of a grain of the volume (cubic microns).
inline double grams(double cubicMicrons, int mineral)
{
    const double density = mineral == 2 ? 4.65 : 3.2; // g per cc
    return density * cubicMicrons * 1e-12;
}

// A parent given as nmol (1) or atoms (2) of the whole grain, in ppm.
inline double ppmOf(double amount, int unit, int parent, double grainGrams)
{
    const double moles = unit == 1 ? amount * 1e-9 : unit == 2 ? amount / Avogadro : 0.0;
    return unit == 0 ? amount : moles * MolarMass[parent] / grainGrams * 1e6;
}

// He given in ncc/gm (0), ncc (1), nmol/gm (2), nmol (3) or atoms (4), in ncc per gram.
inline double nccPerGramOf(double amount, int unit, double grainGrams)
{
    switch (unit) {
    case 1: return amount / grainGrams;
    case 2: return amount * MolarVolume;
    case 3: return amount * MolarVolume / grainGrams;
    case 4: return amount / Avogadro * MolarVolume * 1e9 / grainGrams;
    default: return amount;
    }
}

inline bool near(double value, double expected, double relative = 1e-4)
{
    return std::fabs(value - expected) <= relative * std::fabs(expected) + 1e-12;
}

} // namespace he_physics
