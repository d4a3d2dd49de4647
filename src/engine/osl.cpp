// Luminescence models and the "OS" companion-file reader.

#include "osl.h"
#include "input_limits.h"

#include "forward_resolution.h"

#include "text_lines.h"
#include "units.h"
#include "checked_file.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <limits>
#include <vector>

// ---- State -----------------------------------------------------------------------
double oslsd[MAXSETS][NOSLPAR + 1];
double oslsample[MAXSETS][NOSLPAR + 1];
double OSLObs[MAXSETS][OSL_MAX_ANALYSES][2];
int NStepsLast[MAXSETS];
int OSLwrite = 0;
FILE* oslfp = nullptr;
float OSLAGE[MAXSETS];
double OSLMisfit[MAXSETS];
double OSLPredicted[MAXSETS][OSL_MAX_ANALYSES];
double OSLPredictedStore[MAXSETS][OSL_MAX_ANALYSES];
OslDraws OSLDraws[MAXSETS];
OslDraws OSLDrawsStore[MAXSETS];
char OSLFileMessage[1200];

namespace {

// ---- Constants ---------------------------------------------------------------------
// Single trap, first-order kinetics: trapping towards saturation at the
// rate 1/tau and thermal eviction s exp(-E / (k T)) (Randall & Wilkins 1945),
// dn/dt = (1 - n) / tau - s exp(-E / (k T)) n, as trapped-charge
// thermochronometry first used it (Herman et al. 2010).
// Single-trap model.
constexpr double kOslTrapDepth = 0.89;                  // eV
constexpr double kOslFrequency = 1416165120000000.0;    // per Myr
constexpr double kOslBoltzmann = 8.617e-05;             // eV/K
constexpr double kOslGrowth = 3.3333333333333335;       // per Myr (10/3)
constexpr double kOslClosureK = 333.15;                 // K
constexpr int kOslSubsteps = 100;

// Full model.
constexpr double kBoltzmann = 8.617343e-05;             // eV/K
constexpr double kDistMin = 0.01, kDistMax = 2.5;       // dimensionless distances r'
constexpr double kFastLoss = 1000.0;                    // per Myr: such distances keep nothing
constexpr double kOscillationShare = 0.05;
// Refinement doubles the sub-steps until two successive passes predict the
// present-day fraction within this share of it (or within the floor below, a
// fraction no analysis can tell from zero). The steps are second order, so
// the finer pass is then within about a third of that of the limit, and the
// prediction extrapolated from the two much closer (at most 0.015 % from the
// same paths given with 100 times the points, on 80 seeded histories with
// each of three kinetics). A pass that merely looks right is not enough: a first pass
// without oscillations was once taken as it was and sat up to 5 % from the
// limit. The oscillation count is logged but refines nothing: a curve may keep
// a kink over a hot stretch while its present-day value has long settled.
constexpr double kSettledShare = 2e-3;
constexpr double kSettledFloor = 1e-7;


bool validSet(int s) { return s >= 0 && s < MAXSETS; }

// ---- Log helpers --------------------------------------------------------------------
void logTo(FILE* fp, const char* format, ...) {
  if (!fp) return;
  va_list args;
  va_start(args, format);
  std::vfprintf(fp, format, args);
  va_end(args);
}

FILE* openRunFile(const char* name, const char* mode) {
  char path[PATHBUF + 64];
  const char* prefix = myfoo ? myfoo : "";
  int written = std::snprintf(path, sizeof path, "%s%s", prefix, name);
  if (written < 0 || written >= static_cast<int>(sizeof path)) return nullptr;
  return OpenOutputFile(path, mode);
}

// ---- Exponential step ---------------------------------------------------------------
// One step of dn/dt = f(t, n) over h, from f and its slope J = df/dn at the
// step's start and g, the change of f over the step at that n:
// n + h (phi1(hJ) f + phi2(hJ) g), the exponential Rosenbrock-Euler step
// (Hochbruck, Ostermann & Schweitzer 2009). It is exact for a linear law
// whose rates hold over the step and second order otherwise. A trap that
// relaxes within the step lands on the balance of the step's end (not of its
// middle, which would be first order): a trap in balance with a temperature
// that changes by degrees per step, as in a long interval that ends hot, is
// then still right, and the answer does not hang on the history's points.
double exponentialStep(double n, double h, double f, double J, double g) {
  const double z = h * J;
  double phi1, phi2;
  if (std::fabs(z) < 1e-3) {
    phi1 = 1.0 + z * (0.5 + z / 6.0);
    phi2 = 0.5 + z * (1.0 / 6.0 + z / 24.0);
  } else {
    // exp(z) is below double precision's step at 1 from z = -37 on; most
    // distances relax within a step, so this spares most exponentials.
    const double e = z < -40.0 ? -1.0 : std::expm1(z);
    phi1 = e / z;
    phi2 = (e - z) / (z * z);
  }
  return n + h * (phi1 * f + phi2 * g);
}

// ---- Single-trap model --------------------------------------------------------------
double singleTrapLossRate(double kelvin) {
  return kOslFrequency * std::exp(-kOslTrapDepth / (kOslBoltzmann * kelvin));
}

// Trapping towards saturation against thermal loss, dA/dt = g (1 - A) - k(T) A,
// along the straight path from T0 (K) at age0 to T1 at age1 (Ma) in `steps`
// equal steps.
double singleTrapAlong(double A, double age0, double T0, double age1, double T1, int steps) {
  const double h = (age0 - age1) / steps;
  const double dT = (T1 - T0) / steps;
  double loss = singleTrapLossRate(T0);
  for (int j = 1; j <= steps; ++j) {
    const double next = singleTrapLossRate(T0 + j * dT);
    const double rate = kOslGrowth + loss;
    A = exponentialStep(A, h, kOslGrowth - rate * A, -rate, -(next - loss) * A);
    if (A < 0.0) A = 0.0;
    loss = next;
  }
  return A;
}

}  // namespace

// The trap is empty wherever the path is above the closure temperature (which
// also covers the reset temperature above it), judged on the path itself: an
// interval that cools through the closure temperature starts trapping where
// it crosses, one that heats through it empties the trap. Judged on the ends
// of the intervals instead, the age hung on where the history's points fall
// (by tens of per cent once a path passed 60 C).
float osl(double* temperature, double* time, int ntime) {
  const int substeps = kOslSubsteps * static_cast<int>(StepRefinementFactor());
  double A = 0.0;
  for (int i = 1; i <= ntime; ++i) {
    double age0 = time[i - 1], T0 = temperature[i - 1] + KELVIN_OFFSET;
    const double age1 = time[i], T1 = temperature[i] + KELVIN_OFFSET;
    if (T1 > kOslClosureK) {
      A = 0.0;
      continue;
    }
    if (T0 > kOslClosureK) {
      A = 0.0;
      age0 -= (T0 - kOslClosureK) / (T0 - T1) * (age0 - age1);
      T0 = kOslClosureK;
    }
    A = singleTrapAlong(A, age0, T0, age1, T1, substeps);
  }
  // A saturated trap (A rounding to 1) reads as the largest age double
  // precision can tell apart, never as an infinite one.
  double empty = 1.0 - A;
  if (empty < 1e-300) empty = 1e-300;
  return static_cast<float>(std::log(1.0 / empty) / kOslGrowth);
}

// ---- Random numbers of the parameter draw ------------------------------------------------
double ranosl(int* idum) {
  constexpr long M1 = 259200, IA1 = 7141, IC1 = 54773;
  constexpr long M2 = 134456, IA2 = 8121, IC2 = 28411;
  constexpr long M3 = 243000, IA3 = 4561, IC3 = 51349;
  constexpr double RM1 = 1.0 / M1, RM2 = 1.0 / M2;
  static long ix1, ix2, ix3;
  static double r[98];
  static int initialised = 0;

  if (*idum < 0 || !initialised) {
    initialised = 1;
    ix1 = (IC1 - *idum) % M1;
    ix1 = (IA1 * ix1 + IC1) % M1;
    ix2 = ix1 % M2;
    ix1 = (IA1 * ix1 + IC1) % M1;
    ix3 = ix1 % M3;
    for (int j = 1; j <= 97; ++j) {
      ix1 = (IA1 * ix1 + IC1) % M1;
      ix2 = (IA2 * ix2 + IC2) % M2;
      r[j] = (ix1 + ix2 * RM2) * RM1;
    }
    *idum = 1;
  }
  ix1 = (IA1 * ix1 + IC1) % M1;
  ix2 = (IA2 * ix2 + IC2) % M2;
  ix3 = (IA3 * ix3 + IC3) % M3;
  long j = 1 + (97 * ix3) / M3;
  if (j > 97 || j < 1) {
    std::fprintf(stderr, "ranosl: This cannot happen.\n");
    j = j > 97 ? 97 : 1;
  }
  double value = r[j];
  r[j] = (ix1 + ix2 * RM2) * RM1;
  return value;
}

namespace {
int drawSeed = 0;       // the draw's generator; negative re-seeds it
int haveSpare = 0;      // gasdev's second deviate of its last pair
double spare = 0.0;
OslDraws heldDraws[MAXSETS];
bool holding[MAXSETS] = {};
}  // namespace

double gasdev(int* idum) {
  if (haveSpare) {
    haveSpare = 0;
    return spare;
  }
  double x, y, r;
  do {
    x = 2.0 * ranosl(idum) - 1.0;
    y = 2.0 * ranosl(idum) - 1.0;
    r = x * x + y * y;
  } while (r >= 1.0 || r == 0.0);
  double factor = std::sqrt(-2.0 * std::log(r) / r);
  spare = x * factor;
  haveSpare = 1;
  return y * factor;
}

void ranmvn(int N, double* mu, double P[][8], double* v) {
  if (N < 0) N = 0;
  if (N > NOSLPAR) N = NOSLPAR;
  double z[NOSLPAR + 1];
  for (int j = 1; j <= N; ++j) z[j] = gasdev(&drawSeed);
  for (int i = 1; i <= N; ++i) {
    double sum = mu[i];
    for (int j = 1; j <= N; ++j) sum += z[j] * P[j][i];
    v[i] = sum;
  }
}

void cholesky(double A[][8], double U[][8], int N, int* nullity) {
  *nullity = 0;
  if (N < 0) N = 0;
  if (N > NOSLPAR) N = NOSLPAR;
  // The factor is upper triangular: the draw sums over whole columns, so the
  // entries below the diagonal must be zero rather than left as they were.
  for (int row = 1; row <= N; ++row)
    for (int k = 1; k < row; ++k) U[row][k] = 0.0;
  for (int row = 1; row <= N; ++row) {
    double sum = A[row][row];
    for (int j = 1; j < row; ++j) sum -= U[j][row] * U[j][row];
    if (sum > 1e-9) {
      U[row][row] = std::sqrt(sum);
      for (int k = row + 1; k <= N; ++k) {
        double off = A[row][k];
        for (int j = 1; j < row; ++j) off -= U[j][row] * U[j][k];
        U[row][k] = off / U[row][row];
      }
    } else {
      for (int k = row; k <= N; ++k) U[row][k] = 0.0;
      ++*nullity;
    }
  }
}

// ---- Full model ------------------------------------------------------------------------
namespace {

// Full model (King et al. 2016, Quat. Geochronol. 33): for electrons at
// dimensionless distance r' from their nearest recombination centre,
// dn/dt = (Ddot / D0) (1 - n)^a - s exp(-E / (k T)) n^b - s exp(-rho'^(-1/3) r') n,
// the dose response and thermal loss of general order of Guralnik et al.
// (2015) and the athermal tunnelling of Huntley (2006), whose nearest-
// neighbour distances are distributed as p(r') = 3 r'^2 exp(-r'^3).
struct OslKinetics {
  double doseRate;      // per Myr (position 1 times 1000)
  double D0;            // characteristic saturation dose
  double a;             // filling exponent
  double E;             // trap depth (eV)
  double s;             // frequency factor (per second)
  double b;             // kinetic order of thermal loss
  double rho;           // recombination-centre density
  double sPerMyr;       // s in per Myr
};

bool validAnalysis(int a) { return a >= 0 && a < OSL_MAX_ANALYSES; }

// Analysis a's kinetics: its held draw while the set's draws are held, else
// a new draw; either is kept in OSLDraws as the draw that scored it.
OslKinetics drawKinetics(int s, int a) {
  if (validAnalysis(a) && holding[s]) {
    for (int p = 0; p <= NOSLPAR; ++p) oslsample[s][p] = heldDraws[s].p[a][p];
  } else {
    for (int p = 0; p <= NOSLPAR; ++p) oslsample[s][p] = p == 0 ? 0.0 : oslmean[s][p];
    ranmvn(NOSLPAR, oslmean[s], oslcholesky[s], oslsample[s]);
  }
  if (validAnalysis(a))
    for (int p = 0; p <= NOSLPAR; ++p) OSLDraws[s].p[a][p] = oslsample[s][p];
  OslKinetics k;
  k.doseRate = 1000.0 * oslsample[s][1];
  k.D0 = oslsample[s][2];
  k.a = oslsample[s][3];
  k.E = oslsample[s][4];
  k.s = std::pow(10.0, oslsample[s][5]);
  k.b = oslsample[s][6];
  k.rho = std::pow(10.0, oslsample[s][7]);
  k.sPerMyr = k.s * SECONDS_PER_MYR;
  return k;
}

// Distances r', their weights p(r') and athermal loss rates 1/tau.
struct Distances {
  double weight[OSL_NDIST];
  double tunnelRate[OSL_NDIST];
  double weightSum;
};

void fillDistances(const OslKinetics& k, Distances* d) {
  d->weightSum = 0.0;
  double cubeRootFactor = std::pow(k.rho, -1.0 / 3.0);
  for (int i = 0; i < OSL_NDIST; ++i) {
    double r = kDistMin + i * (kDistMax - kDistMin) / (OSL_NDIST - 1);
    d->weight[i] = 3.0 * r * r * std::exp(-r * r * r);
    d->weightSum += d->weight[i];
    d->tunnelRate[i] = k.sPerMyr * std::exp(-cubeRootFactor * r);
  }
}

// Working arrays of one pass; they grow only when a pass needs more points,
// so repeated evaluations of the same history allocate nothing.
struct OslWork {
  std::vector<double> t, T, kth, N;
};

struct PassResult {
  int n = 0;            // sub-steps (points 0..n)
  bool notNumber = false;
  bool infinite = false;
  int oscillations = 0;
  double curveGrid[OSL_NCURVE + 1];
  double curve[OSL_NCURVE + 1];
};

// Cuts every interval of the history into m sub-steps (elapsed time since the
// start of the history, temperature in deg C) and logs the resampling.
int resampleHistory(FILE* log, double* Temp, double* time, int ntime, int m, OslWork* w) {
  int n = m * ntime;
  if (static_cast<int>(w->t.size()) < n + 1) {
    w->t.resize(n + 1);
    w->T.resize(n + 1);
    w->kth.resize(n + 1);
    w->N.resize(n + 1);
  }
  int p = 0;
  for (int i = 1; i <= ntime; ++i) {
    float dt = static_cast<float>((time[i - 1] - time[i]) / m);
    float dT = static_cast<float>((Temp[i] - Temp[i - 1]) / m);
    logTo(log, "%d %d %lf %lf %lf %lf\n", ntime, i, time[i], Temp[i], static_cast<double>(dt),
          static_cast<double>(dT));
    for (int k = 0; k < m; ++k, ++p) {
      w->t[p] = time[0] - time[i - 1] + k * static_cast<double>(dt);
      w->T[p] = Temp[i - 1] + k * static_cast<double>(dT);
    }
  }
  w->t[n] = time[0] - time[ntime];
  w->T[n] = Temp[ntime];
  logTo(log, "Final no of timesteps %d %lf %lf\n", n, w->t[n], w->T[n]);
  return n;
}

// base^order, without the cost of a power for the first order that most
// kinetics are drawn near.
double power(double base, double order) { return order == 1.0 ? base : std::pow(base, order); }

// The slope order * base^(order - 1) of base^order, from `powered`. At base 0
// it is infinite for an order below 1 (the filling term at a full trap, the
// loss term at an empty one), and a step with it would not move n at all: a
// trap drawn with such an order stayed empty (or full) whatever the history.
// There the step is explicit in that term, and follows its slope again once
// n has left the edge.
double powerSlope(double order, double base, double powered) {
  if (base > 0.0) return order * powered / base;
  return order == 1.0 ? 1.0 : 0.0;
}

// Trapped fraction of the whole sample at every point: one integration per
// distance by exponential steps, weighted into N. The thermal rate is taken
// at the points, and its change over each step enters the step.
void integrateTrappedFraction(const OslKinetics& k, const Distances& d, int n, OslWork* w) {
  double r = k.doseRate / k.D0;
  for (int j = 0; j <= n; ++j) w->kth[j] = k.sPerMyr * std::exp(-k.E / (kBoltzmann * (KELVIN_OFFSET + w->T[j])));
  for (int j = 0; j <= n; ++j) w->N[j] = 0.0;
  for (int i = 0; i < OSL_NDIST; ++i) {
    double invTau = d.tunnelRate[i];
    if (invTau > kFastLoss) continue;  // this distance keeps no charge
    double share = d.weight[i] / d.weightSum;
    double frac = 0.0;
    for (int j = 1; j <= n; ++j) {
      const double kth = w->kth[j - 1];
      const double filling = power(1.0 - frac, k.a), held = power(frac, k.b);
      const double f = r * filling - kth * held - frac * invTau;
      const double slope =
          -r * powerSlope(k.a, 1.0 - frac, filling) - kth * powerSlope(k.b, frac, held) - invTau;
      const double dt = std::fabs(w->t[j] - w->t[j - 1]);
      frac = exponentialStep(frac, dt, f, slope, -(w->kth[j] - kth) * held);
      // A linearised filling of order below 1 overshoots a full trap.
      if (frac < 0.0)
        frac = 0.0;
      else if (frac > 1.0)
        frac = 1.0;
      w->N[j] += frac * share;
    }
  }
}

int countOscillations(const OslWork& w, int n) {
  int count = 0;
  for (int j = 2; j <= n - 2; ++j)
    if ((w.N[j - 1] - w.N[j - 2]) * (w.N[j] - w.N[j - 1]) < 0.0) ++count;
  return count;
}

// The curve on 101 equally spaced elapsed times; flags values that are not
// numbers or infinite.
void resampleCurve(const OslWork& w, int n, double startTime, PassResult* res) {
  for (int k = 0; k <= OSL_NCURVE; ++k) {
    res->curveGrid[k] = static_cast<float>(k * startTime / OSL_NCURVE);
    res->curve[k] = 0.0;
  }
  int k = 1;
  for (int j = 1; j <= n && k < OSL_NCURVE; ++j) {
    if (!(w.t[j] > res->curveGrid[k])) continue;
    double span = w.t[j] - w.t[j - 1];
    double value = span != 0.0 ? w.N[j] - (w.t[j] - res->curveGrid[k]) * (w.N[j] - w.N[j - 1]) / span : w.N[j];
    res->curve[k] = value;
    if (std::isnan(value)) res->notNumber = true;
    if (std::isinf(value)) res->infinite = true;
    ++k;
  }
  res->curve[0] = w.N[0];
  res->curve[OSL_NCURVE] = w.N[n];
  if (std::isnan(w.N[n])) res->notNumber = true;
  if (std::isinf(w.N[n])) res->infinite = true;
}

void integrationPass(FILE* log, const OslKinetics& k, const Distances& d, double* Temp, double* time,
                     int ntime, int m, OslWork* w, PassResult* res) {
  logTo(log, "\nNstep Conv small %d total %d\n", m, m * ntime);
  logTo(log, "START \n%d %d %lf %lf\n", ntime, 0, time[0], Temp[0]);
  res->n = resampleHistory(log, Temp, time, ntime, m, w);
  res->notNumber = res->infinite = false;
  integrateTrappedFraction(k, d, res->n, w);
  res->oscillations = countOscillations(*w, res->n);
  resampleCurve(*w, res->n, time[0], res);
  logTo(log, "Ntest nstep %d %d %d %d %lf\n", res->n, res->notNumber ? 1 : 0, res->infinite ? 1 : 0,
        res->oscillations, kOscillationShare * res->n);
}

// False while either prediction is not a finite number (NaN compares false).
bool predictionSettled(double previous, double latest) {
  return std::isfinite(previous) && std::isfinite(latest) &&
         std::fabs(latest - previous) <= std::fmax(kSettledShare * std::fabs(latest), kSettledFloor);
}

// The steps are second order: the pass with twice the sub-steps has a
// quarter of the error, so the limit lies a third of the last change beyond
// it (Richardson). Only settled passes are extrapolated, which bounds the
// correction by a third of the settling tolerance.
double extrapolatedPrediction(double coarser, double finer) {
  const double limit = finer + (finer - coarser) / 3.0;
  return std::fmin(std::fmax(limit, 0.0), 1.0);
}

void logHistory(FILE* log, const char* tag, double* Temp, double* time, int ntime) {
  for (int i = 0; i <= ntime; ++i) logTo(log, "%s %d %d %lf %lf\n", tag, ntime, i, time[i], Temp[i]);
}

void writeCurve(int s, int analysis, const PassResult& res) {
  if (!OSLwrite || !oslfp) return;
  std::fprintf(oslfp, "Sample %d Analysis %d %d\n", s, analysis + 1, OSL_NCURVE);
  for (int k = 0; k <= OSL_NCURVE; ++k) std::fprintf(oslfp, "%f\t%f\n", res.curveGrid[k], res.curve[k]);
}

}  // namespace

double oslTovin(int Iteration, int NDATA, int NAnalysis, double* Temp, double* time, int ntime,
                double OSLOBS, double OSLERR, double* OSLMisfit) {
  if (!validSet(NDATA) || ntime < 0) {
    std::fprintf(stderr, "oslTovin: set %d or history of %d points out of range\n", NDATA, ntime + 1);
    *OSLMisfit = OSL_FAILED_MISFIT;
    return 0.0;
  }
  const int s = NDATA;
  std::clock_t started = std::clock();
  FILE* log = openRunFile("OSL_out.txt", "a+");

  OslKinetics k = drawKinetics(s, NAnalysis);
  logTo(log, "Iteration %d\n", Iteration);
  for (int p = 1; p <= NOSLPAR; ++p) logTo(log, "%lf ", oslsample[s][p]);
  logTo(log, "\n");
  logTo(log, "%lg %lg %lg %lg %lg %lg %lg\n", k.doseRate, k.D0, k.a, k.E, k.s, k.b, k.rho);
  logTo(log, "Step last %d small %d total %d", NStepsLast[s], OSL_FIRST_SUBSTEPS, OSL_FIRST_SUBSTEPS * ntime);

  Distances d;
  fillDistances(k, &d);

  static OslWork work;
  static PassResult res;
  int m = OSL_FIRST_SUBSTEPS * static_cast<int>(StepRefinementFactor());
  double prediction = 0.0;
  double previous = std::numeric_limits<double>::quiet_NaN();
  bool settled = false;
  for (int pass = 1; pass <= OSL_MAX_PASSES; ++pass) {
    integrationPass(log, k, d, Temp, time, ntime, m, &work, &res);
    const double latest = work.N[res.n];
    if (predictionSettled(previous, latest)) {
      settled = true;
      logTo(log, "Refinement stopped: the prediction moved %lg between the last two passes\n", latest - previous);
      break;
    }
    previous = latest;
    if (pass == OSL_MAX_PASSES || 2.0 * m * ntime + 1 > OSL_MAX_POINTS) break;
    m *= 2;
    logTo(log, "Not Converged Increasing time step %d %d\n", m, m * ntime);
    logHistory(log, "TtC", Temp, time, ntime);
  }

  prediction = settled ? extrapolatedPrediction(previous, work.N[res.n]) : work.N[res.n];
  res.curve[OSL_NCURVE] = prediction;
  bool usable = std::isfinite(prediction);
  if (!settled)
    logTo(log, "Not converged within the refinement limit (%d sub-steps per interval): %s\n", m,
          usable ? "keeping the last pass" : "no finite prediction");
  if (usable) {
    logTo(log, "%d %d\n", s, OSL_NCURVE);
    logHistory(log, "Tt", Temp, time, ntime);
    double z = (OSLOBS - prediction) / OSLERR;
    *OSLMisfit = -z * z;
    logTo(log, "%lf %lf %lg\n", OSLOBS, prediction, *OSLMisfit);
    writeCurve(s, NAnalysis, res);
  } else {
    prediction = 0.0;
    *OSLMisfit = OSL_FAILED_MISFIT;
    logTo(log, "%lf %lf %lg\n", OSLOBS, prediction, *OSLMisfit);
  }

  NStepsLast[s] = m;
  std::clock_t finished = std::clock();
  logTo(log, "Time = %ld %ld %lg \n", static_cast<long>(started), static_cast<long>(finished),
        static_cast<double>(finished - started) / CLOCKS_PER_SEC);
  if (log) std::fclose(log);
  return prediction;
}

// ---- Driver hooks ----------------------------------------------------------------------------
double LuminescenceLogLikelihood(int s, const double* time, const double* temp, int npoints, int Iteration) {
  if (!validSet(s) || NumberOSL[s] <= 0 || npoints < 1) return 0.0;
  const int ntime = npoints - 1;
  // The models take plain pointers (their historical interface) but only read.
  double* timeIn = const_cast<double*>(time);
  double* tempIn = const_cast<double*>(temp);
  int analyses = NumberOSL[s] < OSL_MAX_ANALYSES ? NumberOSL[s] : OSL_MAX_ANALYSES;
  OSLAGE[s] = osl(tempIn, timeIn, ntime);
  double sum = 0.0;
  for (int a = 0; a < analyses; ++a) {
    double misfit = 0.0;
    OSLPRED[s] = oslTovin(Iteration, s, a, tempIn, timeIn, ntime, OSLObs[s][a][0], OSLObs[s][a][1], &misfit);
    OSLPredicted[s][a] = OSLPRED[s];
    sum += misfit;
  }
  OSLMisfit[s] = sum;
  return sum;
}

void WriteLuminescenceSummary(FILE* fp, int s) {
  if (!fp || !validSet(s) || NumberOSL[s] <= 0) return;
  int analyses = NumberOSL[s] < OSL_MAX_ANALYSES ? NumberOSL[s] : OSL_MAX_ANALYSES;
  for (int a = 0; a < analyses; ++a)
    std::fprintf(fp, "OSL %d %lf %lf %lf %lg %f\n", a + 1, OSLObs[s][a][0], OSLObs[s][a][1], OSLPredicted[s][a],
                 OSLMisfit[s], static_cast<double>(OSLAGE[s]));
}

void StoreLuminescencePredictions(int s) {
  if (!validSet(s)) return;
  for (int a = 0; a < OSL_MAX_ANALYSES; ++a) OSLPredictedStore[s][a] = OSLPredicted[s][a];
  OSLDrawsStore[s] = OSLDraws[s];
}

void RestoreLuminescencePredictions(int s) {
  if (!validSet(s)) return;
  for (int a = 0; a < OSL_MAX_ANALYSES; ++a) OSLPredicted[s][a] = OSLPredictedStore[s][a];
  OSLDraws[s] = OSLDrawsStore[s];
}

bool LuminescenceDrawsHeld(int s) { return validSet(s) && holding[s]; }

void HoldLuminescenceDraws(int s, const OslDraws* draws) {
  if (!validSet(s) || !draws) return;
  heldDraws[s] = *draws;
  holding[s] = true;
}

void ReleaseLuminescenceDraws(void) {
  for (bool& held : holding) held = false;
}

void ReseedLuminescenceDraws(void) {
  drawSeed = -1;
  haveSpare = 0;
}

void AccumulateLuminescenceDraws(int s, int count, OslDraws* mean) {
  if (!validSet(s) || !mean || count < 1) return;
  for (int a = 0; a < OSL_MAX_ANALYSES; ++a)
    for (int p = 1; p <= NOSLPAR; ++p) mean->p[a][p] += (OSLDraws[s].p[a][p] - mean->p[a][p]) / count;
}

// ---- "OS" companion file -----------------------------------------------------------------------
namespace {

void clearLuminescence(int s) {
  NumberOSL[s] = 0;
  HaveOSL[s] = 0;
  OSLDATA[s][0] = OSLDATA[s][1] = 0.0;
  OSLPRED[s] = 0.0;
  for (int a = 0; a < OSL_MAX_ANALYSES; ++a)
    OSLObs[s][a][0] = OSLObs[s][a][1] = OSLPredicted[s][a] = OSLPredictedStore[s][a] = 0.0;
  OSLDraws[s] = OSLDrawsStore[s] = OslDraws{};
  for (int p = 0; p <= NOSLPAR; ++p) {
    oslmean[s][p] = oslsd[s][p] = oslsample[s][p] = 0.0;
    for (int q = 0; q <= NOSLPAR; ++q) oslcovar[s][p][q] = oslcholesky[s][p][q] = 0.0;
  }
}

// Below this the squared misfit of a trapped fraction can pass any bound.
constexpr double kSmallestFractionError = 1e-6;

int readAnalyses(TextFile* cf, int s) {
  int count = 0;
  if (CompanionReadInt(cf, &count, 1, OSL_MAX_ANALYSES, "the number of analyses")) return 1;
  for (int a = 0; a < count; ++a) {
    double v[2];
    if (CompanionReadNumbers(cf, v, 2, "an analysis line (observed value, error)")) return 1;
    if (v[1] <= 0.0) return TextFail(cf, "the error of analysis %d must be positive, found %g", a + 1, v[1]);
    // A trapped fraction, scored as ((observed - predicted) / error) squared.
    if (v[0] < 0.0 || v[0] > 1.0)
      return TextFail(cf, "the observed trapped fraction of analysis %d is %g, outside 0 to 1", a + 1, v[0]);
    if (v[1] < kSmallestFractionError)
      return TextFail(cf, "the error of analysis %d is %g, below %g", a + 1, v[1], kSmallestFractionError);
    OSLObs[s][a][0] = v[0];
    OSLObs[s][a][1] = v[1];
  }
  NumberOSL[s] = count;
  return 0;
}

// Parameters 5 and 7 are the decimal logarithms of the frequency factor s
// (per second) and of the recombination-centre density; the model raises 10
// to the drawn values, and s per Myr is some 1e13 times larger. Draws within
// ten standard deviations of the mean stay far inside double precision when
// they stay within +-100 (the values in use lie near 12 and -5.5).
constexpr double kWidestLog10 = 100.0;
constexpr double kDrawReach = 10.0;

bool isLog10Parameter(int p) { return p == 5 || p == 7; }

// Parameter p's draws (variance 0 while only the means line is read).
int checkLog10Reach(TextFile* cf, int s, int p, double variance) {
  if (!isLog10Parameter(p) || std::fabs(oslmean[s][p]) + kDrawReach * std::sqrt(variance) <= kWidestLog10) return 0;
  return TextFail(cf, "parameter %d is a decimal logarithm: %g with variance %g reaches past +-%g", p, oslmean[s][p],
                  variance, kWidestLog10);
}

// The means no sample has: dose rate, trap depth and kinetic order.
int checkKineticMeans(TextFile* cf, int s) {
  const double doseRate = oslmean[s][1], depth = oslmean[s][4], order = oslmean[s][6];
  if (!(doseRate > 0.0 && doseRate <= LARGEST_DOSE_RATE_GY_PER_KA))
    return TextFail(cf, "the dose rate %g Gy/ka lies outside 0 (not included) to %g Gy/ka", doseRate,
                    LARGEST_DOSE_RATE_GY_PER_KA);
  if (!(depth > 0.0 && depth <= DEEPEST_TRAP_EV))
    return TextFail(cf, "the trap depth E %g eV lies outside 0 (not included) to %g eV", depth, DEEPEST_TRAP_EV);
  if (!(order > 0.0 && order <= HIGHEST_KINETIC_ORDER))
    return TextFail(cf, "the kinetic order b %g lies outside 0 (not included) to %g", order, HIGHEST_KINETIC_ORDER);
  return 0;
}

int readKinetics(TextFile* cf, int s) {
  double v[NOSLPAR];
  if (CompanionReadNumbers(cf, v, NOSLPAR, "the line of the seven kinetic means")) return 1;
  for (int p = 1; p <= NOSLPAR; ++p) oslmean[s][p] = v[p - 1];
  if (oslmean[s][2] <= 0.0) return TextFail(cf, "the saturation dose D0 must be positive, found %g", oslmean[s][2]);
  if (checkKineticMeans(cf, s)) return 1;
  for (int p = 1; p <= NOSLPAR; ++p)
    if (checkLog10Reach(cf, s, p, 0.0)) return 1;
  for (int row = 1; row <= NOSLPAR; ++row) {
    if (CompanionReadNumbers(cf, v, NOSLPAR, "a covariance row")) return 1;
    for (int col = 1; col <= NOSLPAR; ++col) oslcovar[s][row][col] = v[col - 1];
    if (oslcovar[s][row][row] < 0.0)
      return TextFail(cf, "the variance of parameter %d is negative (%g)", row, oslcovar[s][row][row]);
    if (checkLog10Reach(cf, s, row, oslcovar[s][row][row])) return 1;
    for (int col = 1; col < row; ++col) {
      double upper = oslcovar[s][col][row], lower = oslcovar[s][row][col];
      double scale = std::fmax(1.0, std::fmax(std::fabs(upper), std::fabs(lower)));
      if (std::fabs(upper - lower) > 1e-9 * scale)
        return TextFail(cf, "the covariance is not symmetric: entry (%d,%d) = %g but (%d,%d) = %g", row, col, lower,
                             col, row, upper);
    }
  }
  return 0;
}

}  // namespace

int Get_OSLData(const char* path, int sample) {
  TextFile cf;
  if (!validSet(sample))
    return TextComplain(OSLFileMessage, sizeof OSLFileMessage, 0, path, 0, "sample index %d outside 0 to %d", sample,
                        MAXSETS - 1);
  clearLuminescence(sample);
  if (CompanionOpen(&cf, path, OSLFileMessage, sizeof OSLFileMessage)) return 1;
  int status = readAnalyses(&cf, sample);
  if (!status) status = readKinetics(&cf, sample);
  if (!status) status = CompanionExpectEnd(&cf);
  TextClose(&cf);
  if (status) {
    clearLuminescence(sample);
    return 1;
  }
  for (int p = 1; p <= NOSLPAR; ++p) {
    oslsd[sample][p] = std::sqrt(oslcovar[sample][p][p]);
    oslsample[sample][p] = oslmean[sample][p];
  }
  int nullity = 0;
  cholesky(oslcovar[sample], oslcholesky[sample], NOSLPAR, &nullity);
  OSLDATA[sample][0] = OSLObs[sample][0][0];
  OSLDATA[sample][1] = OSLObs[sample][0][1];
  HaveOSL[sample] = 1;
  HaveOSLData = 1;
  return 0;
}
