// Records of the normal-mixture chain and the end-of-run summaries: the
// distribution of k, the highest-posterior and highest-likelihood models,
// the expected model of the monitored k with credible intervals, the
// acceptance rates and the per-k summaries. The chain is never held in
// memory: kept samples go to files that the end of the run reads back.

#include <cmath>
#include <cstdio>
#include <vector>

#include "mix_random.h"
#include "normal_state.h"

namespace {

// Normalises a density by its grid sum; an empty grid (no component) gives 0.
double share(double v, double S)
{
    return S > 0.0 ? v / S : 0.0;
}

double to_ma(double v)
{
    return v * nr.span() + nr.xminr;
}

double spread_to_ma(double v)
{
    return v * nr.span();
}

double weighted_density(double a, double mu, double lambda, double pi)
{
    return pi * exponen(norma(a, mu, lambda));
}

// Classification of one value among k components, normalised; a row whose
// densities sum below 1e-20 is divided by 1.
void write_cluster_row(FILE* f, bool to_log, double value, const double* mu, const double* lambda, const double* pi,
                       int k, double* scratch)
{
    norm_out(f, "%lf ", value);
    if (to_log)
        norm_log("%lf\t", value);
    double T = 0.0;
    for (int j = 0; j < k; j++) {
        scratch[j] = weighted_density(value, mu[j], lambda[j], pi[j]);
        T += scratch[j];
    }
    if (T < 1e-20)
        T = 1.0;
    for (int j = 0; j < k; j++) {
        norm_out(f, "%lf ", scratch[j] / T);
        if (to_log)
            norm_log("%lf\t", scratch[j] / T);
    }
    norm_out(f, "\n");
    if (to_log)
        norm_log("\n");
}

// "Individual Densities" block: per grid point the weighted density of every
// component (parameters in Ma); sums optionally kept per point.
void write_individual_densities(FILE* f, const double* mu, const double* lambda, const double* pi, int k,
                                float* sums)
{
    norm_out(f, "Individual Densities\n");
    for (int i = 0; i < nr.iden; i++) {
        norm_out(f, "%lf", nr.densx[i]);
        double s = 0.0;
        for (int j = 0; j < k; j++) {
            const double v = weighted_density(nr.densx[i], mu[j], lambda[j], pi[j]);
            norm_out(f, " %lf", v);
            s += v;
        }
        norm_out(f, "\n");
        if (sums)
            sums[i] = static_cast<float>(s);
    }
}

// Log-likelihood of the given components with true ages `ages`, in whatever
// units the arguments are in; weights beyond k are cleared first.
double model_log_likelihood(double* mu, double* lambda, double* pi, int k, const double* ages)
{
    for (int j = k; j < KM; j++)
        pi[j] = 0.0;
    NormFillColumns(nr.compden, mu, lambda, 0, k, ages);
    return like2NORM(pi, k, 1, nr.compden.data());
}

double model_log_posterior(double* mu, double* lambda, double* pi, double beta, double* like, int k)
{
    return logpost(mu, lambda, pi, beta, like, nr.xi, nr.kappa, nr.alpha, nr.g, nr.h, nr.delta, k, nr.sigma_max,
                   nr.sigma_min);
}

void close_file(FILE** f)
{
    if (*f)
        std::fclose(*f);
    *f = nullptr;
}

// E3, E4: distribution of k and the visited range.
void write_k_distribution(int* kkmin, int* kkmax)
{
    norm_log("Distribution on no. of components\n");
    *kkmin = -1;
    for (int k = 1; k <= KM; k++) {
        if (nr.kprobs[k - 1] > 0) {
            *kkmin = k;
            break;
        }
    }
    *kkmax = KM - 1;
    for (int k = KM; k >= 1; k--) {
        if (nr.kprobs[k - 1] > 0) {
            *kkmax = k;
            break;
        }
    }
    for (int k = 1; k <= *kkmax; k++)
        norm_log("%d %lf\n", k, nr.r1 > 0 ? static_cast<double>(nr.kprobs[k - 1]) / nr.r1 : 0.0);
    norm_log("ENDCOMPONENTS\n");
}

// E5 and E6: one best model (MAP or ML).
struct BestModel {
    const char* file_name;
    int k;
    double* mu;
    double* lambda;
    double* pi;
    std::vector<double>* ages;
    double beta;
    double* alpha_scale;
    bool is_map;
};

void write_best_model(const BestModel& bm)
{
    FILE* f = open_in_run_dir(bm.file_name, "w");
    const int k = bm.k;
    if (bm.is_map) {
        norm_log("\nMAP no of components = %d MAP = %lf LL = %lf \n", k, nr.Normmap[1], nr.lmap);
        norm_out(f, "%d %lf %lf\n", k, nr.Normmap[1], nr.lmap);
    } else {
        norm_log("\nMax like no of components = %d LP= %lf LL = %lf \n", k, nr.mapl, nr.maxl[0]);
        norm_out(f, "%d %lf %lf\n", k, nr.mapl, nr.maxl[0]);
    }
    mode_permuteNORM(bm.mu, bm.lambda, bm.pi, nr.muc, nr.lambdac, nr.pic, k);
    for (int j = 0; j < k; j++) {
        const double sd = spread_to_ma(1.0 / std::sqrt(nr.lambdac[j]));
        nr.muc[j] = to_ma(nr.muc[j]);
        nr.lambdac[j] = 1.0 / (sd * sd);
        norm_log("Component : %d mu = %lf  inv sqrt lambda = %lf lambda = %lf prop = %lf \n", j + 1, nr.muc[j], sd,
                 nr.lambdac[j], nr.pic[j]);
        norm_out(f, "%d %lf %lf %lf\n", j + 1, nr.muc[j], sd, nr.pic[j]);
    }
    std::vector<double>& ages = *bm.ages;
    for (int i = 0; i < R; i++)
        ages[i] = to_ma(ages[i]);
    // The observed ages' likelihood in Ma: each density is over a span as
    // many times wider as the ages were rescaled by.
    const double ll = (bm.is_map ? nr.lmap : nr.maxl[0]) - R * std::log(nr.span());
    nr.li[0] = ll;
    double llv = ll;
    const double lp = model_log_posterior(nr.muc, nr.lambdac, nr.pic, bm.beta, &llv, k);
    if (bm.is_map) {
        nr.lmap = ll;
        nr.Normmap[0] = lp;
        norm_log("\n Transformed LL = %lf and LP %lf \n", nr.lmap, nr.Normmap[0]);
    } else {
        nr.maxl[0] = ll;
        norm_log("\n Transformed LL = %lf \n", nr.maxl[0]);
    }
    norm_out(f, "%lf %lf\n", lp, ll);

    if (nr.escale_store > 0.0)
        *bm.alpha_scale = nr.escale_store;
    const double a = *bm.alpha_scale;
    if (bm.is_map)
        norm_log("Alpha Error scale for MAP model = %lf \n", a);
    else
        norm_log("Alpha Error scale for MAX L model = %lf\n", a);
    norm_out(f, "Alpha\n%lf\n", a);

    norm_log("\n\n Sampled data values and error (+alpha*obs error) \n");
    norm_out(f, "Sampled data\n");
    for (int i = 0; i < R; i++) {
        norm_log("%lf\t%lf\t%lf\t%lf \n", ages[i], nr.x[i], nr.error[i], nr.error[i] * a);
        norm_out(f, "%lf %lf %lf %lf\n", ages[i], nr.x[i], nr.error[i], nr.error[i] * a);
    }
    write_individual_densities(f, nr.muc, nr.lambdac, nr.pic, k, nr.dens_lmap);
    norm_log("\n\n Density distribution \n");
    norm_out(f, "Density\n");
    double S = 0.0;
    for (int i = 0; i < nr.iden; i++)
        S += nr.dens_lmap[i];
    for (int i = 0; i < nr.iden; i++) {
        norm_log("%lf\t%lf\n", nr.densx[i], share(nr.dens_lmap[i], S));
        norm_out(f, "%lf %lf\n", nr.densx[i], share(nr.dens_lmap[i], S));
    }
    norm_log(bm.is_map ? "\n\n Cluster probabilities Observed \n" : "\n\n Cluster probabilities Observed age\n");
    norm_out(f, "Cluster Observed\n");
    for (int i = 0; i < R; i++)
        write_cluster_row(f, true, nr.x[i], nr.muc, nr.lambdac, nr.pic, k, nr.row(nr.tcluster, i));
    if (bm.is_map) {
        norm_log("\n\n Cluster probabilities Inferred Ages\n");
    } else {
        norm_log("\n\n");
        norm_log("\n\n Cluster probabilities Inferred age\n");
    }
    norm_out(f, "Cluster Inferred\n");
    for (int i = 0; i < R; i++)
        write_cluster_row(f, true, ages[i], nr.muc, nr.lambdac, nr.pic, k, nr.row(nr.tcluster, i));
    norm_log("\n\n");
    norm_out(f, "END\n");
    if (f)
        std::fclose(f);
}

// --- E7: expected model of the monitored k ------------------------------------

struct DensityBand {
    int imin;
    std::vector<float> lower, upper; // iden lists of imin + 1 floats, used from 1
    float* lo(int i) { return lower.data() + static_cast<size_t>(i) * (imin + 1); }
    float* hi(int i) { return upper.data() + static_cast<size_t>(i) * (imin + 1); }
};

// Offers one sample's density at every grid point to the two bounded lists.
void offer_sample_density(DensityBand& band)
{
    const int imin = band.imin;
    for (int i = 0; i < nr.iden; i++) {
        const float v = nr.densits[i];
        if (nr.idenlimit[1] < nr.idenlimit[0]) {
            band.lo(i)[nr.idenlimit[1] + 1] = v;
            band.hi(i)[nr.idenlimit[1] + 1] = v;
            continue;
        }
        if (nr.idenlimit[1] == nr.idenlimit[0]) {
            k1sort(imin, band.lo(i));
            k1sort(imin, band.hi(i));
        }
        if (v < band.lo(i)[imin])
            velksortlow(imin, band.lo(i), v);
        if (v > band.hi(i)[1])
            velksorthigh(imin, band.hi(i), v);
    }
    if (nr.idenlimit[1] <= nr.idenlimit[0])
        nr.idenlimit[1]++;
}

// Reads the monitored samples back once per component; during the first pass
// also builds every sample's density and the 95 % band.
void read_credible_limits(int imin, int imax, double cred[3][2][MIX_MAX_COMPONENTS], DensityBand& band)
{
    const int erg1 = nr.erg1;
    std::vector<float> musort(erg1 + 1), lambdasort(erg1 + 1), pisort(erg1 + 1);
    for (int V = 0; V < KC; V++) {
        if (filecred)
            std::rewind(filecred);
        bool readable = filecred != nullptr;
        for (int s = 0; s < erg1 && readable; s++) {
            if (V == 0)
                for (int i = 0; i < nr.iden; i++)
                    nr.densits[i] = 0.0f;
            for (int line = 0; line < KC; line++) {
                int comp;
                double as, bs, cs;
                if (std::fscanf(filecred, "%d\t%lf\t%lf\t%lf\n", &comp, &as, &bs, &cs) != 4) {
                    readable = false;
                    break;
                }
                if (comp == V + 1) {
                    musort[s + 1] = static_cast<float>(as);
                    lambdasort[s + 1] = static_cast<float>(bs);
                    pisort[s + 1] = static_cast<float>(cs);
                }
                if (V == 0)
                    for (int i = 0; i < nr.iden; i++)
                        nr.densits[i] += static_cast<float>(cs * exponen(norma(nr.densp[i], as, 1.0 / (bs * bs))));
            }
            if (V == 0 && readable)
                offer_sample_density(band);
        }
        k1sort(erg1, musort.data());
        k1sort(erg1, lambdasort.data());
        k1sort(erg1, pisort.data());
        const float* sorted[3] = {musort.data(), lambdasort.data(), pisort.data()};
        for (int p = 0; p < 3; p++) {
            cred[p][0][V] = sorted[p][imin];
            cred[p][1][V] = sorted[p][imax];
        }
    }
    if (filecred)
        std::rewind(filecred);
}

void write_expected_model(int KKK)
{
    const int erg1 = nr.erg1;
    int imin = static_cast<int>(0.025 * erg1);
    if (imin == 0)
        imin = 1;
    const int imax = static_cast<int>(0.975 * erg1);
    norm_log("No of samples for credibles  = %d Imax = %d Imin = %d \n", erg1, imax, imin);
    if (erg1 <= 100)
        return;

    // cred[parameter][lower/upper][component]: mean, sigma, weight.
    double cred[3][2][MIX_MAX_COMPONENTS] = {};
    close_file(&filecred);
    filecred = open_in_run_dir("Tessalyn_Norm_cred.txt", "r");
    nr.idenlimit[0] = imin;
    nr.idenlimit[1] = 0;
    DensityBand band;
    band.imin = imin;
    band.lower.assign(static_cast<size_t>(nr.iden) * (imin + 1), 0.0f);
    band.upper.assign(static_cast<size_t>(nr.iden) * (imin + 1), 0.0f);
    norm_log(" Limits for credible intervals = %d %d\n", nr.iden_lower, nr.iden_upper);
    read_credible_limits(imin, imax, cred, band);

    for (int j = 0; j < KC; j++) {
        nr.mu_av[j] /= erg1;
        nr.lambda_av[j] /= erg1;
        nr.pi_av[j] /= erg1;
    }
    for (int i = 0; i < R; i++)
        nr.yest[i] /= erg1;

    double prec[MIX_MAX_COMPONENTS];
    for (int j = KC; j < KM; j++)
        nr.mu_av[j] = nr.lambda_av[j] = nr.pi_av[j] = 0.0;
    for (int j = 0; j < KC; j++)
        prec[j] = 1.0 / (nr.lambda_av[j] * nr.lambda_av[j]);
    nr.li[0] = model_log_likelihood(nr.mu_av, prec, nr.pi_av, KC, nr.yest.data());
    nr.Normmap[0] = model_log_posterior(nr.mu_av, prec, nr.pi_av, nr.beta_map, &nr.li[0], KC);

    FILE* f = open_in_run_dir("TESSALYN_MON", "w");
    fileLL = f;
    norm_out(f, "%d %lf %lf\n", KKK, nr.Normmap[0], nr.li[0]);

    for (int j = 0; j < KC; j++) {
        nr.mu_av[j] = to_ma(nr.mu_av[j]);
        nr.lambda_av[j] = spread_to_ma(nr.lambda_av[j]);
        for (int side = 0; side < 2; side++) {
            cred[0][side][j] = to_ma(cred[0][side][j]);
            cred[1][side][j] = spread_to_ma(cred[1][side][j]);
        }
    }
    norm_log(" Ergodic Average (and 95 credible interval)  for %d components \n ", KC);
    for (int j = 0; j < KC; j++) {
        norm_log("Component : %d mu = %lf (%f %f) lambda = %lf  (%f %f) prop = %lf  (%f %f) \n", j + 1, nr.mu_av[j],
                 cred[0][0][j], cred[0][1][j], nr.lambda_av[j], cred[1][0][j], cred[1][1][j], nr.pi_av[j],
                 cred[2][0][j], cred[2][1][j]);
        norm_out(f, "%lf %f %f %lf %f %f %lf %f %f\n", nr.mu_av[j], cred[0][0][j], cred[0][1][j], nr.lambda_av[j],
                 cred[1][0][j], cred[1][1][j], nr.pi_av[j], cred[2][0][j], cred[2][1][j]);
    }

    if (nr.alpha_mean == 0.0 || nr.escale_store > 0.0)
        nr.alpha_mean = nr.escale_store;
    norm_log("Average alpha Error scale  = %lf and SD = %lf \n", nr.alpha_mean, std::sqrt(nr.alpha_sd));
    norm_out(f, "%lf %lf\n", nr.li[0], nr.li[0]);
    norm_out(f, "Alpha\n%lf %lf\n", nr.alpha_mean, std::sqrt(nr.alpha_sd));
    norm_log("\n LL for Ergodic model = %lf \n\n", nr.li[0]);

    const double lbar = DIC[KC] / erg1;
    norm_log("\n DIC TOTL model = %lf N %d mean log like = %lf\n", DIC[KC], erg1, lbar);
    const double dmean = -2.0 * lbar;
    DIC[KC] = dmean;
    pD[KC] = dmean + 2.0 * nr.li[0];
    norm_log("\n DIC Ergodic model = %lf Dmean = %lf  pD = %lf \n\n", dmean + pD[KC], dmean, pD[KC]);

    norm_out(f, "Sampled data\n");
    for (int i = 0; i < R; i++)
        nr.ymaxl[i] = to_ma(nr.yest[i]);
    if (nr.alpha_mean == 0.0)
        nr.alpha_mean = 1.0;
    for (int i = 0; i < R; i++)
        norm_out(f, "%lf %lf %lf %lf\n", nr.ymaxl[i], nr.x[i], nr.error[i], nr.error[i] * nr.alpha_mean);

    for (int j = 0; j < KC; j++)
        prec[j] = 1.0 / (nr.lambda_av[j] * nr.lambda_av[j]);
    write_individual_densities(f, nr.mu_av, prec, nr.pi_av, KC, nullptr);

    norm_log("\n\n Density distribution \n");
    norm_out(f, "Density\n");
    double S = 0.0;
    for (int i = 0; i < nr.iden; i++) {
        nr.dens[i] /= erg1;
        S += nr.dens[i];
    }
    for (int i = 0; i < nr.iden; i++) {
        const double lo = band.lo(i)[imin - 1] / S;
        const double hi = band.hi(i)[1] / S;
        norm_log("%lf\t%lf\t%lf\t%lf\n", nr.densx[i], nr.dens[i] / S, lo, hi);
        norm_out(f, "%lf %lf %lf %lf\n", nr.densx[i], nr.dens[i] / S, lo, hi);
    }

    norm_log("\n\n");
    for (int i = 0; i < R; i++)
        nr.yest[i] = to_ma(nr.yest[i]);
    norm_log(" Cluster probabilities Observed age\n");
    norm_out(f, "Cluster Observed\n");
    for (int i = 0; i < R; i++) {
        const double* c = nr.row(nr.cluster, i);
        double T = 0.0;
        for (int j = 0; j < KC; j++)
            T += c[j];
        if (T < 1e-20)
            T = 1.0;
        norm_log("%lf\t", nr.x[i]);
        norm_out(f, "%lf ", nr.x[i]);
        for (int j = 0; j < KC; j++) {
            norm_log("%lf\t", c[j] / T);
            norm_out(f, "%lf ", c[j] / T);
        }
        norm_log("\n");
        norm_out(f, "\n");
    }
    norm_log("\n\n");
    norm_log(" Cluster probabilities Inferred age\n");
    norm_out(f, "Cluster Inferred\n");
    for (int i = 0; i < R; i++)
        write_cluster_row(f, true, nr.yest[i], nr.mu_av, prec, nr.pi_av, KC, nr.row(nr.tcluster, i));
    norm_log("\n\n");
    nr.li[0] = model_log_likelihood(nr.mu_av, prec, nr.pi_av, KC, nr.yest.data());
    norm_log("\n Transformed LL = %lf \n", nr.li[0]);
    norm_log("\n Predicted Ages (with errors and mean alpha error) \n");
    for (int i = 0; i < R; i++)
        norm_log("%lf\t%lf\t%lf\t%lf\n", nr.yest[i], nr.x[i], nr.error[i], nr.error[i] * nr.alpha_mean);
    norm_out(f, "END\n");
    close_file(&fileLL);
}

double rate(double num, double den)
{
    return den != 0.0 ? num / den : 0.0;
}

void write_acceptance_rates(void)
{
    char buf[32];
    norm_log("\n\n");
    norm_log("Proposal scales as tuned during burn-in (mu in units of the uncertainty of each component's mean)\n");
    norm_log("mu acceptance %lf %d  %lf\n", rate(nr.accmu, nr.ctmu), nr.accmu, nr.sigmu);
    norm_log("lambda acceptance  %lf  %d  %lf\n", rate(nr.accla, nr.ctla), nr.accla, nr.sigl);
    norm_log("Pi acceptance  %lf  %d  %lf\n", rate(nr.accpi, nr.ctpi), nr.accpi, nr.sigpi);
    norm_log("RJ acceptance  %lf \n", rate(nr.accde + nr.accb, nr.td + nr.tb));
    norm_log("data 1 acceptance  %lf  %lf\n", rate(nr.accm2, static_cast<double>(R) * MAX1), nr.sigm);
    norm_log("data 2 acceptance  %lf  %lf\n", rate(nr.accm1, nr.ctm1), nr.sigm1);
    if (UPALPHA == 1)
        norm_log("alpha acceptance  %s  %lf\n", acceptance_text(nr.acc_alpha, nr.ctalpha, buf, sizeof buf),
                 nr.sig_alpha);
}

void rewrite_parameter_file(const char* paramfile)
{
    NormSettings s = nr.set;
    s.sigma_min = nr.sigma_min * nr.span();
    s.sigma_max = nr.sigma_max * nr.span();
    nr.escale = nr.escale_store;
    s.escale = nr.escale_store;
    s.betafix = nr.betafix;
    s.buin = BUIN;
    s.post = MAX - BUIN;
    s.thin = ithin;
    const double rates[6] = {rate(nr.acc_alpha, nr.ctalpha),
                             rate(nr.accmu, nr.ctmu),
                             rate(nr.accla, nr.ctla),
                             rate(nr.accpi, nr.ctpi),
                             rate(nr.accm2, static_cast<double>(MAX1) * R),
                             rate(nr.accm1, nr.ctm1)};
    if (WriteNormParameterFile(paramfile, &s, rates) != 0)
        std::printf("Could not rewrite the parameter file %s\n", paramfile);
}

// E10: reads one k's chain file back and appends its summary.
void append_k_summary(int k)
{
    const int m = nr.kprobs[k - 1];
    close_file(&fileOUT[k - 1]);
    FILE* f = open_in_run_dir(files[k - 1].filename, "r");
    if (!f)
        return;
    double mu_sum[MIX_MAX_COMPONENTS] = {}, sd_sum[MIX_MAX_COMPONENTS] = {}, pi_sum[MIX_MAX_COMPONENTS] = {};
    for (int i = 0; i < nr.iden; i++)
        nr.dens[i] = 0.0f;
    bool readable = true;
    for (int s = 0; s < m && readable; s++) {
        for (int j = 0; j < k; j++) {
            int comp;
            double mean, sd, w, scale;
            const bool last = j == k - 1;
            const int got = (last && UPALPHA == 1) ? std::fscanf(f, "%d %lf %lf %lf %lf\n", &comp, &mean, &sd, &w, &scale)
                                                   : std::fscanf(f, "%d %lf %lf %lf\n", &comp, &mean, &sd, &w);
            if (got < 4) {
                readable = false;
                break;
            }
            mu_sum[j] += mean;
            sd_sum[j] += sd;
            pi_sum[j] += w;
            for (int i = 0; i < nr.iden; i++)
                nr.dens[i] += static_cast<float>(weighted_density(nr.densx[i], mean, 1.0 / (sd * sd), w));
        }
    }
    std::fclose(f);
    double prec[MIX_MAX_COMPONENTS];
    for (int j = 0; j < k; j++) {
        nr.mu_av[j] = mu_sum[j] / m;
        nr.lambda_av[j] = sd_sum[j] / m;
        nr.pi_av[j] = pi_sum[j] / m;
        prec[j] = 1.0 / (nr.lambda_av[j] * nr.lambda_av[j]);
    }
    f = open_in_run_dir(files[k - 1].filename, "a+");
    if (!f)
        return;
    std::fprintf(f, "Summary\n%d %d\n", k, m);
    for (int j = 0; j < k; j++)
        std::fprintf(f, "%lf %lf %lf\n", nr.mu_av[j], nr.lambda_av[j], nr.pi_av[j]);
    std::fprintf(f, "Alpha\n%lf %lf\n", nr.alpha_mean, std::sqrt(nr.alpha_sd));
    std::fprintf(f, "Sampled data\n");
    for (int i = 0; i < R; i++)
        std::fprintf(f, "%lf %lf %lf %lf\n", nr.ymaxl[i], nr.x[i], nr.error[i], nr.error[i] * nr.alpha_mean);
    write_individual_densities(f, nr.mu_av, prec, nr.pi_av, k, nullptr);
    std::fprintf(f, "Density\n");
    double S = 0.0;
    for (int i = 0; i < nr.iden; i++)
        S += nr.dens[i] / m;
    for (int i = 0; i < nr.iden; i++)
        std::fprintf(f, "%lf %lf\n", nr.densx[i], (nr.dens[i] / m) / S);
    std::fprintf(f, "Cluster Observed");
    std::fclose(f);
}

} // namespace

void mode_permuteNORM(double* mu, double* lambda, double* pi, double* muc, double* lac, double* vc, int k)
{
    int order[MIX_MAX_COMPONENTS + 1];
    double copy[MIX_MAX_COMPONENTS + 1];
    if (k > MIX_MAX_COMPONENTS)
        k = MIX_MAX_COMPONENTS;
    for (int i = 0; i < k; i++)
        copy[i] = mu[i];
    sort(copy, order, k);
    for (int i = 0; i < k; i++) {
        muc[i] = mu[order[i]];
        lac[i] = lambda[order[i]];
        vc[i] = pi[order[i]];
    }
}

void NormWriteSampledAgesRecord(void)
{
    if (!fileAge)
        return;
    write_sampled_ages_line(fileAge, n, nr.k, nr.li[0], nr.Nacc, nr.Nacc1, nr.alpha_curr, nr.y.data(), R);
}

void NormWriteChainLine(void)
{
    write_chain_line(fileout, n, nr.k, nr.li[0], nr.Normmap[0], nr.alpha_curr);
}

void NormRecordKeptSample(void)
{
    const int k = nr.k;
    if (SAMPLE[k - 1] == 0) {
        fileOUT[k - 1] = open_in_run_dir(files[k - 1].filename, "w");
        SAMPLE[k - 1] = 1;
        if (!fileOUT[k - 1])
            std::printf("%d NOT OPEN NULLLL\n", k - 1);
    } else if (!fileOUT[k - 1]) {
        std::printf("%d NULLLL\n", k - 1);
    }
    nr.r1++;
    nr.kprobs[k - 1]++;
    mode_permuteNORM(nr.mu, nr.lambda, nr.pi, nr.muc, nr.lambdac, nr.pic, k);
    FILE* out = fileOUT[k - 1];
    for (int j = 0; j < k; j++) {
        double mean = nr.muc[j];
        double sd = 1.0 / std::sqrt(nr.lambdac[j]);
        reverse_transform_data(1, &mean, &sd, nr.alpha_max1, nr.xmaxr, nr.xminr, 1);
        put_d(out, j + 1);
        for (double v : {mean, sd, nr.pic[j]}) {
            put_text(out, " ");
            put_lf(out, v);
        }
        if (j == k - 1 && UPALPHA == 1) {
            put_text(out, " ");
            put_lf(out, nr.alpha_curr);
        }
        put_text(out, "\n");
    }
    const bool monitored = k == KC;
    if (monitored) {
        nr.erg1++;
        DIC[k] += nr.li[0];
        for (int i = 0; i < nr.iden; i++) {
            double s = 0.0;
            for (int j = 0; j < k; j++) {
                const double sd = 1.0 / std::sqrt(nr.lambda[j]);
                if (4.0 * sd >= std::fabs(nr.densp[i] - nr.mu[j]))
                    s += weighted_density(nr.densp[i], nr.mu[j], nr.lambda[j], nr.pi[j]);
            }
            nr.dens[i] += static_cast<float>(s);
        }
        for (int i = 0; i < R; i++) {
            double* c = nr.row(nr.cluster, i);
            for (int j = 0; j < k; j++) {
                const double sd = 1.0 / std::sqrt(nr.lambdac[j]);
                if (4.0 * sd > std::fabs(nr.y[i] - nr.muc[j]))
                    c[j] += weighted_density(nr.y[i], nr.muc[j], nr.lambdac[j], nr.pic[j]);
            }
        }
        for (int j = 0; j < k; j++) {
            const double sd = 1.0 / std::sqrt(nr.lambdac[j]);
            nr.mu_av[j] += nr.muc[j];
            nr.lambda_av[j] += sd;
            nr.pi_av[j] += nr.pic[j];
            norm_out(filecred, "%d\t%lf\t%lf\t%lf\n", j + 1, nr.muc[j], sd, nr.pic[j]);
        }
    }
    // The likelihood of the true ages grows without bound as a component
    // tightens on them: the best states are judged with them integrated out.
    double observed = NormObservedLogLikelihood(nr.mu, nr.lambda, nr.pi, k);
    const double posterior = model_log_posterior(nr.mu, nr.lambda, nr.pi, nr.beta, &observed, k);
    if (posterior > nr.Normmap[1]) {
        nr.kmap = k;
        nr.lmap = observed;
        nr.Normmap[1] = posterior;
        for (int j = 0; j < k; j++) {
            nr.pi_lmap[j] = nr.pi[j];
            nr.mu_lmap[j] = nr.mu[j];
            nr.lambda_lmap[j] = nr.lambda[j];
        }
        nr.ymap = nr.y;
        nr.beta_map = nr.beta;
        if (UPALPHA == 1)
            nr.alpha_map = nr.alpha_curr;
    }
    if (observed > nr.maxl[0]) {
        nr.kmaxl = k;
        nr.mapl = posterior;
        nr.maxl[0] = observed;
        for (int j = 0; j < k; j++) {
            nr.pi_maxl[j] = nr.pi[j];
            nr.mu_maxl[j] = nr.mu[j];
            nr.lambda_maxl[j] = nr.lambda[j];
        }
        nr.ymaxl = nr.y;
        nr.beta_lmax = nr.beta;
        if (UPALPHA == 1)
            nr.alpha_maxl = nr.alpha_curr;
    }
    if (monitored)
        for (int i = 0; i < R; i++)
            nr.yest[i] += nr.y[i];
}

void NormEndOfRun(int* MYKMIN, int* MYKMAX, int KKK, const char* paramfile)
{
    // E1
    norm_out(fileAge, "END\n");
    if (nr.alpha_mean == 0.0 || nr.escale_store > 0.0)
        nr.alpha_mean = nr.escale_store;
    norm_out(fileAge, "%lf %lf\n", nr.alpha_mean, std::sqrt(nr.alpha_sd));
    close_file(&fileAge);
    // E2
    reverse_transform_data(R, nr.x.data(), nr.error.data(), nr.alpha_max1, nr.xmaxr, nr.xminr, 1);
    int kkmin, kkmax;
    write_k_distribution(&kkmin, &kkmax);
    norm_log("\nMax. posterior and max. likelihood models judged by the likelihood of the observed ages with the "
             "true ages integrated out\n");
    write_best_model({"TESSALYN_MAP", nr.kmap, nr.mu_lmap, nr.lambda_lmap, nr.pi_lmap, &nr.ymap, nr.beta_map,
                      &nr.alpha_map, true});
    write_best_model({"TESSALYN_LL", nr.kmaxl, nr.mu_maxl, nr.lambda_maxl, nr.pi_maxl, &nr.ymaxl, nr.beta_lmax,
                      &nr.alpha_maxl, false});
    write_expected_model(KKK);
    write_acceptance_rates();
    rewrite_parameter_file(paramfile);
    if (MYKMIN)
        *MYKMIN = kkmin;
    if (MYKMAX)
        *MYKMAX = kkmax;
    if (kkmin != -1)
        for (int k = kkmin; k <= kkmax; k++)
            if (nr.kprobs[k - 1] > 1)
                append_k_summary(k);
    NormCloseFiles();
}
