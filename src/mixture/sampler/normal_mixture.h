#pragma once
// Tessalyn's reversible-jump sampler for a mixture of an unknown number of
// normal components fitted to the loaded single-grain ages (R1, xx, err).
// Everything inside the chain is in rescaled units: the widened age span is
// mapped onto [0, 1]; every output is written back in Ma.

#include "normal_shared.h"

// Runs set-up, burn-in + post-burn-in iterations and the end-of-run
// summaries. Reads its settings from paramfile and rewrites it after a
// completed run with the measured acceptance rates; writes every output into
// directory (dirlength characters, ending in its separator). KKK is the
// number of components to monitor (0: none). After a completed run
// *MYKMIN / *MYKMAX hold the range of k the kept samples visited (-1: none);
// a cancelled or refused run leaves them untouched.
void bayesnorm(int* MYKMIN, int* MYKMAX, int KKK, const char* paramfile, int dirlength, char* directory);

// How the last call of bayesnorm ended.
enum { NORM_RUN_COMPLETED = 0, NORM_RUN_CANCELLED = 1, NORM_RUN_REFUSED = 2 };
extern int NormRunStatus;

// --- Parameter file ("normprevious.txt") ------------------------------------
struct NormSettings {
    char fn[100];        // line 2 as read (data-file path), with its line end
    double escale;       // error-scale field: negative = sampled, else the fixed factor
    double alpha_min;    // sampled error-scale range (ascending after reading)
    double alpha_max;
    double sig_alpha;    // error-scale proposal
    int sigma_bound;     // SIGMA_BOUND
    double sigma_min;    // component sd bounds in Ma (ascending after reading)
    double sigma_max;
    int betafix;         // integer read when sigma_bound is 0 (unused)
    double sigmu, sigl, sigpi, sigm, sigm1; // proposal scales
    int buin, post, thin; // burn-in, post-burn-in, thinning
};

enum { NORM_PARAMS_READ = 0, NORM_PARAMS_MISSING = 1, NORM_PARAMS_MALFORMED = 2 };

// Fills s with the built-in settings used when the file does not exist.
void NormDefaultSettings(NormSettings* s);
// Reads path into s. MISSING: s holds the defaults. MALFORMED: message (of
// msglen bytes) names the file and the line of the offending field.
int ReadNormParameterFile(const char* path, NormSettings* s, char* message, int msglen);
// Writes s in the same layout with the acceptance rates beside the proposal
// scales (rates: error scale, mean, precision, weights, stage 1, stage 2),
// through a temporary file renamed over path. Returns 0 on success.
int WriteNormParameterFile(const char* path, const NormSettings* s, const double rates[6]);

// --- Densities and priors of the chain --------------------------------------
// sum_i ln(1e-29 + sum_{j<k} (v[j]/s) mat[i][j]); s = 1 when a != 0, else
// the sum of the weights. mat rows have MIX_MAX_COMPONENTS columns.
double like2NORM(double* v, int k, int a, double* mat);
double primea(double* mu, double xi, double kappa, int k);
double prila(double* lambda, double alpha, double beta, int k);
double prilaKG(double* lambda, double sigma_max, double sigma_min, int k);
double logpost(double* mu, double* lambda, double* pi, double beta, double* like, double xi, double kappa,
               double alpha, double g, double h, double delta, int k, double sigma_max, double sigma_min);
// Normal density value used for whole columns of the density table:
// 0.39894228 sqrt(lambda) exp(-q), 0 when q = lambda (y - mu)^2 / 2 > 302.
double normal_column_density(double y, double mu, double lambda);
// Orders the first k components by increasing mean into muc, lac, vc.
void mode_permuteNORM(double* mu, double* lambda, double* pi, double* muc, double* lac, double* vc, int k);
