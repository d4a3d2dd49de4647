// Damage annealing for the He grain model: the reduced length a damage
// generation reaches after a time at a temperature, the equivalent time that
// carries a reduced length into the next step, and the reduced density that
// weights the generation. Times in seconds, temperatures in kelvin.
#include "hediff.h"

#include <cmath>

#include "numerics.h"

// Per-analysis coefficients of the three-coefficient law (damage code 4),
// loaded by the grain model before it anneals.
double c0G = 0.0, c1G = 0.0, c2G = 0.0;

namespace {

// Constants of the fanning curvilinear relation (Ketcham et al. 1999 form).
struct FanningConstants {
    double c0, c1, c2, c3, alpha, invAlpha;
};

// Ketcham et al. (2007a), Table 5c.
constexpr FanningConstants kApatite = {0.39528, 0.01073, -65.12969, -7.91715, 0.04672, 1.0 / 0.04672};
// Guenthner et al. (2013), zircon, with the constants as Guenthner provided
// them (C0 = 6.24534, C2 = -314.93688, alpha = -0.057206897).
constexpr FanningConstants kZircon = {6.24534, -0.11977, -314.93688, -14.2868, -0.057206897,
                                      1.0 / -0.057206897};

// Laslett et al. (1987), Durango: alpha 0.35, beta 2.7, c0 -4.87,
// c1 1.68e-4, c2 -28.12 (written +28.12 for ln t + c2 below).
constexpr double kLasBeta = 2.7;
constexpr double kLasAlpha = 0.35;
constexpr double kLasInvAlpha = 2.85714286;
constexpr double kLasInvBeta = 0.37037037;
constexpr double kLasC0 = -4.87;
constexpr double kLasC1 = 0.000168;
constexpr double kLasC2 = 28.12;

bool usesFanningLaw(int RD) { return RD <= 3 || RD == 5; }

const FanningConstants& fanningConstants(int RD) { return RD == 3 ? kZircon : kApatite; }

double fanningValue(double lnTime, double lnTemp, const FanningConstants& k) {
    return k.c0 - k.c1 * (lnTime - k.c2) / (lnTemp + k.c3);
}

double fanningLength(double p, const FanningConstants& k) {
    if (!(p > 0.0)) return 0.0;
    return 1.0 / (std::pow(p, k.invAlpha) + 1.0);
}

double fanningAnneal(double time, double temp, const FanningConstants& k) {
    return fanningLength(fanningValue(std::log(time), std::log(temp), k), k);
}

double fanningEquivTime(double r, double temp, const FanningConstants& k) {
    const double g = std::pow(1.0 / r - 1.0, k.alpha);
    return std::exp(k.c2 - (std::log(temp) + k.c3) * (g - k.c0) / k.c1);
}

double perAnalysisAnneal(double time, double temp) {
    const double p = 1.0 - std::exp(c0G + c1G * std::log(time / secmy) + c2G / temp);
    return p > 0.0 ? p : 0.0;
}

double perAnalysisEquivTime(double r, double temp) {
    return std::exp((std::log(1.0 - r) - c0G - c2G / temp) / c1G) * secmy;
}

double laslettAnneal(double time, double temp) {
    double q = 1.0 + kLasAlpha * (kLasC1 * temp * (std::log(time) + kLasC2) + kLasC0);
    q = std::pow(q, kLasInvAlpha);
    q = 1.0 - kLasBeta * q;
    if (!(q > 0.0)) return 0.0;
    return std::pow(q, kLasInvBeta);
}

double laslettEquivTime(double r, double temp) {
    const double g = (1.0 - std::pow(r, kLasBeta)) / kLasBeta;
    const double x = kLasInvAlpha * (std::pow(g, kLasAlpha) - 1.0);
    return std::exp((x - kLasC0) / kLasC1 / temp - kLasC2);
}

}  // namespace

// A code above 6 has no annealing law: the damage is kept whole (reduced
// length 1), which leaves the grain's diffusivity at its undamaged-track value
// rather than inventing a law.
double FTanneal(double time, double temp, int RD) {
    if (usesFanningLaw(RD)) return fanningAnneal(time, temp, fanningConstants(RD));
    if (RD == 4) return perAnalysisAnneal(time, temp);
    if (RD == 6) return laslettAnneal(time, temp);
    return 1.0;
}

// No finite time gives r = 1 (not yet annealed: 0 s) or r = 0 (erased: the
// longest representable time), so both ends are answered by their limits;
// the grain model only asks for r strictly between them.
double EquivTime(double r, double temp, int RD) {
    if (r >= 1.0) return 0.0;
    if (r <= 0.0) return HUGE_VAL;
    if (usesFanningLaw(RD)) return fanningEquivTime(r, temp, fanningConstants(RD));
    if (RD == 4) return perAnalysisEquivTime(r, temp);
    if (RD == 6) return laslettEquivTime(r, temp);
    return 0.0;
}

bool DamageLawIsFanning(int RD) { return usesFanningLaw(RD); }

double FanningDamageValue(double lnTime, double lnTemp, int RD) {
    return fanningValue(lnTime, lnTemp, fanningConstants(RD));
}

FanningDamageStep FanningDamageStepAt(double lnDt, double lnTemp, int RD, double dLnTemp) {
    const FanningConstants& k = fanningConstants(RD);
    FanningDamageStep step;
    step.c0 = k.c0;
    step.c2 = k.c2;
    step.lnTimePerValue = -(lnTemp + k.c3) / k.c1;
    step.valuePerLnTime = -k.c1 / (lnTemp + k.c3);
    step.lnDt = lnDt;
    step.invW = -1.0 / (lnTemp + k.c3);
    step.convexity = dLnTemp * dLnTemp / 24.0;
    return step;
}

double FanningDamageLength(double p, int RD) { return fanningLength(p, fanningConstants(RD)); }

double FanningDamageLengthSlope(double p, int RD) {
    const FanningConstants& k = fanningConstants(RD);
    const double q = std::pow(p, k.invAlpha);  // L = 1 / (q + 1)
    const double L = 1.0 / (q + 1.0);
    return -L * L * k.invAlpha * q / p;
}

double RcDensity(double cParLen, int RD) {
    double d;
    if (RD == 3) {
        // Zircon (Guenthner et al. 2013): none below the total-annealing length 0.36.
        d = cParLen >= 0.36 ? 1.25 * (cParLen - 0.2) : 0.0;
    } else if (RD == 6) {
        d = cParLen > 0.65 ? cParLen : (cParLen - 0.44) / 0.3231;
    } else if (cParLen > 0.757) {
        d = 1.6 * cParLen - 0.599;
    } else if (cParLen >= 0.55) {
        d = 9.205 * cParLen * cParLen - 9.157 * cParLen + 2.269;
    } else {
        d = 0.0;
    }
    return d < 0.0 ? 0.0 : d;
}
