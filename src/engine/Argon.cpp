// Multi-domain diffusion model of 40Ar/39Ar (or 4He) step-heating spectra.

#include "Argon.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "forward_resolution.h"
#include "input_limits.h"
#include "text_lines.h"
#include "units.h"
#include "checked_file.h"

double telab[NGRID];
double tilab[NGRID];
double ArSeriesTolerance[MAXSETS];
double ArStepTempIn[MAXSETS][NGRID];
double ArStepDurationIn[MAXSETS][NGRID];
int ARGONDONE = 0;
double ArgonMisfit[MAXSETS];
char ArgonFileMessage[1200];

namespace {

// ---- Constants ---------------------------------------------------------------------
// Total 40K decay constant 5.543e-10 /yr (Steiger & Jaeger 1977).
constexpr double kLambdaAr = 0.0005543;         // per Myr
constexpr double kLambdaHe = 0.000155;          // per Myr (helium multi-domain data)
constexpr double kGasConstant = 0.001987;       // kcal/(mol K)
constexpr double kLabStepSeconds = 600.0;
constexpr double kLabStepMyr = kLabStepSeconds / SECONDS_PER_MYR;
constexpr double kPi = 3.14159265359;
constexpr double kHistoryCutoff = 50.0;
constexpr double kLabCutoff = 60.0;
constexpr double kHotStartC = 500.0;            // histories cooler than this get a hot first point
constexpr double kHotStartLead = 0.1;           // Myr before the first point
// Sub-steps of the history: each changes the diffusivity of the most
// temperature-sensitive domain by at most this factor on a log scale (equal
// steps in 1/T), finer by the refinement. Each sub-step's diffusivity is its
// mean over the sub-step, which keeps the reduced time exact; what a constant
// diffusivity misses is how the gas near the surface follows the diffusivity
// of the moment, which a change of e^0.25 per sub-step keeps near 0.03 %
// of any step age where the sub-step is short against the domain's
// diffusion time (see kDecayStep). A fixed step in kelvins would change the
// diffusivity by a factor of 30 or more per sub-step at low temperature, and
// the answer would move when the same history is given with more points.
constexpr double kLogDiffusivityStep = 0.25;
constexpr double kColdestStepK = 150.0;
// Where a domain still keeps what a sub-step makes, its sub-steps also
// follow the domain's diffusion time. A constant diffusivity dates the gas
// that settles within a sub-step by the sub-step's mean diffusivity instead
// of that of its end: a long hot sub-step before a cooling moved young ages
// by several per cent, and they moved again when the same history was given
// with more points. So each such sub-step is at most kDecayStep of decay of
// the slowest mode (pi^2 D dt / a^2), and where some mode settles within it,
// half its change of ln D times its length is at most kDatingShare of the
// age of its younger end (at most kMostDatingParts parts). Sub-steps whose
// end lies more than kHistoryCutoff / pi^2 of reduced time before the
// present leave the domain nothing and are not split: a long open hold asks
// for no more sub-steps than its last few decay times need.
constexpr double kDecayStep = 0.1;
constexpr double kDatingShare = 4e-3;
constexpr double kMostDatingParts = 1000.0;
constexpr double kBisectLow = 10.0, kBisectHigh = 10000.0;  // deg C
constexpr double kScheduleResolutionC = 1e-6;  // width at which the bracket pins a step's temperature
constexpr int kMaxBisections = 200;             // far past double resolution of the bracket
constexpr int kMaxModes = 50000;                // xi[1..50000], laboratory modes 0..49999
constexpr double kSphereSeriesCoef = 0.6079271018539466;    // 6 / pi^2
constexpr int kMaxSphereTerms = 1000000;

constexpr char kDashes[] = "------------------------------------\n";

bool validSet(int s) { return s >= 0 && s < MAXSETS; }

double decayConstant() { return He43MDD ? kLambdaHe : kLambdaAr; }

double shapeFactor(int geometryCode) { return geometryCode == 2 ? 8.0 : 6.0; }
double diffusivityDivisor(int geometryCode) { return geometryCode == 2 ? 4.0 : 1.0; }

FILE* openRunFile(const char* name, const char* mode) {
  char path[PATHBUF + 64];
  int written = std::snprintf(path, sizeof path, "%s%s", myfoo ? myfoo : "", name);
  if (written < 0 || written >= static_cast<int>(sizeof path)) return nullptr;
  return OpenOutputFile(path, mode);
}

bool setIsUsable(int s) {
  return validSet(s) && ndomains[s] >= 1 && ndomains[s] <= MAXARDOMAINS && labsteps[s] >= 1 &&
         labsteps[s] <= MAXLABSTEPS && (geometry[s] == 1 || geometry[s] == 2);
}

// ---- Schedule derivation ---------------------------------------------------------------
// Release of one domain in the laboratory: sphere, 1 - (6/pi^2) sum exp(-n^2
// pi^2 x) / n^2 (Crank 1975, eq. 6.20), 6 sqrt(x / pi) at the shortest times;
// plane sheet, (2/sqrt(pi)) sqrt(x) early and 1 - (8/pi^2) exp(-(pi^2/4) x)
// late (Fechtig & Kalbitzer 1966; Crank 1975, eq. 4.18). The domains, each
// with its own D0/a^2, E and share of the gas, are the multi-domain model of
// Lovera, Richter & Harrison (1989).
// Fraction released by one domain after reduced time x (D t / a^2).
double sphereRelease(double x) {
  if (x <= 1e-6) return 6.0 * std::sqrt(x / kPi);
  double sum = 0.0;
  for (int n = 1; n <= kMaxSphereTerms; ++n) {
    double nn = static_cast<double>(n) * n;
    double term = kSphereSeriesCoef / nn * std::exp(-nn * kPi * kPi * x);
    sum += term;
    if (term <= 1e-9 * sum) break;
  }
  return 1.0 - sum;
}

double planeRelease(double x, double longTimeRate) {
  if (x < 0.159) return 1.12838 * std::sqrt(x);
  return 1.0 - 0.810569 * std::exp(-longTimeRate * x);
}

// Reduced time of domain j during one 600 s step at T deg C.
double labStepTerm(int s, int j, double T) {
  return (ArD0[s][j] / SECONDS_PER_MYR * kLabStepSeconds) * std::exp(-ArE[s][j] / (kGasConstant * (T + KELVIN_OFFSET)));
}

double bulkRelease(int s, const double* accumulated, double T, double longTimeRate) {
  double released = 0.0, total = 0.0;
  for (int j = 1; j <= ndomains[s]; ++j) {
    double x = accumulated[j] + labStepTerm(s, j, T);
    double f = geometry[s] == 2 ? planeRelease(x, longTimeRate) : sphereRelease(x);
    released += Arfracvolume[s][j] * f;
    total += Arfracvolume[s][j];
  }
  return total > 0.0 ? released / total : 0.0;
}

// Bisects for the temperature (deg C) at which one step brings the release to
// the target: the bracket is narrowed until it pins the temperature, and only
// then is the release there held against the tolerance. Stopping at the first
// temperature whose release lies within the tolerance would accept, for a
// target near full release, any temperature at which the gas is nearly all
// out: the first guess, mid-bracket, already is one. False when the target is
// missed by more than the tolerance (not reachable in the bracket).
bool bisectStep(int s, const double* accumulated, double target, double tolerance, double longTimeRate,
                double* T) {
  double lo = kBisectLow, hi = kBisectHigh;
  for (int it = 0; it < kMaxBisections && hi - lo > kScheduleResolutionC; ++it) {
    double mid = 0.5 * (lo + hi);
    if (target >= bulkRelease(s, accumulated, mid, longTimeRate))
      lo = mid;
    else
      hi = mid;
  }
  *T = 0.5 * (lo + hi);
  double release = bulkRelease(s, accumulated, *T, longTimeRate);
  return std::fabs(release - target) / target <= tolerance;
}

}  // namespace

int DeriveArgonSchedule(int s) {
  if (!setIsUsable(s)) {
    std::snprintf(ArgonFileMessage, sizeof ArgonFileMessage, "set %d has no usable multi-domain data", s);
    return 1;
  }
  double accumulated[MAXARDOMAINS + 1] = {0.0};
  double schedule[NGRID] = {0.0};
  for (int i = 1; i <= labsteps[s]; ++i) {
    double target = goal_loss[s][i] == 1.0 ? 0.9999 : goal_loss[s][i];
    bool first = i == 1;
    double tolerance = first ? 1e-5 : 1e-3;
    double longTimeRate = first ? 2.467401 : 2.4674;
    double T = 0.0;
    if (!(target > 0.0) || !bisectStep(s, accumulated, target, tolerance, longTimeRate, &T)) {
      std::snprintf(ArgonFileMessage, sizeof ArgonFileMessage,
                    "cumulative fraction %g of step %d cannot be reached by a 600 s step between %g and %g C", target,
                    i, kBisectLow, kBisectHigh);
      return i;
    }
    schedule[i] = T + KELVIN_OFFSET;
    for (int j = 1; j <= ndomains[s]; ++j) accumulated[j] += labStepTerm(s, j, T);
  }
  for (int i = 1; i <= labsteps[s]; ++i) telabSTORE[s][i] = schedule[i];
  return 0;
}

namespace {

// ---- Working arrays of one evaluation ------------------------------------------------
// Sized on demand and kept: evaluations of similar histories allocate nothing.
struct ArgonWork {
  std::vector<double> pathTime, pathTemp;   // points 1..P (Ma, K)
  std::vector<double> t, T;                 // sub-step points 1..ns, plus ns + 1 (present)
  std::vector<double> d, zeta;              // per sub-step diffusivity, reduced time to the present
  std::vector<double> dt, reduced;          // per sub-step duration and reduced time d dt (the same for every mode)
  std::vector<double> xi;                   // history terms xi[1..kMaxModes]
  std::vector<std::pair<int, double>> cuts;  // (sub-step, time) where a sub-step is split further
  std::vector<double> splitT, splitTemp;    // the sub-step points with those cuts
  double z[NGRID], tra40[NGRID], ratio[NGRID], step40[NGRID], step39[NGRID];
};

ArgonWork& work() {
  static ArgonWork w;
  if (w.xi.empty()) w.xi.assign(kMaxModes + 1, 0.0);
  return w;
}

// Step 1: the history in K, with a hot first point when it never reaches 500 C.
int buildPath(int ntime, const double* hetime, const double* hetemp, ArgonWork* w) {
  double Tmax = hetemp[0];
  for (int i = 1; i <= ntime; ++i) Tmax = std::fmax(Tmax, hetemp[i]);
  int added = Tmax < kHotStartC ? 1 : 0;
  int P = ntime + 1 + added;
  w->pathTime.assign(P + 1, 0.0);
  w->pathTemp.assign(P + 1, 0.0);
  if (added) {
    w->pathTime[1] = hetime[0] + kHotStartLead;
    w->pathTemp[1] = kHotStartC + KELVIN_OFFSET;
  }
  for (int i = 0; i <= ntime; ++i) {
    w->pathTime[i + 1 + added] = hetime[i];
    w->pathTemp[i + 1 + added] = hetemp[i] + KELVIN_OFFSET;
  }
  return P;
}

void addSubstepPoint(ArgonWork* w, double time, double tempK) {
  w->t.push_back(time);
  w->T.push_back(tempK);
}

// Step 3: sub-step points along each interval, evenly spaced in 1/T so that
// each changes ln D by at most kLogDiffusivityStep for the largest
// activation energy over R, `EoverR` (K). Returns ns; t and T then hold
// points 1..ns and a closing point ns + 1 at the present holding the last
// temperature, past which nothing accumulates.
int buildSubsteps(int P, double EoverR, ArgonWork* w) {
  w->t.assign(1, 0.0);  // index 0 unused
  w->T.assign(1, 0.0);
  const double logStep = kLogDiffusivityStep / StepRefinementFactor();
  for (int p = 1; p < P; ++p) {
    double t0 = w->pathTime[p], t1 = w->pathTime[p + 1];
    double T0 = w->pathTemp[p], T1 = w->pathTemp[p + 1];
    addSubstepPoint(w, t0, T0);
    // Below kColdestStepK no grain diffuses: the change there is not split,
    // and a path towards absolute zero does not ask for endless sub-steps.
    double cold0 = std::fmax(T0, kColdestStepK), cold1 = std::fmax(T1, kColdestStepK);
    double inverseChange = 1.0 / cold1 - 1.0 / cold0;
    int pieces = static_cast<int>(std::ceil(EoverR * std::fabs(inverseChange) / logStep));
    for (int k = 1; k < pieces; ++k) {
      double T = 1.0 / (1.0 / cold0 + inverseChange * k / pieces);
      addSubstepPoint(w, t0 + (T - T0) / (T1 - T0) * (t1 - t0), T);
    }
  }
  addSubstepPoint(w, w->pathTime[P], w->pathTemp[P]);
  int ns = static_cast<int>(w->t.size()) - 1;
  addSubstepPoint(w, 0.0, w->T[ns]);
  return ns;
}

// The largest activation energy over R (K) of the set's domains.
double largestEoverR(int s) {
  double E = 0.0;
  for (int j = 1; j <= ndomains[s]; ++j) E = std::fmax(E, ArE[s][j]);
  return E / kGasConstant;
}

// Mean of exp(-E/(R T)) over a sub-step whose temperature runs linearly
// from T0 to T1 (K): five-point Gauss-Legendre, exact to far below the
// model's other errors for the change of diffusivity a sub-step has.
double meanArrhenius(double EoverR, double T0, double T1) {
  static const double x[5] = {0.0, -0.5384693101056831, 0.5384693101056831, -0.9061798459386640,
                              0.9061798459386640};
  static const double w[5] = {0.5688888888888889, 0.4786286704993665, 0.4786286704993665, 0.2369268850561891,
                              0.2369268850561891};
  if (T0 == T1) return std::exp(-EoverR / T0);
  double sum = 0.0;
  for (int k = 0; k < 5; ++k) sum += w[k] * std::exp(-EoverR / (0.5 * (T0 + T1) + 0.5 * (T1 - T0) * x[k]));
  return 0.5 * sum;
}

// The times (Ma) within sub-step n, from its younger end back, that split
// it for domain j: equal parts of the share of the sub-step whose reduced
// time to the present is below the cutoff, each at most kDecayStep of decay
// of the slowest mode (the diffusivity within a sub-step changes little, so
// equal times are nearly equal reduced times).
void addDiffusionCuts(int n, double reduced, double zetaAfter, double kappa0, ArgonWork* w) {
  const double reach = kHistoryCutoff / kappa0;
  const double step = kDecayStep / StepRefinementFactor();
  if (zetaAfter >= reach || kappa0 * reduced <= step) return;
  const double kept = std::fmin(reduced, reach - zetaAfter);
  const int pieces = static_cast<int>(std::ceil(kappa0 * kept / step));
  const double share = kept / reduced, older = w->t[n], younger = w->t[n + 1];
  const int last = share < 1.0 ? pieces : pieces - 1;
  for (int k = 1; k <= last; ++k) w->cuts.emplace_back(n, younger + (older - younger) * share * k / pieces);
}

// Whether some mode that the series follows both settles within sub-step n
// (kappa times its reduced time at least 1) and still keeps, at the present,
// part of what it made there: the gas of such a mode is dated by the
// sub-step's mean diffusivity instead of the diffusivity of its end.
bool settlesAndKeeps(double reduced, double zetaAfter, double kappa0, double kappaMax) {
  const double fastest = zetaAfter > 0.0 ? std::fmin(kappaMax, kHistoryCutoff / zetaAfter) : kappaMax;
  return reduced > 0.0 && std::fmax(kappa0, 1.0 / reduced) <= fastest;
}

// Splits sub-step n into equal parts so that, in its youngest part, half its
// change of ln D times its length is at most kDatingShare of the part's
// older end's age: what such a mode's gas is misdated by, against its age.
void addDatingCuts(int n, double EoverR, ArgonWork* w) {
  const double older = w->t[n], younger = w->t[n + 1], dt = older - younger;
  const double logChange = EoverR * std::fabs(1.0 / std::fmax(w->T[n], kColdestStepK) -
                                              1.0 / std::fmax(w->T[n + 1], kColdestStepK));
  const double share = kDatingShare / StepRefinementFactor();
  const double A = 0.5 * logChange * dt, B = share * younger, C = share * dt;
  if (!(A > B + C)) return;
  const double parts = B > 0.0 ? (std::sqrt(C * C + 4.0 * A * B) - C) / (2.0 * B) : A / C;
  const int pieces = static_cast<int>(std::ceil(std::fmin(parts, kMostDatingParts)));
  for (int k = 1; k < pieces; ++k) w->cuts.emplace_back(n, younger + dt * k / pieces);
}

// Splits the sub-steps 1..ns where some domain needs them shorter against
// its diffusion time (see kDecayStep). The new points lie on the path, which
// is straight within a sub-step; the closing point ns + 1 stays last.
// Returns the new ns.
int splitByDiffusionTime(int s, int ns, ArgonWork* w) {
  w->cuts.clear();
  const double kappa0 = kPi * kPi;
  const double kappaMax = std::pow((geometry[s] * (kMaxModes - 1) + 1) * kPi, 2);
  for (int j = 1; j <= ndomains[s]; ++j) {
    const double D0 = ArD0[s][j] / diffusivityDivisor(geometry[s]), EoverR = ArE[s][j] / kGasConstant;
    double zetaAfter = 0.0;
    for (int n = ns; n >= 1; --n) {
      const double reduced = D0 * meanArrhenius(EoverR, w->T[n], w->T[n + 1]) * std::fabs(w->t[n + 1] - w->t[n]);
      addDiffusionCuts(n, reduced, zetaAfter, kappa0, w);
      if (settlesAndKeeps(reduced, zetaAfter, kappa0, kappaMax)) addDatingCuts(n, EoverR, w);
      zetaAfter += reduced;
      if (kappa0 * zetaAfter > kHistoryCutoff) break;
    }
  }
  if (w->cuts.empty()) return ns;
  std::sort(w->cuts.begin(), w->cuts.end(), [](const std::pair<int, double>& a, const std::pair<int, double>& b) {
    return a.first != b.first ? a.first < b.first : a.second > b.second;
  });
  w->splitT.assign(1, 0.0);
  w->splitTemp.assign(1, 0.0);
  size_t c = 0;
  for (int n = 1; n <= ns + 1; ++n) {
    w->splitT.push_back(w->t[n]);
    w->splitTemp.push_back(w->T[n]);
    for (; c < w->cuts.size() && w->cuts[c].first == n; ++c) {
      const double time = w->cuts[c].second;
      if (!(time < w->splitT.back() && time > w->t[n + 1])) continue;  // a cut two domains share
      const double along = (w->t[n] - time) / (w->t[n] - w->t[n + 1]);
      w->splitT.push_back(time);
      w->splitTemp.push_back(w->T[n] + (w->T[n + 1] - w->T[n]) * along);
    }
  }
  w->t.swap(w->splitT);
  w->T.swap(w->splitTemp);
  return static_cast<int>(w->t.size()) - 2;
}

// Steps 7.1 and 7.2 for domain j.
void domainDiffusivity(int s, int j, int ns, ArgonWork* w) {
  double D0 = ArD0[s][j] / diffusivityDivisor(geometry[s]);
  w->d.assign(ns + 2, 0.0);
  w->zeta.assign(ns + 2, 0.0);
  w->dt.assign(ns + 2, 0.0);
  w->reduced.assign(ns + 2, 0.0);
  for (int n = 1; n <= ns; ++n) {
    w->d[n] = D0 * meanArrhenius(ArE[s][j] / kGasConstant, w->T[n], w->T[n + 1]);
    w->dt[n] = std::fabs(w->t[n + 1] - w->t[n]);
    w->reduced[n] = w->dt[n] * w->d[n];
  }
  for (int n = ns; n >= 1; --n) w->zeta[n] = w->zeta[n + 1] + w->reduced[n];
}

// Step 7.3: history sum of mode m. The grain holds no argon at the start of
// the history; what it makes from then on and still holds is, after an
// integration by parts of the production against the mode's decay, this sum
// plus exp(-kappa Z), Z the reduced time of the whole history, minus
// exp(-lambda t1). The exp(-kappa Z) part is added here: without it a grain
// that never degassed would seem to have lost its argon.
// Production and diffusive loss of 40Ar over the history in each domain's
// eigenmodes, the reduced time integrated step by step (Lovera, Richter &
// Harrison 1989).
// (exp(y) - 1) / y for |y| < 1. Most sub-steps of a cool history decay by
// less than 1 % in a mode, where the Taylor series to y^7 leaves nothing
// beyond its rounding and costs a fraction of the library's expm1 and the
// division after it.
double expMinusOneOver(double y) {
  if (std::fabs(y) >= 0.01) return std::expm1(y) / y;
  const double y2 = y * y;
  return (1.0 + y * (1.0 / 2.0)) + y2 * ((1.0 / 6.0 + y * (1.0 / 24.0)) +
                                         y2 * ((1.0 / 120.0 + y * (1.0 / 720.0)) +
                                               y2 * (1.0 / 5040.0 + y * (1.0 / 40320.0))));
}

double historyTerm(int m, int ns, int geometryCode, double lambda, const ArgonWork& w) {
  double kappa = (geometryCode * m + 1) * kPi;
  kappa *= kappa;
  double t1 = w.t[1], sum = 0.0;
  if (kappa * w.zeta[1] <= kHistoryCutoff) sum = std::exp(-kappa * w.zeta[1]);
  // From the present back: the reduced time to the present only grows, so
  // once it alone puts a sub-step past the cutoff, every older one is too.
  // Each sub-step's weight exp(-u), u = kappa zeta + (t1 - t) lambda at its
  // younger end, is the next younger one's times the decay exp(-a dt) of
  // the sub-step between them, which the growth needs anyway: one
  // exponential per sub-step and mode instead of two.
  double u = (t1 - w.t[ns + 1]) * lambda;
  double weight = std::exp(-u);
  for (int n = ns; n >= 1; --n) {
    if (kappa * w.zeta[n + 1] > kHistoryCutoff) break;
    const double dt = w.dt[n];
    const double x = kappa * w.reduced[n] - lambda * dt;  // a dt
    // growth / dt = (1 - exp(-a dt)) / (a dt), and decay = exp(-a dt)
    double growth, decay;
    if (x > kHistoryCutoff) {
      growth = 1.0 / x;
      decay = std::exp(-x);
    } else if (std::fabs(x) < 1.0) {
      // Without the cancellation of 1 - exp(-x), nor the 0/0 as a -> 0.
      growth = expMinusOneOver(-x);
      decay = 1.0 - x * growth;
    } else {
      decay = std::exp(-x);
      growth = (1.0 - decay) / x;
    }
    if (u <= kHistoryCutoff) sum += kappa * w.reduced[n] * growth * weight;
    u += x;
    weight *= decay;
  }
  return sum;
}

void interpolateXi(std::vector<double>& xi, int from, int to) {
  const double slope = (xi[to] - xi[from]) / (to - from);
  for (int k = from + 1; k < to; ++k) xi[k] = xi[from] + slope * (k - from);
}

// Modes 0..49 directly, then every fifth mode to 1599 and every 200th to
// 49999, with the modes between filled linearly. They are worked as the
// laboratory series reaches them: a series that converges by mode 1,000
// needs none of the 200th modes, each of which would walk the cool end of
// the history, nor the 48,000 interpolated between them.
struct HistoryTerms {
  int ns, geometryCode;
  double lambda;
  ArgonWork* w;
  int filled = -1;  // the highest mode worked so far

  double at(int mode) {
    while (filled < mode) fillNext();
    return w->xi[mode + 1];
  }

  void fillNext() {
    const int step = filled < 49 ? 1 : (filled < 1599 ? 5 : 200);
    const int m = filled + step;
    w->xi[m + 1] = historyTerm(m, ns, geometryCode, lambda, *w);
    if (step > 1) interpolateXi(w->xi, m + 1 - step, m + 1);
    filled = m;
  }
};

// Whether a sum moved by at most `tolerance` of itself: |now - before| <=
// tolerance |now|, without a division in the series' loop.
bool changesWithin(double now, double before, double tolerance) {
  return std::fabs(now - before) <= tolerance * std::fabs(now);
}

// exp(-z kappa_k) of the laboratory modes k = 0, 1, ..., kappa_k = ((g k +
// 1) pi)^2, by their ratios: from mode k to k + 1 the exponent grows by
// z pi^2 (2 g (g k + 1) + g^2), and that growth by 2 z pi^2 g^2 each mode,
// so two products take the place of an exponential. Followed only while
// z kappa_k stays within the laboratory cutoff (`live`), where neither
// factor comes near the smallest doubles; past it the modes add nothing.
struct ModeDecay {
  double value, ratio, ratioStep;
  bool live = true;
  ModeDecay(int geometryCode, double z) {
    const double g = geometryCode, zPi2 = z * kPi * kPi;
    value = std::exp(-zPi2);
    ratio = std::exp(-zPi2 * (2.0 * g + g * g));
    ratioStep = std::exp(-2.0 * zPi2 * g * g);
  }
  double next() {
    const double now = value;
    value *= ratio;
    ratio *= ratioStep;
    return now;
  }
};

// Steps 7.4 to 7.6 for domain j: laboratory series, added to the totals.
// The modes after `last` that the laboratory series leaves out: the sums of
// exp(-z kappa)/kappa and of 1/kappa over them, as integrals over the mode
// number (steps of the geometry code), and the mode that carries most of
// their release. Without them the series, which falls only as 1/k^2, stops
// with part of the 39Ar missing, and the first steps, which release little,
// take that part as theirs without its 40Ar.
struct SeriesTail {
  double decayed, plain;
  int typicalMode;
};

SeriesTail seriesTail(int geometryCode, int last, double z) {
  const double g = geometryCode;
  const double M = g * (last + 1) + 1.0 - 0.5 * g;  // lower edge of the first mode left out
  const double c = kPi * std::sqrt(z);
  SeriesTail t;
  t.plain = 1.0 / (kPi * kPi * M * g);
  t.decayed = (std::exp(-c * c * M * M) / M - c * std::sqrt(kPi) * std::erfc(c * M)) / (kPi * kPi * g);
  const double typical = c > 0.0 ? (1.0 / c - 1.0) / g : kMaxModes;
  const double mode = std::fmin(std::fmax(typical, last + 1.0), kMaxModes - 1.0);
  t.typicalMode = static_cast<int>(mode);
  return t;
}

void addLaboratoryRelease(int s, int j, double c40, HistoryTerms* xi, ArgonWork* w) {
  double D0 = ArD0[s][j] / diffusivityDivisor(geometry[s]);
  double b = shapeFactor(geometry[s]);
  double tolerance = ArSeriesTolerance[s];
  w->z[0] = 0.0;
  for (int i = 1; i <= labsteps[s]; ++i) {
    const double z = w->z[i] = w->z[i - 1] + D0 * tilab[i] * std::exp(-ArE[s][j] / (kGasConstant * telab[i]));
    double S39 = 0.0, S40 = 0.0;
    int last = 0;
    ModeDecay decay(geometry[s], z);
    for (int k = 0; k < kMaxModes; ++k) {
      double kappa = (geometry[s] * k + 1) * kPi;
      kappa *= kappa;
      const double perKappa = 1.0 / kappa;
      double A = 0.0;
      if (decay.live) {
        decay.live = z * kappa <= kLabCutoff;
        if (decay.live) A = decay.next() * perKappa;
      }
      double before39 = S39, before40 = S40;
      S39 += A;
      S40 += (perKappa - A) * (xi->at(k) + c40 - 1.0);
      last = k;
      if (changesWithin(S39, before39, tolerance) && changesWithin(S40, before40, tolerance)) break;
    }
    const SeriesTail tail = seriesTail(geometry[s], last, w->z[i]);
    S39 += tail.decayed;
    S40 += (tail.plain - tail.decayed) * (xi->at(tail.typicalMode) + c40 - 1.0);
    S40 *= b;
    S39 = 1.0 - b * S39;
    w->tra40[i] += Arfracvolume[s][j] * S40;
    cumloss39[s][i] += Arfracvolume[s][j] * S39;
  }
}

void writeHistoryTable(FILE* fp, int P, const ArgonWork& w) {
  std::fprintf(fp, "Thermal History\n");
  for (int i = 1; i <= P; ++i)
    std::fprintf(fp, "%ld %lf %lf\n", static_cast<long>(i + 1), w.pathTime[i], w.pathTemp[i] - KELVIN_OFFSET);
}

void writeModelTables(FILE* fp, int s, double misfit, double totalRatio, double R40, double R39,
                      const ArgonWork& w) {
  std::fprintf(fp, "%s", kDashes);
  std::fprintf(fp, "Floss39  Ageobs   Agemod (Ma) 40/39 Ar40   Ar39\n");
  std::fprintf(fp, "%s", kDashes);
  for (int i = 1; i <= labsteps[s]; ++i)
    std::fprintf(fp, "%7.5f\t%7.5f\t%7.2f\t%9.4f\t%9.5f\t%9.5f\t%9.5f\n", goal_loss[s][i], cumloss39[s][i],
                 goal_age[s][i], Arage[s][i], w.ratio[i], w.step40[i], w.step39[i]);
  std::fprintf(fp, "\nIntegrated model age is %8.4f Ma\nTotal Ratio %8.4f %8.4f %8.4f\n", bulkage[s], totalRatio,
               R40, R39);
  std::fprintf(fp, " %lg\n", misfit);
  for (int i = 1; i <= labsteps[s]; ++i)
    std::fprintf(fp, "%7.5f\t%7.2f\t%9.4f\t%9.5f\n", cumloss39[s][i], goal_age[s][i], Arage[s][i],
                 w.ratio[i] / totalRatio);
}

}  // namespace

double lovera(int Niter, int NDATA, int ntime, double* hetime, double* hetemp, int iwrite) {
  const int s = NDATA;
  if (!setIsUsable(s) || ntime < 0) {
    std::fprintf(stderr, "lovera: set %d has no usable multi-domain data or the history is empty\n", s);
    return 0.0;
  }
  if (Niter == -1 && ARGONDONE == 0 && DeriveArgonSchedule(s) != 0)
    std::fprintf(stderr, "lovera: set %d: %s; keeping the previous schedule\n", s, ArgonFileMessage);

  ArgonWork& w = work();
  int P = buildPath(ntime, hetime, hetemp, &w);
  FILE* out = iwrite ? openRunFile("4039ArDiff1.txt", "a+") : nullptr;
  if (out) writeHistoryTable(out, P, w);
  int ns = splitByDiffusionTime(s, buildSubsteps(P, largestEoverR(s), &w), &w);

  const int steps = labsteps[s];
  for (int i = 1; i <= steps; ++i) {
    tilab[i] = kLabStepMyr;
    telab[i] = telabSTORE[s][i];
  }
  const double lambda = decayConstant();
  const double firstTime = w.t[1];
  const double c40 = 1.0 - std::exp(-lambda * firstTime);
  const double c39wd = std::exp(-lambda * firstTime);

  for (int i = 0; i <= steps; ++i) {
    w.tra40[i] = 0.0;
    cumloss39[s][i] = 0.0;
  }
  for (int j = 1; j <= ndomains[s]; ++j) {
    domainDiffusivity(s, j, ns, &w);
    HistoryTerms xi{ns, geometry[s], lambda, &w};
    addLaboratoryRelease(s, j, c40, &xi, &w);
  }

  // Step ages, misfit and the totals.
  double sumSquares = 0.0, R40 = 0.0, R39 = 0.0;
  int used = 0;
  for (int i = 1; i <= steps; ++i) {
    w.step40[i] = w.tra40[i] - w.tra40[i - 1];
    w.step39[i] = cumloss39[s][i] - cumloss39[s][i - 1];
    if (w.step40[i] <= 0.0 || w.step39[i] <= 0.0) {
      Arage[s][i] = 0.0;
      w.ratio[i] = 0.0;
    } else {
      w.ratio[i] = w.step40[i] / w.step39[i];
      Arage[s][i] = std::log(1.0 + w.ratio[i] / c39wd) / lambda;
    }
    if (use_step[s][i]) {
      double z = (goal_age[s][i] - Arage[s][i]) / goal_error[s][i];
      sumSquares += z * z;
      ++used;
    }
    R40 += w.step40[i];
    R39 += w.step39[i];
  }
  double misfit = used > 0 ? -sumSquares / used : 0.0;

  bulkage[s] = cumloss39[s][1] * Arage[s][1];
  for (int i = 2; i <= steps; ++i) bulkage[s] += (cumloss39[s][i] - cumloss39[s][i - 1]) * Arage[s][i];
  if (R39 <= 0.0) R39 = 1.0;
  double totalRatio = R40 / R39;

  if (out) {
    writeModelTables(out, s, misfit, totalRatio, R40, R39, w);
    std::fclose(out);
  }
  return misfit;
}

// ---- Driver hooks ---------------------------------------------------------------------
double ArgonLogLikelihood(int s, const double* time, const double* temp, int npoints, int Niter, int iwrite) {
  if (!validSet(s) || MNAr[s] <= 0 || npoints < 1) return 0.0;
  // lovera takes plain pointers (its historical interface) but only reads them.
  ArgonMisfit[s] = lovera(Niter, s, npoints - 1, const_cast<double*>(time), const_cast<double*>(temp), iwrite);
  return ArgonMisfit[s];
}

void WriteArgonSummaryBlock(FILE* fp, int s) {
  if (!fp || !setIsUsable(s) || MNAr[s] <= 0) return;
  std::fprintf(fp, "\nArgon\n %d\n%d \n", s, labsteps[s]);
  std::fprintf(fp, "%s", kDashes);
  std::fprintf(fp, "Floss39  Ageobs   Agemod (Ma)\n");
  std::fprintf(fp, "%s", kDashes);
  for (int i = 1; i <= labsteps[s]; ++i)
    std::fprintf(fp, "%7.5f\t%7.2f\t%9.4f\n", cumloss39[s][i], goal_age[s][i], Arage[s][i]);
  std::fprintf(fp, "Integrated model age is %8.4f Ma\n", bulkage[s]);
  std::fprintf(fp, " %lg\n", ArgonMisfit[s]);
}

int WriteArgonObservedHead(int s, int create) {
  if (!setIsUsable(s)) return 1;
  const char* mode = create ? (BinaryOutput ? "wb" : "w") : (BinaryOutput ? "ab" : "a");
  FILE* fp = openRunFile("4039ArDiff.txt", mode);
  if (!fp) return 1;
  if (BinaryOutput) {
    int32_t head[2] = {static_cast<int32_t>(s), static_cast<int32_t>(labsteps[s])};
    std::fwrite(head, sizeof(int32_t), 2, fp);
    for (int i = 1; i <= labsteps[s]; ++i) {
      double values[3] = {goal_loss[s][i], goal_age[s][i], goal_error[s][i]};
      int32_t use = use_step[s][i];
      std::fwrite(values, sizeof(double), 3, fp);
      std::fwrite(&use, sizeof use, 1, fp);
    }
  } else {
    std::fprintf(fp, "Sample %d %d\n", s, labsteps[s]);
    for (int i = 1; i <= labsteps[s]; ++i)
      std::fprintf(fp, "%lf %lf %lf %d %lf %lf\n", goal_loss[s][i], goal_age[s][i], goal_error[s][i],
                   use_step[s][i], kLabStepSeconds, telabSTORE[s][i]);
  }
  return std::fclose(fp) == 0 ? 0 : 1;
}

// ---- Companion files ----------------------------------------------------------------------
namespace {

void clearMultiDomain(int s) {
  MNAr[s] = 0;
  ndomains[s] = 0;
  labsteps[s] = 0;
  geometry[s] = 0;
  ArSeriesTolerance[s] = 0.0;
  for (int j = 0; j <= MAXARDOMAINS; ++j) ArD0[s][j] = ArE[s][j] = Arfracvolume[s][j] = 0.0;
  for (int i = 0; i < NGRID; ++i) {
    goal_loss[s][i] = goal_age[s][i] = goal_error[s][i] = 0.0;
    use_step[s][i] = 0;
    ArStepTempIn[s][i] = ArStepDurationIn[s][i] = 0.0;
    Arage[s][i] = cumloss39[s][i] = 0.0;
  }
  bulkage[s] = 0.0;
}

int readHeader(TextFile* cf, int s) {
  double v[3];
  if (CompanionReadNumbers(cf, v, 3, "the header line (domains, geometry, tolerance)")) return 1;
  if (v[0] != std::floor(v[0]) || v[0] < 1 || v[0] > MAXARDOMAINS)
    return TextFail(cf, "the number of domains is %g; it must be a whole number from 1 to %d", v[0], MAXARDOMAINS);
  if (v[1] != 1.0 && v[1] != 2.0) return TextFail(cf, "the geometry is %g; it must be 1 (sphere) or 2 (plane sheet)", v[1]);
  if (!(v[2] > 0.0 && v[2] < 1.0)) return TextFail(cf, "the series tolerance is %g; it must lie between 0 and 1", v[2]);
  ndomains[s] = static_cast<int>(v[0]);
  geometry[s] = static_cast<int>(v[1]);
  ArSeriesTolerance[s] = v[2];
  return 0;
}

int readDomains(TextFile* cf, int s) {
  double total = 0.0;
  for (int j = 1; j <= ndomains[s]; ++j) {
    double v[3];
    if (CompanionReadNumbers(cf, v, 3, "a domain line (D0/a2, E, volume fraction)")) return 1;
    if (v[0] <= 0.0) return TextFail(cf, "D0/a2 of domain %d must be positive, found %g", j, v[0]);
    if (v[1] <= 0.0) return TextFail(cf, "the activation energy of domain %d must be positive, found %g", j, v[1]);
    if (v[2] < 0.0) return TextFail(cf, "the volume fraction of domain %d is negative (%g)", j, v[2]);
    // The predicted release takes the fractions as given, so each is a share of the grain.
    if (v[2] > 1.0) return TextFail(cf, "the volume fraction of domain %d is %g, above 1", j, v[2]);
    ArD0[s][j] = v[0];
    ArE[s][j] = v[1];
    Arfracvolume[s][j] = v[2];
    total += v[2];
  }
  if (total <= 0.0) return TextFail(cf, "the volume fractions of the domains sum to %g", total);
  return 0;
}

int readSteps(TextFile* cf, int s, int* stepLine) {
  if (CompanionReadInt(cf, &labsteps[s], 1, MAXLABSTEPS, "the number of laboratory steps")) return 1;
  for (int i = 1; i <= labsteps[s]; ++i) {
    double v[6];
    if (CompanionReadNumbers(cf, v, 6, "a step line (temperature, duration, cumulative fraction, age, error, use)"))
      return 1;
    stepLine[i] = cf->line;
    if (v[0] < LOWEST_TEMPERATURE_C || v[0] > HIGHEST_TEMPERATURE_C)
      return TextFail(cf, "the temperature of step %d is %g C, outside %g to %g C", i, v[0], LOWEST_TEMPERATURE_C,
                      HIGHEST_TEMPERATURE_C);
    if (v[1] < 0.0) return TextFail(cf, "the duration of step %d is negative (%g)", i, v[1]);
    if (!(v[2] > 0.0 && v[2] <= 1.0))
      return TextFail(cf, "the cumulative fraction of step %d is %g; it must lie in (0, 1]", i, v[2]);
    if (i > 1 && !(v[2] > goal_loss[s][i - 1]))
      return TextFail(cf, "the cumulative fraction of step %d (%g) does not exceed that of step %d (%g)", i, v[2],
                           i - 1, goal_loss[s][i - 1]);
    if (v[5] != 0.0 && v[5] != 1.0) return TextFail(cf, "the use flag of step %d is %g; it must be 0 or 1", i, v[5]);
    if (v[5] == 1.0 && v[4] <= 0.0)
      return TextFail(cf, "the age error of step %d must be positive for a used step, found %g", i, v[4]);
    // A used step's misfit is squared: its age and error stay within the age
    // of the Earth, the error above a year.
    if (std::fabs(v[3]) > OLDEST_TIME_MA)
      return TextFail(cf, "the age of step %d is %g Ma, beyond %g Ma", i, v[3], OLDEST_TIME_MA);
    // The model's step ages are never negative, so a used step with a
    // negative age could only be misfit. An unused step may keep the negative
    // apparent age an atmospheric over-correction gives a gas-poor step.
    if (v[5] == 1.0 && v[3] < 0.0)
      return TextFail(cf, "the age of step %d is %g Ma: a used step's age is never negative", i, v[3]);
    if (v[5] == 1.0 && (v[4] < SMALLEST_AGE_ERROR_MA || v[4] > OLDEST_TIME_MA))
      return TextFail(cf, "the age error of step %d is %g Ma, outside %g to %g Ma", i, v[4], SMALLEST_AGE_ERROR_MA,
                      OLDEST_TIME_MA);
    ArStepTempIn[s][i] = v[0];
    ArStepDurationIn[s][i] = v[1];
    goal_loss[s][i] = v[2];
    goal_age[s][i] = v[3];
    goal_error[s][i] = v[4];
    use_step[s][i] = static_cast<int>(v[5]);
  }
  return 0;
}

int readMultiDomain(const char* path, int sample, int helium) {
  if (!validSet(sample))
    return TextComplain(ArgonFileMessage, sizeof ArgonFileMessage, 0, path, 0, "sample index %d outside 0 to %d",
                        sample, MAXSETS - 1);
  clearMultiDomain(sample);
  TextFile cf;
  if (CompanionOpen(&cf, path, ArgonFileMessage, sizeof ArgonFileMessage)) return 1;
  int stepLine[NGRID] = {0};
  int status = readHeader(&cf, sample);
  if (!status) status = readDomains(&cf, sample);
  if (!status) status = readSteps(&cf, sample, stepLine);
  if (!status) status = CompanionExpectEnd(&cf);
  TextClose(&cf);
  if (!status) {
    int failed = DeriveArgonSchedule(sample);
    if (failed) {
      char reason[sizeof ArgonFileMessage];
      std::snprintf(reason, sizeof reason, "%s", ArgonFileMessage);
      cf.line = stepLine[failed];
      status = TextFail(&cf, "%s", reason);
    }
  }
  if (status) {
    clearMultiDomain(sample);
    return 1;
  }
  MNAr[sample] = 1;
  HaveAr = 1;
  He43MDD = helium;
  return 0;
}

}  // namespace

int Get_ArData(const char* path, int sample) { return readMultiDomain(path, sample, 0); }

int Get_HeMDDData(const char* path, int sample) { return readMultiDomain(path, sample, 1); }
