// Records of the kept samples and the end of a completed skew-t run: the
// distribution of k, the maximum-posterior and maximum-likelihood models, the
// expected model of the monitored k with credible intervals, the acceptance
// rates, the rewritten parameter file and the per-k summaries with their
// export as Corvane sample files.
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "mix_random.h"
#include "out_of_memory.h"
#include "proposal_tuning.h"
#include "skew_state.h"

namespace {

double span(void) { return skw.xmaxr - skw.xminr; }
double to_ma(double v) { return v * span() + skw.xminr; }
double rate(double accepted, double counted) { return counted > 0.0 ? accepted / counted : 0.0; }

// A model of k components in one unit system (rescaled or Ma).
struct Model {
    int k;
    double mu[MIX_MAX_COMPONENTS], lambda[MIX_MAX_COMPONENTS], nu1[MIX_MAX_COMPONENTS], nu2[MIX_MAX_COMPONENTS],
        pi[MIX_MAX_COMPONENTS];
};

void fill_model(Model* m, int k, const double* mu, const double* lambda, const double* nu1, const double* nu2,
                const double* pi)
{
    m->k = k;
    for (int j = 0; j < k; j++) {
        m->mu[j] = mu[j];
        m->lambda[j] = lambda[j];
        m->nu1[j] = nu1[j];
        m->nu2[j] = nu2[j];
        m->pi[j] = pi[j];
    }
}

double component_density(const Model& m, int j, double at)
{
    return skt(at, m.mu[j], m.lambda[j], m.nu1[j], m.nu2[j]);
}

// sum[i] += w times the density of c at grid[i], over the density grid.
void add_weighted_density(float* sum, const float* grid, double w, const SkewComponent& c)
{
    for (int i = 0; i < skw.iden; i++)
        sum[i] += static_cast<float>(w * skt_at(grid[i], c));
}

double mixture_density(const Model& m, double at)
{
    double s = 0.0;
    for (int j = 0; j < m.k; j++)
        s += m.pi[j] * component_density(m, j, at);
    return s;
}

// Classification probabilities of the grains at the ages `at`.
void classify(double** out, const double* at, const Model& m)
{
    for (int i = 0; i < R; i++) {
        double f = mixture_density(m, at[i]);
        if (f < 1e-20)
            f = 1.0;
        for (int j = 0; j < m.k; j++)
            out[i][j] = m.pi[j] * component_density(m, j, at[i]) / f;
        for (int j = m.k; j <= KM; j++)
            out[i][j] = 0.0;
    }
}

// The same model with every age, location and scale in Ma.
Model model_in_ma(const Model& r)
{
    Model m = r;
    for (int j = 0; j < r.k; j++) {
        m.mu[j] = to_ma(r.mu[j]);
        m.lambda[j] = 1.0 / (span() / r.lambda[j]);
    }
    return m;
}

double log_likelihood_at(const Model& m, const double* at)
{
    SkewRun& s = skw;
    SkewDensityTable(s.compdenpr, at, m.mu, m.lambda, m.nu1, m.nu2, m.k);
    return like2SKEW(const_cast<double*>(m.pi), m.k, s.compdenpr);
}

void write_individual_densities(FILE* f, const Model& ma)
{
    std::fprintf(f, "Individual Densities\n");
    for (int i = 0; i < skw.iden; i++) {
        std::fprintf(f, "%lf", skw.densx[i]);
        for (int j = 0; j < ma.k; j++)
            std::fprintf(f, " %lf", ma.pi[j] * component_density(ma, j, skw.densx[i]));
        std::fprintf(f, "\n");
    }
}

void write_cluster_rows(FILE* log, FILE* f, const double* ages, double** probs, int k)
{
    for (int i = 0; i < R; i++) {
        if (log)
            std::fprintf(log, "%lf\t", ages[i]);
        std::fprintf(f, "%lf ", ages[i]);
        for (int j = 0; j < k; j++) {
            if (log)
                std::fprintf(log, "%lf\t", probs[i][j]);
            std::fprintf(f, "%lf ", probs[i][j]);
        }
        if (log)
            std::fprintf(log, "\n");
        std::fprintf(f, "\n");
    }
}

FILE* per_k_file(int k)
{
    if (SAMPLE[k - 1] == 0) {
        SAMPLE[k - 1] = 1;
        fileOUT[k - 1] = open_in_run_dir(files[k - 1].filename, "w");
        if (!fileOUT[k - 1])
            std::printf("%d NOT OPEN NULLLL\n", k - 1);
        return fileOUT[k - 1];
    }
    if (!fileOUT[k - 1])
        std::printf("%d NULLLL\n", k - 1);
    return fileOUT[k - 1];
}

void write_per_k_group(void)
{
    SkewRun& s = skw;
    FILE* f = per_k_file(s.k);
    if (!f)
        return;
    for (int j = 0; j < s.k; j++) {
        double loc = s.muc[j], sc = 1.0 / s.lac[j], md = skew_mode(s.muc[j], s.lac[j], s.nuc1[j], s.nuc2[j]);
        double unused = 0.0;
        reverse_transform_data(1, &loc, &sc, s.escale, s.xmaxr, s.xminr, 1);
        reverse_transform_data(1, &md, &unused, s.escale, s.xmaxr, s.xminr, 0);
        put_d(f, j + 1);
        for (double v : {loc, sc, s.vc[j], s.nuc1[j], s.nuc2[j], md}) {
            put_text(f, " ");
            put_lf(f, v);
        }
        if (j == s.k - 1 && UPALPHA == 1) {
            put_text(f, " ");
            put_lf(f, s.alpha_curr);
        }
        put_text(f, "\n");
    }
}

// The mixture density at `at` of k components with weights pi.
double mixture_density_at(const SkewComponent* comps, const double* pi, int k, double at)
{
    double sum = 0.0;
    for (int j = 0; j < k; j++)
        sum += pi[j] * skt_at(at, comps[j]);
    return sum;
}

void accumulate_monitored(void)
{
    SkewRun& s = skw;
    SkewComponent comps[MIX_MAX_COMPONENTS];
    SkewComponents(comps, s.muc, s.lac, s.nuc1, s.nuc2, s.k);
    s.ct5++;
    s.samp1++;
    DIC[K] += s.like[0];
    for (int i = 0; i < R; i++) {
        s.yest[i] += s.y[i];
        const double f = mixture_density_at(comps, s.vc, s.k, s.y[i]);
        for (int j = 0; j < s.k; j++)
            s.cluster[i][j] += f > 0.0 ? s.vc[j] * skt_at(s.y[i], comps[j]) / f : 0.0;
    }
    for (int j = 0; j < s.k; j++) {
        const double md = skew_mode(s.muc[j], s.lac[j], s.nuc1[j], s.nuc2[j]);
        s.momap[j] += md;
        s.pimap[j] += s.vc[j];
        std::fprintf(filecred, "%d\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", j, md, s.muc[j], 1.0 / s.lac[j], s.vc[j],
                     s.nuc1[j], s.nuc2[j]);
    }
    for (int i = 0; i < s.iden; i++)
        s.dens[i] += static_cast<float>(mixture_density_at(comps, s.vc, s.k, s.densp[i]));
}

void copy_ordered_state(double* mu, double* lambda, double* nu1, double* nu2, double* pi, double* y)
{
    SkewRun& s = skw;
    for (int j = 0; j < s.k; j++) {
        mu[j] = s.muc[j];
        lambda[j] = s.lac[j];
        nu1[j] = s.nuc1[j];
        nu2[j] = s.nuc2[j];
        pi[j] = s.vc[j];
    }
    for (int i = 0; i < R; i++)
        y[i] = s.y[i];
}

} // namespace

int SkewIsKept(int n) { return n >= BUIN && ithin >= 1 && n % ithin == 0; }

void SkewWriteSampledAges(int n)
{
    SkewRun& s = skw;
    write_sampled_ages_line(fileAge, n, s.k, s.like[0], s.Nacc, s.Nacc1, s.alpha_curr, s.y, R);
}

namespace {

// The best (maximum-likelihood and maximum-posterior) states so far: the
// likelihood of the true ages grows without bound as a component tightens
// on them, so a state is judged with them integrated out. That takes a few
// tens of density values per grain and component, so a long run judges an
// evenly spread share of its kept states (see SkewJudgedEvery).
void record_best(void)
{
    SkewRun& s = skw;
    const double observed = SkewObservedLogLikelihood(s.muc, s.lac, s.nuc1, s.nuc2, s.vc, s.k);
    const double posterior = SkewLogPosterior(s.muc, s.lac, s.nuc1, s.nuc2, s.k, observed);
    s.judged++;
    if (observed > s.maxl) {
        s.maxl = observed;
        s.maxl_map = posterior;
        s.kmaxl = s.k;
        copy_ordered_state(s.mu_maxl, s.lambda_maxl, s.nu1_maxl, s.nu2_maxl, s.pi_maxl, s.ymaxl);
        if (UPALPHA == 1)
            s.alpha_maxl = s.alpha_curr;
    }
    if (posterior > s.Skewmap[0]) {
        s.Skewmap[0] = posterior;
        s.lmap = observed;
        s.kmap = s.k;
        for (int j = 0; j < KM; j++)
            s.tmomap[j] = s.tpimap[j] = 0.0;
        copy_ordered_state(s.mu_map, s.lambda_map, s.nu1_map, s.nu2_map, s.pi_map, s.ymap);
        if (UPALPHA == 1)
            s.alpha_map = s.alpha_curr;
    }
}

} // namespace

int SkewJudgedEvery(int kept)
{
    const int most = 1000;
    return kept > most ? (kept + most - 1) / most : 1;
}

void SkewRecordKept(int n)
{
    SkewRun& s = skw;
    if (s.kept_seen++ % s.judge_every == 0)
        record_best();
    write_per_k_group();
    if (s.k == K)
        accumulate_monitored();
    s.kprob[s.k - 1]++;
    s.samp++;
    write_chain_line(fileout, n, s.k, s.like[0], s.Skewmap[1], s.alpha_curr);
}

// ---------------------------------------------------------------------------
// End of the run.
namespace {

void finish_sampled_ages(void)
{
    SkewRun& s = skw;
    std::fprintf(fileAge, "END\n");
    if (s.alpha_mean == 0.0 || s.escale_store > 0.0)
        s.alpha_mean = s.escale_store;
    std::fprintf(fileAge, "%lf %lf\n", s.alpha_mean, std::sqrt(s.alpha_sd));
    std::fclose(fileAge);
    fileAge = nullptr;
}

void write_k_distribution(int* kkmin, int* kkmax)
{
    SkewRun& s = skw;
    std::fprintf(fileout, "Distribution on no. of components\n");
    *kkmin = -1;
    *kkmax = KM - 1;
    for (int k = 1; k <= KM; k++)
        if (s.kprob[k - 1] > 0) {
            if (*kkmin < 0)
                *kkmin = k;
            *kkmax = k;
        }
    for (int k = 1; k <= *kkmax; k++)
        std::fprintf(fileout, "%d %lf\n", k, rate(s.kprob[k - 1], s.samp));
    std::fprintf(fileout, "ENDCOMPONENTS\n");
}

// Texts in which the maximum-posterior and maximum-likelihood sections differ.
struct BestTexts {
    const char* file;
    const char* head;
    const char* component;
    const char* nu_line;
    const char* alpha;
    const char* data_line;
    const char* observed;
    const char* inferred_lead;
    const char* inferred;
    const char* closing;
};

const BestTexts kMapTexts = {"TESSALYN_MAP",
                             "\n MAP no of components = %d MAP = %lf LL = %lf \n",
                             "Component : %d mu = %lf inv lambda = %lf lambda = %lf prop = %lf\n",
                             "%lf %lf\n",
                             "Alpha Error scale for MAP model = %lf \n",
                             "%lf %lf %lf %lf \n",
                             "\n\n Data Cluster probabilities Observed data\n",
                             "",
                             "\n\n Data Cluster probabilities Inferred data\n",
                             "\n"};
const BestTexts kMaxLTexts = {"TESSALYN_LL",
                              "\n Max like no of components = %d MAX P = %lf LL = %lf \n",
                              "Component : %d mu = %lf inv sqrt lambda = %lflambda = %lf prop = %lf\n",
                              "%lf %lf \n",
                              "Alpha Error scale for MAX L model = %lf \n",
                              "%lf %lf %lf %lf\n",
                              "\n\n Cluster probabilities Observed data\n",
                              "\n",
                              "\n\n Cluster probabilities Inferred data\n",
                              ""};

void write_component_tables(FILE* f, const BestTexts& t, const Model& ma, const double* modes)
{
    std::fprintf(fileout, "Modal Age and Proportions \n");
    for (int j = 0; j < ma.k; j++)
        std::fprintf(fileout, t.component, j + 1, modes[j], 1.0 / ma.lambda[j], ma.lambda[j], ma.pi[j]);
    for (int j = 0; j < ma.k; j++)
        std::fprintf(f, "%d %lf %lf %lf\n", j + 1, modes[j], 1.0 / ma.lambda[j], ma.pi[j]);
    std::fprintf(fileout, "\nMean Age and proportions \n");
    for (int j = 0; j < ma.k; j++)
        std::fprintf(fileout, t.component, j + 1, ma.mu[j], 1.0 / ma.lambda[j], ma.lambda[j], ma.pi[j]);
    for (int j = 0; j < ma.k; j++)
        std::fprintf(f, "%d %lf %lf %lf\n", j + 1, ma.mu[j], 1.0 / ma.lambda[j], ma.pi[j]);
    std::fprintf(fileout, "\n\n 1/Lamda nu and zeta\n");
    for (int j = 0; j < ma.k; j++)
        std::fprintf(fileout, "%lf\t%lf\t%lf\n", 1.0 / ma.lambda[j], ma.nu1[j], ma.nu2[j]);
    for (int j = 0; j < ma.k; j++)
        std::fprintf(f, t.nu_line, ma.nu1[j], ma.nu2[j]);
}

void write_density_block(FILE* f, const Model& rescaled)
{
    SkewRun& s = skw;
    double total = 0.0;
    for (int i = 0; i < s.iden; i++) {
        s.tdens[i] = static_cast<float>(mixture_density(rescaled, s.densp[i]));
        total += s.tdens[i];
    }
    std::fprintf(fileout, "\n\n Density distribution \n");
    std::fprintf(f, "Density\n");
    for (int i = 0; i < s.iden; i++) {
        s.tdens[i] = static_cast<float>(total > 0.0 ? s.tdens[i] / total : 0.0);
        std::fprintf(fileout, "%lf\t%lf\n", s.densx[i], s.tdens[i]);
        std::fprintf(f, "%lf %lf\n", s.densx[i], s.tdens[i]);
    }
}

// One best-model section; y (rescaled) is turned into Ma in place.
void summarise_best(const BestTexts& t, int is_map, const Model& rescaled, double* y, double* alpha,
                    double lp, double ll)
{
    SkewRun& s = skw;
    classify(s.tcluster, s.x, rescaled);
    for (int j = 0; j < rescaled.k; j++) {
        s.tmomap[j] = skew_mode(rescaled.mu[j], rescaled.lambda[j], rescaled.nu1[j], rescaled.nu2[j]);
        s.tpimap[j] = rescaled.pi[j];
    }
    const Model ma = model_in_ma(rescaled);
    double modes[MIX_MAX_COMPONENTS];
    for (int j = 0; j < ma.k; j++)
        modes[j] = to_ma(s.tmomap[j]);
    FILE* f = open_in_run_dir(t.file, "w");
    if (!f) {
        std::printf("Cannot write %s%s\n", myfoo, t.file);
        return;
    }
    std::fprintf(fileout, t.head, rescaled.k, lp, ll);
    std::fprintf(f, "%d %lf %lf\n", rescaled.k, lp, ll);
    write_component_tables(f, t, ma, modes);
    if (s.escale_store > 0.0)
        *alpha = s.escale_store;
    std::fprintf(fileout, t.alpha, *alpha);
    for (int i = 0; i < R; i++)
        y[i] = to_ma(y[i]);
    // The observed ages' likelihood in Ma: each density is over a span as
    // many times wider as the ages were rescaled by.
    s.like[0] = ll - R * std::log(span());
    std::fprintf(fileout, "\n Transformed LL = %lf \n", s.like[0]);
    std::fprintf(f, "%lf %lf\n", s.like[0], s.like[0]);
    std::fprintf(f, "Alpha\n%lf\n", *alpha);
    std::fprintf(fileout, "\n\n Sampled data values and error (+alpha*obs error) \n");
    std::fprintf(f, "Sampled data\n");
    for (int i = 0; i < R; i++) {
        std::fprintf(fileout, "%lf\t%lf\t%lf\t%lf \n", y[i], s.xMa[i], s.error[i], s.error[i] * *alpha);
        std::fprintf(f, t.data_line, y[i], s.xMa[i], s.error[i], s.error[i] * *alpha);
    }
    write_individual_densities(f, ma);
    write_density_block(f, rescaled);
    std::fprintf(fileout, "%s", t.observed);
    std::fprintf(f, "Cluster Observed\n");
    write_cluster_rows(fileout, f, s.xMa, s.tcluster, ma.k);
    classify(s.tcluster, y, ma);
    if (is_map && NAMIBIA != 0)
        createCorvane(ma.k, s.tcluster, -1, 0.0);
    std::fprintf(fileout, "%s%s", t.inferred_lead, t.inferred);
    std::fprintf(f, "Cluster Inferred\n");
    write_cluster_rows(fileout, f, y, s.tcluster, ma.k);
    std::fprintf(fileout, "%s", t.closing);
    std::fprintf(f, "END\n");
    std::fclose(f);
}

// --- Expected model of the monitored k -----------------------------------

enum { P_MU, P_MODE, P_SCALE, P_NU1, P_NU2, P_PI, P_COUNT };

struct Credible {
    float mean[P_COUNT][MIX_MAX_COMPONENTS], sd[P_COUNT][MIX_MAX_COMPONENTS];
    float lo[P_COUNT][MIX_MAX_COMPONENTS], hi[P_COUNT][MIX_MAX_COMPONENTS];
};

// Per grid point, the imin smallest and imin largest sampled densities.
struct Band {
    int imin;
    float* low;  // iden rows of imin + 1 (used from 1)
    float* high;
    float* row_low(int i) { return low + static_cast<size_t>(i) * (imin + 1); }
    float* row_high(int i) { return high + static_cast<size_t>(i) * (imin + 1); }
};

void offer_to_band(Band& band, const float* values)
{
    SkewRun& s = skw;
    for (int i = 0; i < s.iden; i++) {
        float* lo = band.row_low(i);
        float* hi = band.row_high(i);
        const float v = values[i];
        if (s.idenlimit[1] < s.idenlimit[0]) {
            lo[s.idenlimit[1] + 1] = v;
            hi[s.idenlimit[1] + 1] = v;
            continue;
        }
        if (s.idenlimit[1] == s.idenlimit[0]) {
            k1sort(band.imin, lo);
            k1sort(band.imin, hi);
        }
        if (v < lo[band.imin])
            velksortlow(band.imin, lo, v);
        if (v > hi[1])
            velksorthigh(band.imin, hi, v);
    }
    if (s.idenlimit[1] <= s.idenlimit[0])
        s.idenlimit[1]++;
}

// Reads the cred file once per ordered component: sorted draws give the
// limits; the first pass also builds the density band.
void read_credibles(Credible* c, Band& band, int imin, int imax, float* sorted[P_COUNT])
{
    SkewRun& s = skw;
    for (int o = 0; o < K; o++) {
        std::rewind(filecred);
        bool short_file = false;
        for (int smp = 0; smp < s.ct5 && !short_file; smp++) {
            if (o == 0)
                for (int i = 0; i < s.iden; i++)
                    s.densits[i] = 0.0f;
            for (int line = 0; line < K; line++) {
                int idx;
                double md, loc, sc, w, n1, n2;
                if (std::fscanf(filecred, "%d\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", &idx, &md, &loc, &sc, &w, &n1, &n2) !=
                    7) {
                    short_file = true;
                    break;
                }
                if (idx == o) {
                    sorted[P_MU][smp + 1] = static_cast<float>(loc);
                    sorted[P_MODE][smp + 1] = static_cast<float>(md);
                    sorted[P_SCALE][smp + 1] = static_cast<float>(sc);
                    sorted[P_NU1][smp + 1] = static_cast<float>(n1);
                    sorted[P_NU2][smp + 1] = static_cast<float>(n2);
                    sorted[P_PI][smp + 1] = static_cast<float>(w);
                }
                if (o == 0)
                    add_weighted_density(s.densits, s.densp, w, skew_component(loc, 1.0 / sc, n1, n2));
            }
            if (o == 0 && !short_file)
                offer_to_band(band, s.densits);
        }
        for (int p = 0; p < P_COUNT; p++) {
            k1sort(s.ct5, sorted[p]);
            getav(s.ct5, sorted[p], &c->mean[p][o], &c->sd[p][o]);
            c->lo[p][o] = sorted[p][imin];
            c->hi[p][o] = sorted[p][imax];
        }
    }
    std::rewind(filecred);
}

// The averaged model (rescaled) from the credible means.
Model averaged_model(const Credible& c)
{
    Model m;
    m.k = K;
    for (int j = 0; j < K; j++) {
        m.mu[j] = c.mean[P_MU][j];
        m.lambda[j] = 1.0 / c.mean[P_SCALE][j];
        m.nu1[j] = c.mean[P_NU1][j];
        m.nu2[j] = c.mean[P_NU2][j];
        m.pi[j] = c.mean[P_PI][j];
    }
    return m;
}

void write_expected_tables(FILE* f, const Credible& c)
{
    const double sp = span();
    std::fprintf(fileout, "\n");
    std::fprintf(fileout, " Ergodic Average (and 95 credible interval)  for %d  components\n", K);
    for (int j = 0; j < K; j++)
        std::fprintf(fileout, "Component : %d mu = %lf (%lf %lf)  lamda = %lf(%lf %lf) prop = %lf(%lf %lf)\n", j,
                     to_ma(c.mean[P_MU][j]), to_ma(c.lo[P_MU][j]), to_ma(c.hi[P_MU][j]), c.mean[P_SCALE][j] * sp,
                     c.lo[P_SCALE][j] * sp, c.hi[P_SCALE][j] * sp, c.mean[P_PI][j], c.lo[P_PI][j], c.hi[P_PI][j]);
    std::fprintf(fileout, "Mean Modal Age, Mean Age and Proportions (95 credible intervals)\n");
    for (int j = 0; j < K; j++) {
        const double v[9] = {to_ma(c.mean[P_MODE][j]), to_ma(c.lo[P_MODE][j]), to_ma(c.hi[P_MODE][j]),
                             to_ma(c.mean[P_MU][j]),   to_ma(c.lo[P_MU][j]),   to_ma(c.hi[P_MU][j]),
                             c.mean[P_PI][j],          c.lo[P_PI][j],          c.hi[P_PI][j]};
        std::fprintf(fileout, "%lf (%lf %lf) %lf(%lf %lf) %lf(%lf %lf)\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
                     v[7], v[8]);
        std::fprintf(f, "%lf %lf %lf %lf %lf %lf %lf %lf %lf\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    }
    std::fprintf(fileout, "\n");
    std::fprintf(fileout, "\n Lamda, Nu and Zeta parameter means (95 credible intervals) \n");
    for (int j = 0; j < K; j++) {
        const double v[9] = {c.mean[P_SCALE][j] * sp, c.hi[P_SCALE][j] * sp, c.lo[P_SCALE][j] * sp,
                             c.mean[P_NU1][j],        c.lo[P_NU1][j],        c.hi[P_NU1][j],
                             c.mean[P_NU2][j],        c.lo[P_NU2][j],        c.hi[P_NU2][j]};
        std::fprintf(fileout, "%f (%f %f) %f(%f %f) %f(%f %f)\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7],
                     v[8]);
        std::fprintf(f, "%f %f %f %f %f %f %f %f %f\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8]);
    }
    std::fprintf(fileout,
                 " Reminder : \n Lambda = inverse scale, large Lambda - tight distribution \nNu = Zeta - symmetrical, "
                 "Nu > Zeta positive skew, Nu < Zeta negative skew");
    std::fprintf(fileout, "\nSmall Nu and Zeta leads to high absolute skewness and heavy tails \n");
    std::fprintf(fileout, "Normalised weighting symmetrical = %lf, +ve skew = %lf, -ve skew = %lf \n", std::exp(w1),
                 std::exp(w2), std::exp(w3));
}

void write_expected_density(FILE* f, Band& band, int imin)
{
    SkewRun& s = skw;
    std::fprintf(fileout, "\nDensity Distribution\n");
    std::fprintf(f, "Density\n");
    double total = 0.0;
    for (int i = 0; i < s.iden; i++) {
        s.dens[i] /= static_cast<float>(s.ct5);
        total += s.dens[i];
    }
    if (total <= 0.0)
        total = 1.0;
    for (int i = 0; i < s.iden; i++) {
        const double v[4] = {s.densx[i], s.dens[i] / total, band.row_low(i)[imin - 1] / total,
                             band.row_high(i)[1] / total};
        std::fprintf(fileout, "%lf\t%lf\t%lf\t%lf\n", v[0], v[1], v[2], v[3]);
        std::fprintf(f, "%lf %lf %lf %lf\n", v[0], v[1], v[2], v[3]);
    }
}

// Log-likelihood lines, error scale and deviance information criterion of
// the expected model (rescaled units).
void write_expected_scores(FILE* f)
{
    SkewRun& s = skw;
    std::fprintf(f, "%lf %lf\n", s.like[0], s.like[0]);
    if (s.alpha_mean == 0.0 || s.escale_store > 0.0)
        s.alpha_mean = s.escale_store;
    if (UPALPHA == 1)
        std::fprintf(fileout, "Average alpha Error scale  = %lf and SD = %lf \n", s.alpha_mean, std::sqrt(s.alpha_sd));
    std::fprintf(f, "Alpha\n%lf %lf\n", s.alpha_mean, std::sqrt(s.alpha_sd));
    std::fprintf(fileout, "\n\n LL for Ergodic model = %lf \n\n", s.like[0]);

    const double lbar = DIC[K] / s.ct5;
    std::fprintf(fileout, "\n DIC TOTL model = %lf N %d mean log like = %lf\n", DIC[K], s.ct5, lbar);
    const double dmean = -2.0 * lbar;
    DIC[K] = dmean;
    pD[K] = dmean + 2.0 * s.like[0];
    std::fprintf(fileout, "DIC Ergodic model = %lf Dmean = %lf  pD = %lf \n\n", dmean + pD[K], dmean, pD[K]);
}

// Average sampled ages, densities and classifications of the expected model
// (ma: the averaged model in Ma).
void write_expected_data(FILE* f, const Model& ma, Band& band, int imin)
{
    SkewRun& s = skw;
    std::fprintf(f, "Sampled data\n");
    if (s.alpha_mean == 0.0)
        s.alpha_mean = 1.0;
    for (int i = 0; i < R; i++) {
        s.ymaxl[i] = to_ma(s.yest[i]);
        std::fprintf(f, "%lf %lf %lf %lf\n", s.ymaxl[i], s.xMa[i], s.error[i], s.error[i] * s.alpha_mean);
    }
    for (int j = 0; j < K; j++) {
        s.mu_map[j] = ma.mu[j];
        s.lambda_map[j] = ma.lambda[j];
        s.nu1_map[j] = ma.nu1[j];
        s.nu2_map[j] = ma.nu2[j];
        s.pi_map[j] = ma.pi[j];
    }
    write_individual_densities(f, ma);
    write_expected_density(f, band, imin);

    for (int i = 0; i < R; i++)
        s.yest[i] = to_ma(s.yest[i]);
    std::fprintf(fileout, "\n Cluster Probabilities Observed data \n");
    std::fprintf(f, "Cluster Observed\n");
    classify(s.tcluster, s.xMa, ma);
    write_cluster_rows(fileout, f, s.xMa, s.tcluster, K);
    std::fprintf(fileout, "\n Cluster Probabilities Inferred data \n");
    std::fprintf(f, "Cluster Inferred\n");
    for (int i = 0; i < R; i++)
        for (int j = 0; j < K; j++)
            s.tcluster[i][j] = s.cluster[i][j] / s.ct5;
    write_cluster_rows(fileout, f, s.yest, s.tcluster, K);
    s.like[0] = log_likelihood_at(ma, s.yest);
    std::fprintf(fileout, "\n Transformed LL = %lf \n", s.like[0]);
    std::fprintf(f, "END\n");
}

void write_predicted_ages(void)
{
    SkewRun& s = skw;
    std::fprintf(fileout, "\nPredicted Ages \n");
    for (int i = 0; i < R; i++)
        std::fprintf(fileout, "%lf\t%lf\t%lf\t%lf \n", s.yest[i], s.xMa[i], s.error[i], s.error[i] * s.alpha_mean);
}

// Work storage of the credible intervals: the sorted draws of one component
// (ct5 + 1 floats per parameter) and the density band.
struct CredibleWork {
    float* sorted[P_COUNT];
    Credible* c;
    Band band;
};

void allocate_credible_work(CredibleWork* w, int imin)
{
    SkewRun& s = skw;
    for (int p = 0; p < P_COUNT; p++)
        w->sorted[p] = static_cast<float*>(std::calloc(s.ct5 + 1, sizeof(float)));
    w->c = static_cast<Credible*>(std::calloc(1, sizeof(Credible)));
    const size_t cells = static_cast<size_t>(s.iden) * (imin + 1);
    w->band = Band{imin, static_cast<float*>(std::calloc(cells, sizeof(float))),
                   static_cast<float*>(std::calloc(cells, sizeof(float)))};
    bool ok = w->c && w->band.low && w->band.high;
    for (int p = 0; p < P_COUNT; p++)
        ok = ok && w->sorted[p];
    if (!ok) {
        ThrowOutOfMemory("credible intervals");
    }
}

void free_credible_work(CredibleWork* w)
{
    for (int p = 0; p < P_COUNT; p++)
        std::free(w->sorted[p]);
    std::free(w->c);
    std::free(w->band.low);
    std::free(w->band.high);
}

void expected_model(void)
{
    SkewRun& s = skw;
    int imin = static_cast<int>(0.025 * s.ct5);
    if (imin == 0)
        imin = 1;
    int imax = static_cast<int>(0.975 * s.ct5);
    if (imax == 0)
        imax = s.ct5;
    std::fprintf(fileout, " No of samples for credibles = %d Imax = %d Imin = %d \n", s.ct5, imax, imin);
    if (!(K > 0 && s.kprob[K - 1] > 0 && s.ct5 > 100))
        return;
    CredibleWork w;
    allocate_credible_work(&w, imin);
    std::fclose(filecred);
    filecred = open_in_run_dir("Tessalyn_Skew_cred.txt", "r");
    std::fprintf(fileout, " No of samples for credibles = %d Imax = %d Imin = %d \n", s.ct5, imax, imin);
    s.idenlimit[0] = imin;
    s.idenlimit[1] = 0;
    if (filecred)
        read_credibles(w.c, w.band, imin, imax, w.sorted);

    for (int j = 0; j < K; j++)
        std::fprintf(fileout, "Component : %d momap = %lf propmap = %lf \n", j + 1, s.momap[j] / s.ct5,
                     s.pimap[j] / s.ct5);
    const Model avg = averaged_model(*w.c);
    for (int i = 0; i < R; i++)
        s.yest[i] /= s.ct5;
    s.like[0] = log_likelihood_at(avg, s.yest);

    FILE* f = open_in_run_dir("TESSALYN_MON", "w");
    if (f) {
        std::fprintf(f, "%d %lf %lf\n", K, s.like[0], s.like[0]);
        write_expected_tables(f, *w.c);
        write_expected_scores(f);
        write_expected_data(f, model_in_ma(avg), w.band, imin);
        std::fclose(f);
        write_predicted_ages();
    } else {
        std::printf("Cannot write %sTESSALYN_MON\n", myfoo);
    }
    free_credible_work(&w);
}

void write_acceptance_rates(void)
{
    SkewRun& s = skw;
    char buf[32];
    std::fprintf(fileout, "\nAcceptance Rates \n");
    std::fprintf(fileout, "Accepted over proposed after burn-in (Mu per location, its scale in units of each "
                          "location's uncertainty; Mu and Pi scales as tuned during burn-in)\n");
    std::fprintf(fileout, "Mu (mean ages) %lf %lf  \n", rate(s.accmu, s.ctmu), s.sigmu);
    std::fprintf(fileout, "Lamda (age scale) %lf %lf \n", rate(s.accl, s.ctl), s.sigl);
    std::fprintf(fileout, "Pi (weights for components) %lf %lf \n ", rate(s.accpi, s.ctpi), s.sigpi);
    std::fprintf(fileout, " Nu Zeta (skewness) %lf %lf  \n", rate(s.accnu, s.ctnu), s.signu);
    if (IPROP == 1)
        std::fprintf(fileout, " b (truncation point) %lf  %lf \n", rate(s.acctpt, s.cttpt), s.sigtr);
    std::fprintf(fileout, " Missing data 1 %lf  %lf \n", rate(s.accm, static_cast<double>(R) * s.ct1), s.sigm);
    std::fprintf(fileout, " Missing data 2 %lf %lf\n", rate(s.accm1, s.ctm1), s.sigm1);
    std::fprintf(fileout, " Reversible Jump %lf \n", rate(s.accbd, s.ct3));
    std::fprintf(fileout, " Hand-over %lf \n", rate(s.acc_hand_over, s.ct_hand_over));
    if (UPALPHA == 1)
        std::fprintf(fileout, "alpha acceptance  %s  %lf \n", acceptance_text(s.acc_alpha, s.ctalpha, buf, sizeof buf),
                     s.sig_alpha);
    const double iw = s.iw1 + s.iw2 + s.iw3;
    std::fprintf(fileout, "w1 w2 w3 counts  %lf  %lf %lf \n", rate(s.iw1, iw), rate(s.iw2, iw), rate(s.iw3, iw));
    std::fprintf(fileout, "a b c d   %lf  %lf %lf %lf  \n", s.a, s.b, s.c, s.d);
    std::fclose(fileout);
    fileout = nullptr;
}

void rewrite_parameter_file(const char* paramfile)
{
    SkewRun& s = skw;
    SkewRates r;
    r.tpt = rate(s.acctpt, s.cttpt);
    r.alpha = rate(s.acc_alpha, s.ctalpha);
    r.mu = rate(s.accmu, s.ctmu);
    r.lambda = rate(s.accl, s.ctl);
    r.pi = rate(s.accpi, s.ctpi);
    r.nu = rate(s.accnu, s.ctnu);
    r.m1 = rate(s.accm, static_cast<double>(R) * s.ct1);
    r.m2 = rate(s.accm1, s.ctm1);
    SkewParams p = s.params;
    if (p.fn[0] == '\0')
        std::strcpy(p.fn, "\n"); // keep the data-file line so the file reads back
    p.BUIN = BUIN;
    p.MAX = MAX - BUIN;
    p.ithin = ithin;
    if (WriteSkewParams(paramfile, &p, &r) != 0)
        std::printf("Cannot rewrite the parameter file %s\n", paramfile);
}

// Reads the m groups of k lines of a per-k file: sums of location, scale,
// weight, nu1, nu2 and mode per component position into sum, and the summed
// mixture densities on the grid (Ma) into tdens.
void read_per_k_groups(FILE* in, int k, int m, double sum[6][MIX_MAX_COMPONENTS])
{
    SkewRun& s = skw;
    for (int i = 0; i < s.iden; i++)
        s.tdens[i] = 0.0f;
    for (int g = 0; g < m; g++)
        for (int j = 0; j < k; j++) {
            int idx;
            double v[6], alpha;
            if (std::fscanf(in, "%d %lf %lf %lf %lf %lf %lf", &idx, &v[0], &v[1], &v[2], &v[3], &v[4], &v[5]) != 7)
                return; // a short file is read as far as it goes
            if (j == k - 1 && UPALPHA == 1 && std::fscanf(in, " %lf", &alpha) != 1)
                return;
            for (int p = 0; p < 6; p++)
                sum[p][j] += v[p];
            add_weighted_density(s.tdens, s.densx, v[2], skew_component(v[0], 1.0 / v[1], v[3], v[4]));
        }
}

// The summary block appended to a per-k file; leaves the unnormalised
// classification weights of the observed ages in tcluster.
void append_per_k_summary(FILE* f, int k, int m, double sum[6][MIX_MAX_COMPONENTS], const Model& avg)
{
    SkewRun& s = skw;
    std::fprintf(f, "\nSummary\n%d %d\n", k, m);
    for (int j = 0; j < k; j++)
        std::fprintf(f, "%lf %lf %lf %lf %lf %lf\n", sum[0][j], sum[1][j], sum[2][j], sum[3][j], sum[4][j], sum[5][j]);
    std::fprintf(f, "Alpha\n%lf %lf\n", s.alpha_mean, std::sqrt(s.alpha_sd));
    std::fprintf(f, "Sampled data\n");
    for (int i = 0; i < R; i++)
        std::fprintf(f, "%lf %lf %lf %lf\n", s.ymaxl[i], s.xMa[i], s.error[i], s.error[i] * s.alpha_mean);
    write_individual_densities(f, avg);
    std::fprintf(f, "Density\n");
    double total = 0.0;
    for (int i = 0; i < s.iden; i++)
        total += s.tdens[i] / m;
    if (total <= 0.0)
        total = 1.0;
    for (int i = 0; i < s.iden; i++)
        std::fprintf(f, "%lf %lf\n", s.densx[i], (s.tdens[i] / m) / total);
    std::fprintf(f, "Cluster Observed\n");
    for (int i = 0; i < R; i++) {
        double row = 0.0;
        for (int j = 0; j < k; j++) {
            s.tcluster[i][j] = avg.pi[j] * component_density(avg, j, s.xMa[i]);
            row += s.tcluster[i][j];
        }
        std::fprintf(f, "%lf", s.xMa[i]);
        for (int j = 0; j < k; j++)
            std::fprintf(f, "\t%lf", row > 0.0 ? s.tcluster[i][j] / row : 0.0);
        std::fprintf(f, "\n");
    }
}

// Reads back the groups of one per-k file, appends its summary and exports
// the averaged model when k is well supported.
void summarise_per_k(int k, double p_prob, double p_prob_max)
{
    SkewRun& s = skw;
    const int m = s.kprob[k - 1];
    if (fileOUT[k - 1])
        std::fclose(fileOUT[k - 1]);
    fileOUT[k - 1] = open_in_run_dir(files[k - 1].filename, "r");
    std::printf("File %d open %s%s \n", k - 1, myfoo, files[k - 1].filename);
    if (!fileOUT[k - 1])
        return;
    double sum[6][MIX_MAX_COMPONENTS] = {};
    read_per_k_groups(fileOUT[k - 1], k, m, sum);
    Model avg;
    avg.k = k;
    for (int j = 0; j < k; j++) {
        for (int p = 0; p < 6; p++)
            sum[p][j] /= m;
        avg.mu[j] = sum[0][j];
        avg.lambda[j] = 1.0 / sum[1][j];
        avg.pi[j] = sum[2][j];
        avg.nu1[j] = sum[3][j];
        avg.nu2[j] = sum[4][j];
    }
    std::fclose(fileOUT[k - 1]);
    FILE* f = fileOUT[k - 1] = open_in_run_dir(files[k - 1].filename, "a+");
    if (!f)
        return;
    append_per_k_summary(f, k, m, sum, avg);
    if (NAMIBIA != 0 && p_prob > 0.5 * p_prob_max)
        createCorvane(k, s.tcluster, 1, p_prob);
    std::fclose(f);
    fileOUT[k - 1] = nullptr;
}

} // namespace

void SkewEndOfRun(int* MYKMIN, int* MYKMAX, const char* paramfile)
{
    SkewRun& s = skw;
    finish_sampled_ages();
    int kkmin = -1, kkmax = KM - 1;
    write_k_distribution(&kkmin, &kkmax);

    std::fprintf(fileout,
                 "\n Max. posterior and max. likelihood models judged by the likelihood of the observed ages with "
                 "the true ages integrated out, over %d of the %d kept states\n",
                 s.judged, s.kept_seen);
    Model best;
    fill_model(&best, s.kmap, s.mu_map, s.lambda_map, s.nu1_map, s.nu2_map, s.pi_map);
    summarise_best(kMapTexts, 1, best, s.ymap, &s.alpha_map, s.Skewmap[0], s.lmap);
    fill_model(&best, s.kmaxl, s.mu_maxl, s.lambda_maxl, s.nu1_maxl, s.nu2_maxl, s.pi_maxl);
    summarise_best(kMaxLTexts, 0, best, s.ymaxl, &s.alpha_maxl, s.maxl_map, s.maxl);

    expected_model();
    write_acceptance_rates();
    rewrite_parameter_file(paramfile);
    *MYKMIN = kkmin;
    *MYKMAX = kkmax;

    double p_prob_max = 0.0;
    if (kkmin != -1)
        for (int k = kkmin; k <= kkmax; k++)
            if (rate(s.kprob[k - 1], s.samp) > p_prob_max)
                p_prob_max = rate(s.kprob[k - 1], s.samp);
    if (kkmin != -1)
        for (int k = kkmin; k <= kkmax; k++)
            if (s.kprob[k - 1] > 1)
                summarise_per_k(k, rate(s.kprob[k - 1], s.samp), p_prob_max);
    FinishCorvaneExport();
}
