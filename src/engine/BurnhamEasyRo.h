#pragma once
// Vitrinite reflectance by distributed-activation-energy kinetics of the
// EasyRo kind: parallel first-order reactions, each with its activation
// energy, frequency factor and initial weight; reflectance = exp(VRa + VRb F)
// of the reacted fraction F.
//
// Use: load a set's reaction table (LoadVitriniteTable, which also clears the
// integrals), call EasyBurnham once per interval of the history, then
// Easyconvert. VitriniteLogLikelihood does the three steps for one set.

#include <cstdio>

#include "run_state.h"

// The reaction table in use. The forward-model driver's globals by origin;
// defined here because only this model reads them.
extern int NEact;                    // number of reactions (0..20)
extern double evalue[MAXVRREACT];    // activation energy, kJ/mol
extern double Avalue[MAXVRREACT];    // frequency factor, per Myr
extern double F[MAXVRREACT];         // initial weight of each reaction
extern double esum[MAXVRREACT];      // accumulated temperature integral (s)
extern float VRa, VRb;               // reflectance law exp(VRa + VRb F)

// Predicted reflectance and log-likelihood term of each set from the latest
// VitriniteLogLikelihood call (the driver copies the prediction into its
// proposal array).
extern double VRPredicted[MAXSETS];
extern double VRLogLikelihood[MAXSETS];

// Adds the interval from t1 (older end) to t2 (younger end), deg C, lasting
// dta Myr, to every reaction's integral.
void EasyBurnham(double t1, double t2, double dta);

// Reflectance (%Ro) from the accumulated integrals.
double Easyconvert();

// Approximate temperature integral from 0 to temp (K) of exp(-E / (R T')) dT'
// for E in kJ/mol.
double Easyintegral(double temp, double E);

// exp(VRa + VRb Fr).
double EasyR_convert(double Fr);

// Loads set s's reaction table and reflectance law into the working globals
// and clears the integrals. A reaction count outside 0..20 in the run state
// is clamped to that range (with a message on stderr).
void LoadVitriniteTable(int s);

// Predicted reflectance of set s along the history of npoints points
// temp[0..npoints-1] (deg C), time[0..npoints-1] (Ma, oldest first).
double VitriniteReflectance(int s, const double* time, const double* temp, int npoints);

// Scores set s: the predicted reflectance goes to VRPredicted[s] (and to
// *predicted when not null); returns He_GLikelihood(prediction, MVR[s],
// MVRErr[s], 2, MVRalpha[s]), also kept in VRLogLikelihood[s]. Returns 0 and
// predicts only when the set has no observed value (MVR[s] <= 0 or
// MVRErr[s] <= 0).
double VitriniteLogLikelihood(int s, const double* time, const double* temp, int npoints, double* predicted);

// Output mode, the set's line of the run summary:
// "VR = %5.3lf %5.3f %4.2f %5.3lf %4.2lf %5.3lf %lg %d GOF %lf\n" with the
// predicted value, the observed value and its error, the mean and spread of
// the prediction over the kept samples (passed in by the sampler's driver),
// the error-scale factor MVRalpha, the set's log-likelihood term, the use flag
// MVRconstrain and the goodness of fit ((pred - obs) / (error x scale))^2;
// "VR = %f\n" with the prediction alone when the set has no observed value.
void WriteVitriniteSummaryLine(FILE* fp, int s, double predictedMean, double predictedSpread);
