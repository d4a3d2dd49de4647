#pragma once
// State of one run of the normal-mixture sampler, shared by its set-up,
// chain and output files. It lives for one call of bayesnorm; the vectors are
// sized at set-up so that the iterations allocate nothing.

#include <cstdio>
#include <ctime>
#include <vector>

#include "normal_mixture.h"
#include "proposal_tuning.h"

const int NORM_STRIDE = MIX_MAX_COMPONENTS; // columns of a density-table row

struct NormRun {
    NormSettings set;
    int have_fn; // the parameter file was read, so its data line heads the log

    // Data, rescaled (R entries each)
    std::vector<double> x, error, epsilon, y, ymap, ymaxl, yest;
    // True ages drawn with a proposed set of components (R entries)
    std::vector<double> yprop;
    // ln p(observed ages | components) with the true ages integrated out,
    // corrected for the density table's floor and cut (the component moves'
    // ratio), for the current state
    double collapsed_weight;
    // R rows of NORM_STRIDE: component densities of the state and of a
    // proposal; classification accumulators
    std::vector<double> compden, compdenpr, cluster, tcluster;

    // Model
    int k;
    double mu[MIX_MAX_COMPONENTS], lambda[MIX_MAX_COMPONENTS], sigma[MIX_MAX_COMPONENTS], pi[MIX_MAX_COMPONENTS];
    double alpha_curr, alpha_min, alpha_max, alpha_max1, escale, escale_store;

    // Priors
    double xi, kappa, kappa1, alpha, beta, g, h, hscale, delta;
    double birth_mean_term; // birth_mean_log_ratio of this run's prior
    double sigma_min, sigma_max, lam_min, lam_max;
    int betafix;

    // Proposal scales
    double sigmu, sigl, sigpi, sigm, sigm1, sig_alpha;
    ProposalTuner tune_mu, tune_la, tune_pi, tune_alpha;

    // Acceptance counters
    // After burn-in: ctmu, ctla, ctpi count the means, precisions and weights
    // proposed (a weight move at one component proposes nothing).
    int accmu, ctmu, accla, ctla, accpi, ctpi, accb, accde, tb, td, accm2, accm1, ctm1;
    double acc_alpha, ctalpha;
    int Nacc, Nacc1;

    // Running summaries
    double li[2], Normmap[2], maxl[2];
    int kprobs[MIX_MAX_COMPONENTS + 2];
    int r1, erg1;
    double mu_av[MIX_MAX_COMPONENTS], lambda_av[MIX_MAX_COMPONENTS], pi_av[MIX_MAX_COMPONENTS];
    double mu_lmap[MIX_MAX_COMPONENTS], lambda_lmap[MIX_MAX_COMPONENTS], pi_lmap[MIX_MAX_COMPONENTS];
    double mu_maxl[MIX_MAX_COMPONENTS], lambda_maxl[MIX_MAX_COMPONENTS], pi_maxl[MIX_MAX_COMPONENTS];
    double muc[MIX_MAX_COMPONENTS], lambdac[MIX_MAX_COMPONENTS], pic[MIX_MAX_COMPONENTS];
    double prop[MIX_MAX_COMPONENTS], propmu[MIX_MAX_COMPONENTS], propla[MIX_MAX_COMPONENTS],
        proppi[MIX_MAX_COMPONENTS];
    double vec[MIX_MAX_COMPONENTS], vec1[MIX_MAX_COMPONENTS];
    int kmap, kmaxl;
    double lmap, mapl, beta_map, beta_lmax, alpha_map, alpha_maxl, alpha_mean, alpha_sd;
    clock_t start;

    // Density grid
    int iden;
    float densp[MIX_MAX_GRID], densx[MIX_MAX_GRID], dens[MIX_MAX_GRID], dens_lmap[MIX_MAX_GRID],
        densits[MIX_MAX_GRID];
    int idenlimit[2], iden_lower, iden_upper;

    // Rescaling bounds
    double xminr, xmaxr, xmin, xmax, xminrs, xmaxrs, m3, m2, r, m;

    double* row(std::vector<double>& table, int i) { return table.data() + static_cast<size_t>(i) * NORM_STRIDE; }
    double span() const { return xmaxr - xminr; }
};

extern NormRun nr;

// Formatted writes to the run log and to any output file; a file that could
// not be created costs its own lines only.
void norm_log(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void norm_out(FILE* f, const char* fmt, ...) __attribute__((format(printf, 2, 3)));

// Set-up (normal_setup.cpp): returns 0 when the run can start; otherwise a
// message has been printed and nothing was created.
int NormCheckInputs(const char* paramfile);
void NormSetUp(int KKK, const char* paramfile, int dirlength, char* directory);
void NormStartingModel(void);
void NormFillColumns(std::vector<double>& table, const double* mu, const double* lambda, int j0, int j1,
                     const double* ages);
void NormCloseFiles(void);

// Chain (normal_chain.cpp): one iteration's moves after the progress hook.
void NormIteration(void);
// Where a birth draws a new component's mean, and ln(prior density /
// proposal density) of a mean m inside the prior's range: the birth's
// acceptance ratio carries it, a death's its negative.
double NormDrawBirthMean(void);
// ln p(observed ages | components) at the current error scale, every true
// age integrated out (a grain's density floored at 1e-29): bounded however
// tight a component is; the best states are chosen by it.
double NormObservedLogLikelihood(const double* mu, const double* lambda, const double* pi, int k);
double NormBirthMeanLogWeight(double m);

// Outputs (normal_outputs.cpp)
void NormWriteSampledAgesRecord(void);
void NormRecordKeptSample(void);
void NormWriteChainLine(void);
void NormEndOfRun(int* MYKMIN, int* MYKMAX, int KKK, const char* paramfile);

inline bool norm_post_burn_in(void) { return n >= BUIN; }
inline bool norm_kept(void) { return n >= BUIN && n % ithin == 0; }
