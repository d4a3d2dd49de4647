#pragma once
// (U-Th-Sm)/He production, ejection, age equation and likelihood term,
// and the grain diffusion models built on them.

#include "numerics.h"

// Physical constants shared by the He models.
extern double l238, l235, l232, l147, avogadro, secmy;

// Parent amounts walked through a history by the grain model.
extern double U238, U235, T232, Sm;
extern double U238A, U235A, T232A, SmA;
extern double atomsU238, atomsU235, atomsTh232, atomsSm;
extern double *atomsU238FD, *atomsU235FD, *atomsTh232FD, *atomsSmFD;
extern double rmaxsq;

double get_prodF(double time);
// As get_prodF; parts[0..3] receive the shares of 238U, 235U, 232Th and 147Sm.
double get_prodF_parts(double time, double* parts);
double get_prodADAM(double time);
double get_tprod(double time, double U2380, double U2350, double T2320, double Sm1470);
void get_atoms();
void get_atomsFD(int k);
double get_hprod(double time1, double time2);
double get_hprodFD(double time1, double time2, int k);
double diff(double Do, double Ea, double T);
float alpha_eject(double r, double rmax, double he_eject);
double equivalent_sphere(double rcyl, double tcyl, double hcyl);
void set_initial(double *c, int n1);

// Age equation.
extern double He_atoms, U238_atoms, U235_atoms, Th232_atoms, Sm_atoms, fullage;
double Calc_Age(float U_ppm, float Th_ppm, float He_ncc, float Sm_ppm);
float get_age(float t);
float rtflsp(float (*func)(float), float x1, float x2, float xacc);
double He_GLikelihood(float He_age_pred, float He_age_obs, float He_age_error, float Hep, float weight);
double Heatoms_to_Hecc(double He_atoms);

// The age equation on the grain model's own He: the age (Ma) at which the
// parents of the analysis in hand, whose amounts at the start of a history
// of `duration` seconds SetHeAgeParents gave, grow the fraction F of all the
// He they make over that history. A grain that kept everything (F = 1) is as
// old as its history; a grain that kept only recent He is dated by today's
// production rate, not by the history's mean one.
void SetHeAgeParents(double U2380, double U2350, double T2320, double Sm1470);
double HeRetentionAge(double F, double duration);

// Damage annealing (fanning curvilinear, per-analysis and parallel-Arrhenius laws);
// c0G..c2G are the per-analysis coefficients loaded by the grain model.
extern double c0G, c1G, c2G;
double FTanneal(double time, double temp, int RD);
double EquivTime(double r, double temp, int RD);
double RcDensity(double cParLen, int RD);
// The fanning laws (codes 0-3 and 5) carried by their law value p, so that a
// cohort goes from step to step without the reduced length's round trip:
// p after ln(seconds) at ln(kelvin); p after a further step of ln(seconds)
// lnDt at ln(kelvin) (FanningDamageStep; its equivalent time from a table,
// see LogAddExp); and the reduced length of p (0 for p <= 0, as FTanneal).
bool DamageLawIsFanning(int RD);
double FanningDamageValue(double lnTime, double lnTemp, int RD);
// One step of a fanning law at ln(kelvin) lnTemp, as two linear maps worked
// out once for all cohorts: p to the ln of its equivalent time, and back.
//
// A step held at the middle temperature of a step whose ln(kelvin) changes
// by d anneals too little: the law's rate is convex in temperature, and the
// error falls only as the square of the step. With `convexity` d^2/24 each
// cohort is stepped at the w = ln(1/T) - c3 whose rate is the step's mean
// rate to that order, w + convexity (1 - 1/w - q), where q = (p - c0)/c1 and
// 1/w + q is d ln(rate)/dw at the cohort's p; to first order in that shift
// (a few millionths of w for a 0.5 K step) its two maps become
// a = c2 + q (w + shift) and p' = c0 + c1 (1 - shift/w) (ln(e^a + dt) - c2)/w.
struct FanningDamageStep {
    double c0, c2, lnTimePerValue, valuePerLnTime, lnDt;
    double invW = 0.0, convexity = 0.0;  // 1/w; d^2/24 (0: the middle temperature)
    double advance(double p) const
    {
        const double a = c2 + lnTimePerValue * (p - c0);
        const double q = (a - c2) * invW;
        const double shift = convexity * ((1.0 - invW) - q);
        return c0 + valuePerLnTime * (1.0 - shift * invW) * (LogAddExp(a + q * shift, lnDt) - c2);
    }
};
FanningDamageStep FanningDamageStepAt(double lnDt, double lnTemp, int RD, double dLnTemp = 0.0);
double FanningDamageLength(double p, int RD);
// d/dp of FanningDamageLength for p > 0.
double FanningDamageLengthSlope(double p, int RD);
