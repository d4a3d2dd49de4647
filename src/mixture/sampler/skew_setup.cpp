// Entry and set-up of the skew-t mixture sampler: parameter file, rescaling
// of the ages onto [0, 1], priors, starting model and density grid.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mix_random.h"
#include "out_of_memory.h"
#include "skew_state.h"

SkewRun skw;
int SkewLastRunStatus = SKEW_RUN_COMPLETED;

namespace {

double* alloc_doubles(int count, const char* name)
{
    double* p = static_cast<double*>(std::calloc(count > 0 ? count : 1, sizeof(double)));
    if (!p) {
        ThrowOutOfMemory(name);
    }
    return p;
}

double** alloc_matrix(int rows, int cols, const char* name)
{
    double** m = static_cast<double**>(std::calloc(rows > 0 ? rows : 1, sizeof(double*)));
    if (!m) {
        ThrowOutOfMemory(name);
    }
    for (int i = 0; i < rows; i++)
        m[i] = alloc_doubles(cols, name);
    return m;
}

void free_matrix(double*** m, int rows)
{
    if (!*m)
        return;
    for (int i = 0; i < rows; i++)
        std::free((*m)[i]);
    std::free(*m);
    *m = nullptr;
}

void release(double** p)
{
    std::free(*p);
    *p = nullptr;
}

void close_file(FILE** f)
{
    if (*f)
        std::fclose(*f);
    *f = nullptr;
}

int allocated_rows = 0; // rows of the R-row tables, for their release

void allocate_run_arrays(void)
{
    SkewRun& s = skw;
    double** data[] = {&s.x, &s.epsilon, &s.error, &s.y, &s.yprop, &s.ymap, &s.ymaxl, &s.yest, &s.xMa};
    for (double** p : data)
        *p = alloc_doubles(R, "skew data");
    s.held = static_cast<int*>(std::calloc(R > 0 ? R : 1, sizeof(int)));
    double** model[] = {&s.mu, &s.lambda, &s.sigma, &s.nu1, &s.nu2, &s.pi, &s.mu_map, &s.lambda_map,
                        &s.nu1_map, &s.nu2_map, &s.pi_map, &s.mu_maxl, &s.lambda_maxl, &s.nu1_maxl,
                        &s.nu2_maxl, &s.pi_maxl, &s.momap, &s.pimap, &s.tmomap, &s.tpimap, &s.muc,
                        &s.lac, &s.nuc1, &s.nuc2, &s.vc, &s.vec, &s.vec1, &s.vec2, &s.vec3, &s.vec4};
    for (double** p : model)
        *p = alloc_doubles(KM + 1, "skew model");
    s.indic = static_cast<int*>(std::calloc(KM + 1, sizeof(int)));
    s.kprob = static_cast<int*>(std::calloc(KM + 1, sizeof(int)));
    if (!s.indic || !s.kprob || !s.held) {
        ThrowOutOfMemory("indic");
    }
    // One spare column: a birth writes the newcomer's densities at index k.
    s.compden = alloc_matrix(R, KM + 1, "compden");
    s.compdenpr = alloc_matrix(R, KM + 1, "compdenpr");
    s.cluster = alloc_matrix(R, KM + 1, "cluster");
    s.tcluster = alloc_matrix(R, KM + 1, "tcluster");
    allocated_rows = R;
    std::free(DIC);
    std::free(pD);
    DIC = alloc_doubles(KM + 1, "DIC");
    pD = alloc_doubles(KM + 1, "pD");
}

// Step 3 of the set-up: counters and proposal defaults; then the file's.
void apply_params(const SkewParams& p)
{
    SkewRun& s = skw;
    s.omegas = s.omegask = 0.95;
    s.signu = p.signu;
    s.sigm = p.sigm;
    s.sigm1 = p.sigm1;
    s.sig_alpha = p.sig_alpha;
    s.sigmu = p.sigmu;
    s.sigl = p.sigl;
    s.sigpi = p.sigpi;
    s.sigtr = p.sigtr;
    s.varphi = p.varphi;
    KPROP = p.KPROP;
    IPROP = p.IPROP;
    ww1 = p.ww1;
    ww2 = p.ww2;
    ww3 = p.ww3;
    s.escale = s.escale_store = s.alpha_max1 = p.escale;
    s.alpha_max = p.alpha_max;
    s.alpha_min = p.alpha_min;
    SIGMA_BOUND = p.SIGMA_BOUND;
    s.sigma_min = p.sigma_min;
    s.sigma_max = p.sigma_max;
    BUIN = p.BUIN;
    MAX = p.MAX;
    ithin = p.ithin;
}

void set_error_scale(void)
{
    SkewRun& s = skw;
    s.lsignu = std::log(s.signu);
    UPALPHA = 0;
    if (s.escale < 0.0) {
        s.escale = 1.0;
        UPALPHA = 1;
        if (s.alpha_min > s.alpha_max) {
            const double t = s.alpha_min;
            s.alpha_min = s.alpha_max;
            s.alpha_max = t;
        }
        s.alpha_max1 = s.alpha_max;
        std::fprintf(fileout, "Error scaling lower and upper bounds for scale range %lf %lf\n", s.alpha_min,
                     s.alpha_max);
    }
}

void echo_settings(void)
{
    SkewRun& s = skw;
    std::fprintf(fileout, " We use Uniform (1) or Truncated Poisson (2) for no. of components KPROP = %d \n", KPROP);
    std::fprintf(fileout,
                 " We use prior function  = %d  1 (less favourable for skew) or 2 (moderate-heavy skew) \n", IPROP);
    if (KPROP == 2) {
        s.lphi = std::log(s.varphi);
        std::fprintf(fileout, "Max No. of components allowed = %d\nTruncated Poisson distribution mean is %lf\n", KM,
                     s.varphi);
    } else {
        std::fprintf(fileout, "Max No. of components allowed = %d\nUniform distribution\n", KM);
    }
    std::fprintf(fileout, "Error scaling = %lf \n", s.escale);
    std::fprintf(fileout, "PROPOSAL Parameters \n");
    std::fprintf(fileout, "Signu = %lf \n", s.signu);
    std::fprintf(fileout, "Sigma for Y (2 stage) %lf %lf \n", s.sigm, s.sigm1);
    std::fprintf(fileout, "Sigmu = %lf \n", s.sigmu);
    std::fprintf(fileout, "Siglambda %lf\n", s.sigl);
    std::fprintf(fileout, "Sigpi (weights) %lf \n", s.sigpi);
    std::fprintf(fileout, "Sig trunc %lf \n", s.sigtr);
    std::fprintf(fileout, "Max No. of components allowed = %d \n", KM);
}

void name_chain_files(void)
{
    for (int k = 1; k <= MIX_MAX_COMPONENTS; k++) {
        std::snprintf(files[k - 1].filename, sizeof files[k - 1].filename, "Tessalyn_Skew_%02d.txt", k);
        SAMPLE[k - 1] = 0;
        fileOUT[k - 1] = nullptr;
    }
}

// Step 10: maps the two-sigma-widened ages onto [0, 1].
void rescale_data(void)
{
    SkewRun& s = skw;
    double lo = 0.0, hi = 0.0;
    for (int i = 0; i < R; i++) {
        const double e = err[i] * s.alpha_max1;
        std::fprintf(fileout, "%d %lf %lf %lf\n", i, xx[i], err[i], e);
        std::fprintf(fileAge, "%lf %lf\n", xx[i], e);
        s.error[i] = err[i];
        const double up = xx[i] + 2.0 * std::fabs(e), down = xx[i] - 2.0 * std::fabs(e);
        if (i == 0 || up > hi)
            hi = up;
        if (i == 0 || down < lo)
            lo = down;
    }
    s.xmaxr = hi;
    s.xminr = lo;
    std::fprintf(fileAge, "Rescale\n%lf %lf %lf\n", s.alpha_max1, s.xminr, s.xmaxr);
    forward_transform_data(R, s.x, s.epsilon, s.alpha_max1, s.xmaxr, s.xminr);
    s.xmax = maxmin(s.x, R, 1);
    s.xmin = maxmin(s.x, R, 0);
    for (int i = 0; i < R; i++) {
        std::fprintf(fileout, "Scaled %d %f %f %f\n", i, s.x[i], s.epsilon[i], s.epsilon[i] * s.alpha_max1);
        const double up = s.x[i] + 2.0 * s.epsilon[i] * s.alpha_max1;
        const double down = s.x[i] - 2.0 * s.epsilon[i] * s.alpha_max1;
        if (i == 0 || up > s.m2)
            s.m2 = up;
        if (i == 0 || down < s.m1)
            s.m1 = down;
        s.epsilon[i] = 1.0 / (s.epsilon[i] * s.epsilon[i]);
    }
    const double span = s.xmaxr - s.xminr;
    s.xminrs = s.xminr + s.xmin * span;
    s.xmaxrs = s.xminr + s.xmax * span;
    for (int i = 0; i < R; i++)
        s.xMa[i] = xx[i];
    std::fprintf(fileout, " REVISED MAX MIN = %f %f Range = %f\n", s.xmax, s.xmin, s.xmax - s.xmin);
    s.iden = (R > 500) ? 1000 : 100;
    std::fprintf(fileout, " No. of intervals = %d Interval = %lf \n", s.iden, (s.xmaxrs - s.xminrs) / s.iden);
}

void bound_scales(void)
{
    SkewRun& s = skw;
    if (SIGMA_BOUND != 1)
        return;
    if (s.sigma_min > s.sigma_max) {
        const double t = s.sigma_min;
        s.sigma_min = s.sigma_max;
        s.sigma_max = t;
    }
    std::fprintf(fileout, " Upper and Lower limit for sigma on distributions : %lf %lf \n", s.sigma_max, s.sigma_min);
    const double span = s.xmaxr - s.xminr;
    s.sigma_min /= span;
    s.sigma_max /= span;
    std::fprintf(fileout, " Transform Upper and Lower limit for sigma on distributions : %lf %lf\n ", s.sigma_max,
                 s.sigma_min);
    s.lam_max = 1.0 / s.sigma_min;
    s.lam_min = 1.0 / s.sigma_max;
    std::fprintf(fileout, " Transform Upper and Lowe limit for lambda on distributions : %lf  %lf\n ", s.lam_max,
                 s.lam_min);
}

void set_type_weights(void)
{
    // The dialog's relative weights, read negative, symmetric, positive; a
    // component with nu1 > nu2 has its heavier tail towards the older ages
    // (positive skew), so the positive weight goes with w2.
    w1 = ww2;
    w2 = ww3;
    w3 = ww1;
    const double wsum = w1 + w2 + w3;
    w1 /= wsum;
    w2 /= wsum;
    w3 /= wsum;
    std::fprintf(fileout, "\n Weighting between symmetrical = %lf, +ve skew = %lf, -ve skew = %lf \n", w1, w2, w3);
    w1 = std::log(w1);
    w2 = std::log(w2);
    w3 = std::log(w3);
    std::fprintf(fileout, "Normalised log weighting symmetrical = %lf, +ve skew = %lf, -ve skew = %lf \n", w1, w2, w3);
    std::fprintf(fileout, " prior function %d\n", IPROP);
}

void set_priors(void)
{
    SkewRun& s = skw;
    const double r = s.m2 - s.m1;
    const double m = (s.m1 + s.m2) / 2.0;
    s.delta = 1.0;
    std::fprintf(fileout, "Dirichlet : Delta = %lf \n", s.delta);
    s.xi = m;
    std::fprintf(fileout, "Normal : Mean for Age = %lf\n", s.xi);
    s.eta = 2.0;
    std::fprintf(fileout, "Gamma on lambda : alpha = %lf \n", s.eta);
    s.kappa = 1.0 / (r * r);
    s.kap = 1.0 / std::sqrt(s.kappa);
    s.birth_mean_term = birth_mean_log_ratio(s.xi, s.kappa, s.m1, s.m2);
    std::fprintf(fileout, "Normal : Kappa (= 1/(age range)**2 ) %lf Kap = 1/sqrt(Kappa) %lf \n", s.kappa, s.kap);
    s.g = 0.2;
    s.h = 10.0 * s.kappa;
    std::fprintf(fileout, "Gamma for beta : g = %lf h (=10/kappa) = %lf \n", s.g, s.h);
    s.lam_resolved = resolved_scale_limit(s.m1, s.m2);
    if (SIGMA_BOUND != 1)
        std::fprintf(fileout, "Inverse scales kept below %g (prior mass above it %.2g)\n", s.lam_resolved,
                     hierarchical_scale_mass_above(s.lam_resolved * s.lam_resolved, s.g, s.h));
    s.phi = 1.0 / std::sqrt(10.0);
    std::fprintf(fileout, "Phi = %lf \n", s.phi);
    s.tr = 0.01;
    s.pp = 0.1;
    std::fprintf(fileout, "Rho - prior on b %lf \n", s.pp);
    s.c = 1.5 - s.tr;
    s.d = 3.0;
    s.a = s.c;
    s.b = s.d;
    s.tpt = s.a + 10.0;
    std::fprintf(fileout, "Lower limit for Uniform/exp  lambda|b %lf \n", s.tr);
    std::fprintf(fileout, "Upper limit for Uniform/exp  lambda|b %lf \n", s.tpt);
    if (IPROP == 2)
        std::fprintf(fileout, "Parameters for Gamma on Prior 2  alpha %lf beta %lf\n", s.a, s.b);
}

int starting_k(void)
{
    if (KPROP != 2)
        return 1;
    // The Poisson mean's integer part, kept inside the chain's range.
    int k = static_cast<int>(skw.varphi);
    if (k < 1)
        k = 1;
    if (k > KM)
        k = KM;
    return k;
}

void start_component(int i)
{
    SkewRun& s = skw;
    s.mu[i] = s.xmin + (i + 1) * (s.xmax - s.xmin) / (s.k + 1);
    if (s.sigl > 0.0) {
        if (SIGMA_BOUND == 1) {
            const float z = static_cast<float>(gasdev());
            s.sigma[i] = (s.sigma_min + s.sigma_max * std::exp(z)) / (1.0 + std::exp(z));
            s.lambda[i] = 1.0 / s.sigma[i];
        } else {
            s.lambda[i] = std::sqrt(rgamma(s.eta, s.beta));
        }
    } else {
        // Without a scale proposal the scale never moves; start it at the
        // prior mean instead of leaving it unset.
        s.lambda[i] = std::sqrt(s.eta / s.beta);
    }
    s.pi[i] = 1.0 / s.k;
    s.indic[i] = 1;
    s.kprob[i] = 0;
    s.vec[i] = s.vec1[i] = 0.0;
    s.nu1[i] = s.tr + genrand() * (s.tpt - s.tr);
    s.nu2[i] = s.nu1[i];
    std::fprintf(fileout, "\nPrior parameters for component %d : \n", i);
    std::fprintf(fileout, "Mean : Mu = %lf\n", s.mu[i]);
    std::fprintf(fileout, "Inverse scale (precision = 1/variance) : Lambda = %lf implies sigma = %lf \n",
                 s.lambda[i] * s.lambda[i], 1.0 / s.lambda[i]);
    std::fprintf(fileout, "Pi (weights) = %lf \n", s.pi[i]);
    std::fprintf(fileout, "Symmetry = 1 for symmetric initially %d \n", s.indic[i]);
    std::fprintf(fileout, "Nu and Zeta %lf %lf \n", s.nu1[i], s.nu2[i]);
}

// The best-posterior and best-likelihood stores start from the starting
// state, so the end of the run always has a complete model to report.
void store_start_as_best(void)
{
    SkewRun& s = skw;
    for (int j = 0; j < s.k; j++)
        indicprop[j] = s.indic[j];
    mode_permuteSKEW(s.mu, s.lambda, s.nu1, s.nu2, s.pi, s.muc, s.lac, s.nuc1, s.nuc2, s.vc, s.k);
    for (int j = 0; j < s.k; j++) {
        s.mu_map[j] = s.mu_maxl[j] = s.muc[j];
        s.lambda_map[j] = s.lambda_maxl[j] = s.lac[j];
        s.nu1_map[j] = s.nu1_maxl[j] = s.nuc1[j];
        s.nu2_map[j] = s.nu2_maxl[j] = s.nuc2[j];
        s.pi_map[j] = s.pi_maxl[j] = s.vc[j];
    }
    for (int i = 0; i < R; i++)
        s.ymap[i] = s.ymaxl[i] = s.y[i];
    s.kmap = s.kmaxl = s.k;
    s.lmap = s.maxl;
    s.maxl_map = s.Skewmap[0];
}

void start_model(void)
{
    SkewRun& s = skw;
    s.k = starting_k();
    s.beta = s.g / s.h;
    std::fprintf(fileout,
                 "Beta to initialise lambda = %lf and std dev. of skew distribution = sqrt(beta/(alpha-1)) \n",
                 s.beta);
    for (int i = 0; i < s.k; i++)
        start_component(i);
    for (int i = 0; i < R; i++)
        s.y[i] = s.x[i];
    SkewDensityTable(s.compden, s.y, s.mu, s.lambda, s.nu1, s.nu2, s.k);
    s.like[0] = like2SKEW(s.pi, s.k, s.compden);
    for (int j = 0; j < s.k; j++)
        indic1[j] = s.indic[j];
    s.maxl = SkewObservedLogLikelihood(s.mu, s.lambda, s.nu1, s.nu2, s.pi, s.k);
    s.Skewmap[0] = SkewLogPosterior(s.mu, s.lambda, s.nu1, s.nu2, s.k, s.maxl);
    s.Skewmap[1] = 0.0;
    mode(s.momap, s.mu, s.lambda, s.nu1, s.nu2, s.k);
    for (int j = 0; j < s.k; j++)
        s.pimap[j] = s.pi[j];
    store_start_as_best();
}

void build_density_grid(void)
{
    SkewRun& s = skw;
    const double step = (s.xmax - s.xmin) / s.iden;
    const double stepMa = (s.xmaxrs - s.xminrs) / s.iden;
    for (int i = 0; i < s.iden; i++) {
        if (i == 0) {
            s.densp[0] = static_cast<float>(s.xmin);
            s.densx[0] = static_cast<float>(s.xminrs);
        } else {
            s.densp[i] = static_cast<float>(static_cast<double>(s.densp[i - 1]) + step);
            s.densx[i] = static_cast<float>(static_cast<double>(s.densx[i - 1]) + stepMa);
        }
        s.dens[i] = s.densits[i] = s.tdens[i] = 0.0f;
    }
}

void reset_accumulators(void)
{
    SkewRun& s = skw;
    std::fprintf(fileout, "No. of MCMC iterations, burn-in and thinning factor\n%d %d %d\n", MAX, BUIN, ithin);
    s.iden_lower = static_cast<int>(0.025 * MAX1);
    s.idenlimit[0] = s.iden_lower;
    s.idenlimit[1] = 0;
    s.iden_upper = static_cast<int>(0.975 * MAX1);
    std::fprintf(fileout, "\n Limits for credible intervals = %d %d\n", s.iden_lower, s.iden_upper);
    for (int i = 0; i < R; i++) {
        s.yest[i] = 0.0;
        for (int j = 0; j <= KM; j++)
            s.cluster[i][j] = s.tcluster[i][j] = 0.0;
    }
    for (int j = 0; j < K; j++)
        s.momap[j] = s.pimap[j] = 0.0;
    for (int j = 0; j <= KM; j++) {
        s.tmomap[j] = s.tpimap[j] = 0.0;
        s.kprob[j] = 0;
    }
    s.samp = 0;
}

void zero_counters(void)
{
    SkewRun& s = skw;
    s.accmu = s.accl = s.accpi = s.accnu = s.acctpt = s.accbd = s.accm = s.accm1 = 0;
    s.ct1 = s.ct2 = s.ct3 = s.ctm1 = s.ct5 = s.samp = s.samp1 = s.iw1 = s.iw2 = s.iw3 = 0;
    s.Nacc = s.Nacc1 = 0;
    s.ctmu = s.ctl = s.ctpi = s.ctnu = s.cttpt = 0;
    s.counting = false;
    s.kept_seen = s.judged = 0;
    s.ct_hand_over = s.acc_hand_over = 0;
    s.births_and_deaths = true;
    s.acc_alpha = s.ctalpha = 0.0;
    s.alpha_mean = s.alpha_sd = 0.0;
    s.alpha_map = s.alpha_maxl = 1.0;
    s.lmap = 0.0;
}

} // namespace

void SkewComponents(SkewComponent* out, const double* mu, const double* lambda, const double* nu1,
                    const double* nu2, int k)
{
    for (int j = 0; j < k; j++)
        out[j] = skew_component(mu[j], lambda[j], nu1[j], nu2[j]);
}

void RefreshSkewComponents(SkewComponent* out, const double* mu, const double* lambda, const double* nu1,
                           const double* nu2, int k)
{
    // A move changes one component, or none, and each component's constant
    // takes five logarithms: a component whose parameters are those out
    // holds keeps what was worked out for them, to the last bit.
    for (int j = 0; j < k; j++) {
        const SkewComponent& held = out[j];
        if (held.mu != mu[j] || held.lambda != lambda[j] || held.nu1 != nu1[j] || held.nu2 != nu2[j])
            out[j] = skew_component(mu[j], lambda[j], nu1[j], nu2[j]);
    }
}

void SkewDensityRow(double* row, double t, const SkewComponent* comps, int k)
{
    for (int j = 0; j < k; j++)
        row[j] = skt_at(t, comps[j]);
}

void SkewDensityTable(double** table, const double* at, const double* mu, const double* lambda, const double* nu1,
                      const double* nu2, int k)
{
    SkewComponent* comps = skw.comppr;
    SkewComponents(comps, mu, lambda, nu1, nu2, k);
    for (int i = 0; i < R; i++)
        SkewDensityRow(table[i], at[i], comps, k);
}

void SkewRelease(void)
{
    SkewRun& s = skw;
    double** arrays[] = {&s.x, &s.epsilon, &s.error, &s.y, &s.yprop, &s.ymap, &s.ymaxl, &s.yest, &s.xMa, &s.mu, &s.lambda,
                         &s.sigma, &s.nu1, &s.nu2, &s.pi, &s.mu_map, &s.lambda_map, &s.nu1_map, &s.nu2_map,
                         &s.pi_map, &s.mu_maxl, &s.lambda_maxl, &s.nu1_maxl, &s.nu2_maxl, &s.pi_maxl, &s.momap,
                         &s.pimap, &s.tmomap, &s.tpimap, &s.muc, &s.lac, &s.nuc1, &s.nuc2, &s.vc, &s.vec,
                         &s.vec1, &s.vec2, &s.vec3, &s.vec4};
    for (double** p : arrays)
        release(p);
    std::free(s.indic);
    std::free(s.kprob);
    std::free(s.held);
    s.indic = s.kprob = s.held = nullptr;
    free_matrix(&s.compden, allocated_rows);
    free_matrix(&s.compdenpr, allocated_rows);
    free_matrix(&s.cluster, allocated_rows);
    free_matrix(&s.tcluster, allocated_rows);
    allocated_rows = 0;
    close_file(&fileout);
    close_file(&filecred);
    close_file(&fileAge);
    close_file(&fileLL);
    close_file(&fileMAP);
    for (int k = 0; k < MIX_MAX_COMPONENTS; k++)
        close_file(&fileOUT[k]);
}

int SkewSetUp(int KKK, const char* paramfile, int dirlength, char* directory)
{
    SkewRun& s = skw;
    SkewRelease();
    set_run_directory(directory, dirlength);
    if (R1 < 2 || !xx || !err) {
        std::printf("Skew-t mixture: %d ages loaded; the sampler needs at least 2\n", R1);
        return SKEW_RUN_TOO_FEW_DATA;
    }
    for (int i = 0; i < R1; i++)
        if (!(err[i] > 0.0)) {
            // The chain divides by the errors and by the span they widen.
            std::printf("Skew-t mixture: grain %d (age %g) has error %g; errors must be positive\n", i + 1, xx[i],
                        err[i]);
            return SKEW_RUN_BAD_DATA;
        }
    SkewDefaultParams(&s.params);
    // Without a file the run keeps the iteration counts of the previous one.
    s.params.BUIN = BUIN;
    s.params.MAX = MAX1;
    s.params.ithin = ithin >= 1 ? ithin : 1;
    char msg[600];
    const int read = ReadSkewParams(paramfile, &s.params, msg, sizeof msg);
    if (read < 0) {
        std::printf("%s\n", msg);
        return SKEW_RUN_BAD_PARAMETERS;
    }
    fileout = open_in_run_dir("Tessalyn_Skew.txt", "w+");
    filecred = open_in_run_dir("Tessalyn_Skew_cred.txt", "w");
    if (!fileout || !filecred) {
        std::printf("Skew-t mixture: cannot create the run log in %s\n", myfoo);
        SkewRelease();
        return SKEW_RUN_BAD_PARAMETERS;
    }
    zero_counters();
    apply_params(s.params);
    SkewAttachTuners();
    R = R1;
    KM = R > MIX_MAX_COMPONENTS ? MIX_MAX_COMPONENTS : R;
    allocate_run_arrays();
    for (int i = 0; i < R; i++) {
        s.x[i] = xx[i];
        s.epsilon[i] = err[i];
    }
    if (read == 0)
        std::fputs(s.params.fn, fileout);
    set_error_scale();
    fileAge = open_in_run_dir("SampledAges.txt", "w+");
    if (!fileAge) {
        std::printf("Skew-t mixture: cannot create SampledAges.txt in %s\n", myfoo);
        SkewRelease();
        return SKEW_RUN_BAD_PARAMETERS;
    }
    echo_settings();
    name_chain_files();
    for (int j = 0; j <= KM; j++)
        DIC[j] = pD[j] = 0.0;
    rescale_data();
    bound_scales();
    // The monitored summaries live in arrays of KM entries.
    K = KKK > KM ? KM : (KKK < 0 ? 0 : KKK);
    TPP = (IPROP == 1) ? 1 : 0;
    set_type_weights();
    MAX1 = MAX;
    MAX = MAX + BUIN;
    set_priors();
    s.judge_every = SkewJudgedEvery(ithin >= 1 ? (MAX1 + ithin - 1) / ithin : 0);
    s.alpha_curr = (UPALPHA == 1) ? (s.alpha_max + s.alpha_min) / 2.0 : s.alpha_max1;
    start_model();
    build_density_grid();
    reset_accumulators();
    std::fprintf(fileout, "No. of components for starting model = %d\n", s.k);
    return SKEW_RUN_COMPLETED;
}

void bayesskew(int* MYKMIN, int* MYKMAX, int KKK, const char* paramfile, int dirlength, char* directory)
{
    SkewLastRunStatus = SkewSetUp(KKK, paramfile, dirlength, directory);
    if (SkewLastRunStatus != SKEW_RUN_COMPLETED)
        return;
    skw.start = std::clock();
    for (int n = 0; n < MAX; n++) {
        if (fDialog && fDialog(n) != 0) {
            // A cancel returns at once: the files keep what they hold.
            SkewRelease();
            SkewLastRunStatus = SKEW_RUN_CANCELLED;
            return;
        }
        SkewIterate(n);
    }
    SkewEndOfRun(MYKMIN, MYKMAX, paramfile);
    SkewRelease();
}
