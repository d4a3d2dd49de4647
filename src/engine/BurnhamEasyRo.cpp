// Vitrinite reflectance: EasyRo-type parallel first-order reactions.

#include "BurnhamEasyRo.h"

#include <cmath>

#include "hediff.h"
#include "units.h"

int NEact = 0;
double evalue[MAXVRREACT];
double Avalue[MAXVRREACT];
double F[MAXVRREACT];
double esum[MAXVRREACT];
float VRa = 0.0f, VRb = 0.0f;
double VRPredicted[MAXSETS];
double VRLogLikelihood[MAXSETS];

namespace {
constexpr double kGasConstant = 0.0083144;        // kJ/(mol K)
// Rational approximation of x e^x E1(x) (Abramowitz and Stegun 5.1.56).
constexpr double kA1 = 2.334733, kA2 = 0.250621, kB1 = 3.330657, kB2 = 1.681534;

bool validSet(int s) { return s >= 0 && s < MAXSETS; }

int reactionsInUse() {
  if (NEact < 0) return 0;
  return NEact > MAXVRREACT ? MAXVRREACT : NEact;
}
}  // namespace

// EASY%Ro, Sweeney & Burnham (1990, AAPG Bull. 74): vitrinite matures by
// parallel first-order reactions of activation energies E_i (20 of 34-72
// kcal/mol, A = 1e13 /s in their table), the converted fraction
// F = sum f_i (1 - exp(-A int exp(-E_i / (R T)) dt)), and %Ro = exp(a + b F)
// (a = -1.6, b = 3.7 in theirs). Over a linear temperature ramp the time
// integral is (1/H) int exp(-E/(R T)) dT, by the approximation of Braun &
// Burnham (1987) through the exponential integral (Abramowitz & Stegun 5.1.56).
double Easyintegral(double temp, double E) {
  double u = E / (kGasConstant * temp);
  return temp * std::exp(-u) * (1.0 - (u * u + kA1 * u + kA2) / (u * u + kB1 * u + kB2));
}

void EasyBurnham(double t1, double t2, double dta) {
  int n = reactionsInUse();
  if (t1 == t2) {
    double h = SECONDS_PER_MYR * dta;
    for (int j = 0; j < n; ++j) esum[j] += std::exp(-evalue[j] / (kGasConstant * (t2 + KELVIN_OFFSET))) * h;
    return;
  }
  // Seconds per degree: its sign follows the temperature change, like the
  // difference of the integrals, so cooling adds as much as heating.
  double h = SECONDS_PER_MYR * dta / (t2 - t1);
  for (int j = 0; j < n; ++j)
    esum[j] += (Easyintegral(t2 + KELVIN_OFFSET, evalue[j]) - Easyintegral(t1 + KELVIN_OFFSET, evalue[j])) * h;
}

double EasyR_convert(double Fr) { return std::exp(VRa + VRb * Fr); }

double Easyconvert() {
  int n = reactionsInUse();
  double Fr = 0.0;
  for (int j = 0; j < n; ++j) Fr += F[j] * (1.0 - std::exp(-(Avalue[j] / SECONDS_PER_MYR) * esum[j]));
  return EasyR_convert(Fr);
}

void LoadVitriniteTable(int s) {
  NEact = 0;
  for (int j = 0; j < MAXVRREACT; ++j) esum[j] = 0.0;
  if (!validSet(s)) {
    std::fprintf(stderr, "LoadVitriniteTable: set %d outside 0 to %d\n", s, MAXSETS - 1);
    VRa = VRb = 0.0f;
    return;
  }
  int n = MNVR_E[s];
  if (n < 0 || n > MAXVRREACT) {
    std::fprintf(stderr, "LoadVitriniteTable: set %d has %d reactions; using %d\n", s, n,
                 n < 0 ? 0 : MAXVRREACT);
    n = n < 0 ? 0 : MAXVRREACT;
  }
  NEact = n;
  for (int j = 0; j < n; ++j) {
    evalue[j] = MVREa[j][s];
    Avalue[j] = MVRA[j][s];
    F[j] = MVRF[j][s];
  }
  VRa = MVRa[s];
  VRb = MVRb[s];
}

double VitriniteReflectance(int s, const double* time, const double* temp, int npoints) {
  LoadVitriniteTable(s);
  for (int i = 1; i < npoints; ++i) EasyBurnham(temp[i - 1], temp[i], time[i - 1] - time[i]);
  return Easyconvert();
}

double VitriniteLogLikelihood(int s, const double* time, const double* temp, int npoints, double* predicted) {
  double prediction = VitriniteReflectance(s, time, temp, npoints);
  if (predicted) *predicted = prediction;
  if (!validSet(s)) return 0.0;
  VRPredicted[s] = prediction;
  VRLogLikelihood[s] = 0.0;
  if (MVR[s] <= 0.0f || MVRErr[s] <= 0.0f) return 0.0;
  VRLogLikelihood[s] = He_GLikelihood(static_cast<float>(prediction), MVR[s], MVRErr[s], 2.0f, MVRalpha[s]);
  return VRLogLikelihood[s];
}

void WriteVitriniteSummaryLine(FILE* fp, int s, double predictedMean, double predictedSpread) {
  if (!fp || !validSet(s)) return;
  double prediction = VRPredicted[s];
  if (MVR[s] <= 0.0f || MVRErr[s] <= 0.0f) {
    std::fprintf(fp, "VR = %f\n", prediction);
    return;
  }
  // A scale of 0 (never set by the reader) would print "inf" into a line the
  // plots parse as numbers; the error alone then measures the fit.
  double scale = MVRalpha[s] > 0.0f ? MVRalpha[s] : 1.0;
  double z = (prediction - MVR[s]) / (static_cast<double>(MVRErr[s]) * scale);
  std::fprintf(fp, "VR = %5.3lf %5.3f %4.2f %5.3lf %4.2lf %5.3lf %lg %d GOF %lf\n", prediction,
               static_cast<double>(MVR[s]), static_cast<double>(MVRErr[s]), predictedMean, predictedSpread,
               static_cast<double>(MVRalpha[s]), VRLogLikelihood[s], MVRconstrain[s], z * z);
}
