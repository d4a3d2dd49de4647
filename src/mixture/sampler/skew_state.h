#pragma once
// Per-run state of the skew-t sampler, shared by its set-up, chain and
// end-of-run files. One run at a time; the set-up allocates, the end of the
// run (or a cancel) releases.
#include <ctime>

#include "proposal_tuning.h"
#include "skew_mixture.h"

struct SkewRun {
    // Data (R entries each): observed ages (rescaled), their precisions at
    // error scale 1, errors in Ma, sampled true ages and their stores.
    double *x, *epsilon, *error, *y, *ymap, *ymaxl, *yest;
    double* yprop; // true ages of a move that carries them with a location
    int* held;     // the component each grain was assigned to by that move
    double* xMa; // observed ages in Ma, for the outputs

    // Current model (KM entries each).
    int k;
    double *mu, *lambda, *sigma, *nu1, *nu2, *pi;
    int* indic;

    // Best-posterior and best-likelihood states, already in mode order.
    double *mu_map, *lambda_map, *nu1_map, *nu2_map, *pi_map;
    double *mu_maxl, *lambda_maxl, *nu1_maxl, *nu2_maxl, *pi_maxl;
    double *momap, *pimap, *tmomap, *tpimap;
    // Mode-ordered copies of the current state.
    double *muc, *lac, *nuc1, *nuc2, *vc;

    double **compden, **compdenpr, **cluster, **tcluster;
    double *vec, *vec1, *vec2, *vec3, *vec4;
    // Density constants of the current components (valid through one sweep of
    // the true ages) and of a whole-table proposal.
    SkewComponent comp[MIX_MAX_COMPONENTS], comppr[MIX_MAX_COMPONENTS];
    int* kprob;

    double like[2];
    double maxl, maxl_map, lmap;
    double Skewmap[5];
    int kmap, kmaxl;

    // Counters.
    int accmu, accl, accpi, accnu, acctpt, accbd, accm, accm1;
    int ct1, ct2, ct3, ctm1, ct5, samp, samp1, iw1, iw2, iw3;
    int Nacc, Nacc1;
    // Every acceptance counter counts after burn-in only, over the proposals
    // its move made (ct1: true-age sweeps, ctm1: second stages, ct3: births
    // and deaths, ctl, ctpi, ctnu, cttpt: inverse-scale, weight, shape and
    // truncation-point proposals, ctmu: locations proposed).
    bool counting; // the current iteration is after burn-in
    // Kept states seen, states judged for the best ones, and every how many
    // kept states one is judged.
    int kept_seen, judged, judge_every;
    int ctmu, ctl, ctpi, ctnu, cttpt;
    int ct_hand_over, acc_hand_over; // hand-overs proposed and accepted
    // Whether the sweep proposes a birth or death (a check of the hand-over
    // on its own turns it off; every run has it).
    bool births_and_deaths;
    double acc_alpha, ctalpha;
    double alpha_mean, alpha_sd, alpha_map, alpha_maxl, alpha_curr;

    // Proposal scales.
    double signu, lsignu, sigm, sigm1, sig_alpha, sigmu, sigl, sigpi, sigtr, omegas, omegask;
    // sigmu is in units of each location's uncertainty; sigmu and sigpi are
    // tuned during burn-in.
    ProposalTuner tune_mu, tune_pi;
    // Step of ln c in the move that stretches a scale with its true ages:
    // starts at sigl and is tuned during burn-in.
    double sigstretch;
    ProposalTuner tune_stretch;

    // Priors and bounds.
    double delta, xi, eta, kappa, kap, g, h, beta, phi, tr, pp, a, b, c, d, tpt, varphi, lphi;
    double birth_mean_term; // birth_mean_log_ratio of this run's prior
    double sigma_min, sigma_max, lam_min, lam_max;
    // Largest inverse scale of the gamma prior whose densities the ages, held
    // as doubles, can still resolve near a location (see resolved_scale_limit).
    double lam_resolved;
    double escale, escale_store, alpha_min, alpha_max, alpha_max1;
    double xminr, xmaxr, xmin, xmax, xminrs, xmaxrs, m1, m2;

    // Density grid.
    int iden;
    float densp[MIX_MAX_GRID], densx[MIX_MAX_GRID], dens[MIX_MAX_GRID], densits[MIX_MAX_GRID],
        tdens[MIX_MAX_GRID];
    int idenlimit[2], iden_lower, iden_upper;

    SkewParams params; // the parameter file as read, for its rewrite
    clock_t start;
};

extern SkewRun skw;

// --- Set-up (skew_setup.cpp) -----------------------------------------------
// Runs the set-up; returns 0 when the chain can start, else a SkewRunStatus.
int SkewSetUp(int KKK, const char* paramfile, int dirlength, char* directory);
// Releases the run's arrays and closes its files (safe to call twice).
void SkewRelease(void);
// out[j] = the density constants of component j, j < k.
void SkewComponents(SkewComponent* out, const double* mu, const double* lambda, const double* nu1,
                    const double* nu2, int k);
// The same into out, which holds components worked out before (or zeros):
// only those whose parameters changed are worked out again.
void RefreshSkewComponents(SkewComponent* out, const double* mu, const double* lambda, const double* nu1,
                           const double* nu2, int k);
// Fills a row of a density table with the k component densities at t.
void SkewDensityRow(double* row, double t, const SkewComponent* comps, int k);
// Fills the first k columns of R rows of table with the densities at at[i]
// of the components given by the four parameter arrays.
void SkewDensityTable(double** table, const double* at, const double* mu, const double* lambda, const double* nu1,
                      const double* nu2, int k);

// --- Chain (skew_chain.cpp) ------------------------------------------------
// One iteration after the progress call: the sweep of moves, the ordering
// by mode and, for a kept iteration, its records.
void SkewIterate(int n);
// Lets the location and weight steps tune themselves during burn-in (after
// the proposal scales are read).
void SkewAttachTuners(void);
// Log-likelihood of the observed ages (rescaled) under k components at the
// current error scale, every true age integrated out: what the best
// (maximum-likelihood and maximum-posterior) states are chosen by.
double SkewObservedLogLikelihood(const double* mu, const double* lambda, const double* nu1, const double* nu2,
                                 const double* pi, int k);
// logpost of k mode-ordered components (types in indic1) with the run's
// priors and the log-likelihood like.
double SkewLogPosterior(double* mu, double* lambda, double* nu1, double* nu2, int k, double like);

// --- Records and end of run (skew_output.cpp) --------------------------------
int SkewIsKept(int n);
void SkewWriteSampledAges(int n);
void SkewRecordKept(int n);
// Every how many of `kept` kept states one is judged for the best states:
// all of them up to 1000, else an evenly spread 1000 or so.
int SkewJudgedEvery(int kept);
void SkewEndOfRun(int* MYKMIN, int* MYKMAX, const char* paramfile);
