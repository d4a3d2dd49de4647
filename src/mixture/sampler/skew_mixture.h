#pragma once
// Tessalyn's skew-t mixture sampler: a reversible-jump chain over mixtures of
// Jones-Faddy skew-t components fitted to single-grain ages.
//
// bayesskew() runs one complete run in three phases: the set-up
// (skew_setup.cpp), the iteration loop (skew_chain.cpp) and the end of the run
// with its summaries and the export of components as Corvane sample files
// (skew_output.cpp, skew_export.cpp). Everything inside the chain is held in
// rescaled units (ages mapped onto [0, 1]); files are written in Ma.
//
// Run-wide state shared with the normal sampler lives in normal_shared.h.

#include <cstdio>
#include <string>
#include <vector>

#include "incomplete_gamma.h"  // gammq, for P(chi^2)
#include "normal_shared.h"

// --- Entry -------------------------------------------------------------------
// Runs the sampler on the loaded data (R1, xx, err) with the settings of the
// parameter file paramfile ("skewprevious.txt"); outputs go to directory (its
// first dirlength bytes, ending in the separator). After a completed run
// *MYKMIN and *MYKMAX hold the range of numbers of components that the kept
// samples visited (-1 and KM - 1 when none was kept). A cancel through
// fDialog, a malformed parameter file, fewer than two ages or an error that is
// not positive return at once and leave both untouched (see SkewLastRunStatus).
void bayesskew(int* MYKMIN, int* MYKMAX, int KKK, const char* paramfile, int dirlength, char* directory);

// How the last call of bayesskew ended.
enum SkewRunStatus {
    SKEW_RUN_COMPLETED = 0,
    SKEW_RUN_CANCELLED = 1,
    SKEW_RUN_BAD_PARAMETERS = 2, // malformed parameter file (message printed)
    SKEW_RUN_TOO_FEW_DATA = 3,   // fewer than two ages: the chain needs KM >= 2
    SKEW_RUN_BAD_DATA = 4        // an error that is not positive (message printed)
};
extern int SkewLastRunStatus;

// --- Globals of the skew sampler ---------------------------------------------
extern int KPROP; // prior on k: 2 truncated Poisson, otherwise uniform on 1..KM
extern int IPROP; // prior of the shape parameters: 2 gamma, otherwise uniform (tr, tpt)
extern int TPP;   // 1 when the truncation point tpt is sampled (IPROP 1)
extern int K;     // number of components monitored for the expected model (0: none)
extern double w1, w2, w3;    // log prior weights of the types symmetric, +ve (nu1 > nu2), -ve skew
extern double ww1, ww2, ww3; // the weights as the file holds them: negative, symmetric, positive skew
extern int indicprop[MIX_MAX_COMPONENTS]; // proposed type flags (1 symmetric)
extern int indic1[MIX_MAX_COMPONENTS];    // type flags in the order logpost receives them

// Set by the data reader and never changed: while non-zero a completed run
// exports its components as Corvane sample files.
extern int NAMIBIA;

// --- Model functions -----------------------------------------------------------
// Jones-Faddy skew-t density at x (not its logarithm) with location mu,
// inverse scale lambda1 and shapes nu1, nu2; 0 below e^-302, 1e300 above e^300.
double skt(double x, double mu, double lambda1, double nu1, double nu2);
// The part of the density that depends only on a component's parameters
// (three log-gamma values among it): a chain evaluates every component at
// every grain, so this is worked out once per parameter change, not per grain.
struct SkewComponent {
    double mu, lambda, nu, nu1_half, nu2_half, lc;
    double nu1, nu2; // the shapes as given, to tell whether a component changed
};
SkewComponent skew_component(double mu, double lambda1, double nu1, double nu2);
// skt(x, ...) of the component c, to the last bit.
double skt_at(double x, const SkewComponent& c);
// ln of the density of the component c at x, neither cut off nor capped.
double skt_log_at(double x, const SkewComponent& c);
// The density skt_at holds for the logarithm lf: 0 below -302, 1e300 above
// 300, else e^lf; and whether that is e^lf itself (lf neither cut nor capped).
double skt_from_log(double lf);
bool skt_held_exactly(double lf);
// A standard deviate of that density (location 0, inverse scale 1) with
// shapes nu1, nu2 into *t; false only when it is not a finite double.
bool skt_standard_deviate(double nu1, double nu2, double* t);
// ln(1 + e^a) without overflow.
double log1p_exp(double a);
// The standard deviate of shapes (to1, to2) at the same quantile as t is of
// shapes (from1, from2), into *out: the map that carries one standard
// density onto the other. False where t or the answer lies beyond 1e100
// (their tails then hold less than a double resolves) or the quantile is not
// found.
bool skt_same_quantile(double t, double from1, double from2, double to1, double to2, double* out);
// A pair of shapes with what the map asks of them at every deviate: their
// logarithms, ln B(nu1, nu2), ln(nu1 / nu2) and sqrt(nu1 + nu2).
struct SktShapes {
    double nu1, nu2, log_nu1, log_nu2, log_beta, log_ratio, root_sum;
};
SktShapes skt_shapes(double nu1, double nu2);
// skt_same_quantile between two fixed pairs of shapes, to the last bit: a
// hand-over carries every grain it moves between the same two components,
// so what depends on the shapes alone is worked out once for them all.
class SktQuantileMap {
public:
    SktQuantileMap(double from1, double from2, double to1, double to2);
    bool map(double t, double* out) const;

private:
    SktShapes from_, to_;
};
// The largest inverse scale whose density the true ages can still follow
// near a location in [lo, hi]: an age is a double, so once a scale is below
// a few last digits of the location, ages sit on the location itself and the
// density there grows without bound as the scale shrinks, with no volume to
// pay for it. The limit keeps a scale at least 32 last digits (2^-47) of the
// largest location; the gamma prior of the scales is confined below it.
double resolved_scale_limit(double lo, double hi);
// ln of the hierarchical prior density of an inverse scale lambda given beta:
// its precision lambda^2 is Gamma(eta, beta), as a normal component's is.
// Put on lambda itself, the same Gamma(2, beta) with beta ~ Gamma(0.2, h)
// held most of its mass far below any grain's error (with h = 10, a median
// scale of 1/780 of the age range and 45 % below 1/1400 of it, against 1/28
// and 10 % on the precision), and a chain fed with many grains split each
// group into tight components.
double inverse_scale_log_prior(double lambda, double eta, double beta);
// Prior mass above x of a Gamma(2, beta) variable with beta ~ Gamma(g, h)
// (x / (x + h) is then Beta(2, g)); for an inverse scale lambda, x is its
// precision lambda^2.
double hierarchical_scale_mass_above(double x, double g, double h);
// Density of an observed age x whose normal error has standard deviation sd
// under the component c: the component's density convolved with the error.
double skt_observed_density(double x, double sd, const SkewComponent& c);
// Log-likelihood of n observed ages x with error sd under k components with
// weights pi, each true age integrated out: bounded above however tight a
// component is, unlike that of true ages sitting on a location. A grain
// with no density counts ln(1e-300).
double observed_log_likelihood(const double* x, const double* sd, int n, const SkewComponent* comps,
                               const double* pi, int k);
// Mixture log-likelihood of the R data: sum of ln(sum_j v[j] mat[i][j]), a
// grain whose mixture density is not positive contributing -10.
double like2SKEW(double* v, int k, double** mat);
// Log density of the gamma(shape, rate) distribution shifted to location.
double gammadens_loc(double dat, double shape, double scale, double location);
// ln(n!), 0 for n <= 1.
double factorial(int n);
// Log acceptance ratio of a birth (bd == 1) or death from k components.
double rjacc(double li, double liprop, double pi, double delta, double lphi, int k, int bd);
// The logit of a bounded scale, ln((sc - sigma_min) / (sigma_max - sc)) (its
// argument kept off 0 by 1e-15): a birth draws it standard normal and the
// scale move walks on it.
double bounded_scale_logit(double sc, double sigma_min, double sigma_max);
// ln of the prior density of a bounded scale sc (of the scale, not of its
// logit).
double bounded_scale_log_density(double sc, double sigma_min, double sigma_max);
// Log posterior of k mode-ordered components whose types are in indic1, with
// *like the log-likelihood that goes with them: the chain's target up to one
// constant when *like is the complete-data one. Every location's prior is
// the normal confined to the locations' range, ln of whose mass is
// location_log_mass; phi is the rate of nu2 - nu1 of a skewed component with
// nu2 > nu1 under the gamma prior (IPROP 2), pp that of the truncation point.
// Bounded scales are scored as densities of the scale sigma, gamma-prior ones
// as densities of the inverse scale lambda.
double logpost(double* mu, double* lambda, double* nu1, double* nu2, double beta, double* like,
               double xi, double kappa, double eta, double g, double h, double pp, double delta,
               double tr, double tpt, int k, double varphi, double sigma_max, double sigma_min,
               int kmax, double a, double b, double phi, double location_log_mass);
// Mode of the Jones-Faddy skew t (closed form).
double skew_mode(double mu, double lambda, double nu1, double nu2);
// vec[i] = mode of component i, i < k.
void mode(double* vec, double* mu, double* lambda, double* nu1, double* nu2, int k);
// Copies of the k components in increasing order of their modes (ties keep
// storage order); indic1 gets the flags of indicprop in the same order.
void mode_permuteSKEW(double* mu, double* lambda, double* nu1, double* nu2, double* pi, double* muc,
                      double* lac, double* nuc1, double* nuc2, double* vc, int k);
// Mixture density at x (j is the datum index, unused).
double like1(double* mu, double* lambda, double* pi, double* nu1, double* nu2, double x, int j, int k);
// Running mean and population standard deviation of p[1..ntotal].
void getav(int ntotal, float* p, float* a, float* s);

// --- Parameter file ("skewprevious.txt") ---------------------------------------
struct SkewParams {
    char header[32];  // line 1 as read (not checked)
    char fn[1024];    // line 2 (data-file path) with its line end, as read
    int KPROP;
    double varphi;    // Poisson mean (KPROP 2)
    int IPROP;
    double sigtr;     // truncation-point proposal (IPROP 1)
    double ww1, ww2, ww3; // weights of the negative, symmetric and positive types, as the dialog writes them
    double escale;    // negative: error scale sampled
    double alpha_max, alpha_min; // as read (first number, second number)
    double sig_alpha;
    int SIGMA_BOUND;
    double sigma_min, sigma_max; // Ma, as read
    int betafix;
    double sigmu, sigl, sigpi, signu, sigm, sigm1;
    int BUIN, MAX, ithin; // burn-in, post-burn-in, thinning
};
// Fills p with the set-up defaults of the proposal scales (the fields the
// file must give are zero).
void SkewDefaultParams(SkewParams* p);
// Reads the file into p (which should hold the defaults). Returns 0 when read,
// 1 when the file cannot be opened (p unchanged), -1 when a field is missing,
// malformed or out of range; then msg names the file and the line.
int ReadSkewParams(const char* path, SkewParams* p, char* msg, int msglen);
// Acceptance rates written beside the proposal scales.
struct SkewRates {
    double tpt, alpha, mu, lambda, pi, nu, m1, m2;
};
// Writes the parameter file in the layout it is read in, through a temporary
// file renamed over path, so an interrupted write never loses the old file.
// sigma bounds are in Ma. Returns 0 on success.
int WriteSkewParams(const char* path, const SkewParams* p, const SkewRates* r);

// --- Export of components as Corvane sample files -----------------------------
// Data of the loaded sample that the export needs (filled by the data reader).
// The most grains a data file may hold: detrital samples of several thousand
// grains are measured. The grain arrays hold as many as the file has.
const int MIX_MAX_GRAINS = 10000;
const int MIX_MAX_LENGTHS = 500;
extern int NCountsNew;  // number of grains
extern int NLengthsNew; // number of track lengths
// One entry per grain, in the order of the ages.
extern std::vector<float> New_Ns, New_Ni, New_AgeComp;
extern std::vector<int> NewAgeID;
extern float Length[MIX_MAX_LENGTHS], Angle[MIX_MAX_LENGTHS];
extern int NewLenID[MIX_MAX_LENGTHS];
extern int NConstraints;
extern float zeta, rhod, Nd, Depth;
extern char dataTitle[200];
extern float Constraint[4], PConstraint[2];
extern char filer[500]; // export stem: the data file's path without its extension
extern int il;          // its length
// Of the last exported model, per grain: its component (-1 for none) and the
// probability of that component.
extern std::vector<int> NClass;
extern std::vector<double> PClass;

// Writes one Corvane sample file per component of a k-component model (a
// component that takes no grain gets none: its summary line says so) and
// adds its lines to the export summary (stem + "SCorv.txt"). classification
// has one row per grain and at least k columns; iflag -1 for the
// maximum-posterior model (a new export and summary begin), 1 for a per-k
// model (added to them); pr = P(k).
void createCorvane(int k, double** classification, int iflag, double pr);
// Writes the export summary once, whole, replacing the earlier one only when
// complete; false when it could not be written (the failure is recorded).
bool FinishCorvaneExport();
// The component files the last export wrote, in the order written.
const std::vector<std::string>& CorvaneExportFiles();
// The component files the last export did not write because their
// component took no grain, in component order.
const std::vector<std::string>& CorvaneExportGrainless();
// Fission-track central age (Galbraith) of Nc grains with the dispersion in
// percent, its standard error, pooled and mean ages and P(chi^2), as Corvane
// gives them: grains without any track are left out, a set of them alone is
// age 0 with P = 1, and an age that cannot be had (no induced track) is 0.
void Central_age(double* centage, double* relerr, double* std_err, int Nc, float* Ns, float* Ni,
                 float zeta, double totco, float rho_d, float* PooledAge, float* MeanAge, double* Pchi);
