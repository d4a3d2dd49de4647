// Set-up of a normal-mixture run: output files, data intake and rescaling,
// density grid, prior hyper-parameters, settings echo and starting model.

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "mix_random.h"
#include "normal_state.h"

NormRun nr;

void norm_log(const char* fmt, ...)
{
    if (!fileout)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(fileout, fmt, ap);
    va_end(ap);
}

void norm_out(FILE* f, const char* fmt, ...)
{
    if (!f)
        return;
    va_list ap;
    va_start(ap, fmt);
    std::vfprintf(f, fmt, ap);
    va_end(ap);
}

namespace {

void open_run_files(void)
{
    fileout = open_in_run_dir("Tessalyn_Norm.txt", "w+");
    filecred = open_in_run_dir("Tessalyn_Norm_cred.txt", "w");
    filetmp = open_in_run_dir("Tessalyn_Norm_props.txt", "w");
}

void build_chain_file_names(void)
{
    // "Tessalyn_Norm_" + two digits of k + ".txt"; k never exceeds 50.
    for (int kk = 1; kk <= KM; kk++) {
        std::snprintf(files[kk - 1].filename, sizeof files[kk - 1].filename, "%14s%c%c%4s", "Tessalyn_Norm_",
                      static_cast<char>('0' + kk / 10), static_cast<char>('0' + kk % 10), ".txt");
        SAMPLE[kk - 1] = 0;
        fileOUT[kk - 1] = nullptr;
    }
}

// Bounds of the tuned scales: a mean's step is in units of its component's
// spread, the others in the rescaled units of the chain. The true ages keep
// the dialog's two-stage steps: a wide first and a narrow second stage are
// meant to be accepted at very different rates.
void attach_tuners(void)
{
    tuner_attach(&nr.tune_mu, &nr.sigmu, 1e-4, 10.0);
    tuner_attach(&nr.tune_la, &nr.sigl, 1e-4, 10.0);
    tuner_attach(&nr.tune_pi, &nr.sigpi, 1e-4, 10.0);
    tuner_attach(&nr.tune_alpha, &nr.sig_alpha, 1e-6, nr.alpha_max - nr.alpha_min);
}

void take_settings(void)
{
    const NormSettings& s = nr.set;
    nr.escale = s.escale;
    nr.escale_store = s.escale;
    nr.alpha_max1 = s.escale;
    nr.alpha_min = s.alpha_min;
    nr.alpha_max = s.alpha_max;
    nr.sig_alpha = s.sig_alpha;
    SIGMA_BOUND = s.sigma_bound;
    nr.sigma_min = s.sigma_min;
    nr.sigma_max = s.sigma_max;
    nr.betafix = s.betafix;
    nr.sigmu = s.sigmu;
    nr.sigl = s.sigl;
    nr.sigpi = s.sigpi;
    nr.sigm = s.sigm;
    nr.sigm1 = s.sigm1;
    BUIN = s.buin;
    MAX = s.post;
    ithin = s.thin;
}

// Step 4: ages and errors onto [0, 1], with the echo into the run log and
// the head of "SampledAges.txt".
void rescale_data(void)
{
    if (nr.escale < 0.0) {
        nr.alpha_max1 = nr.alpha_max;
        nr.escale = 1.0;
        UPALPHA = 1;
        norm_log("Error scaling lower and upper bounds for scale range %lf %lf\n", nr.alpha_min, nr.alpha_max);
    }
    fileAge = open_in_run_dir("SampledAges.txt", "w+");
    std::vector<double> upper(R), lower(R);
    for (int i = 0; i < R; i++) {
        const double scaled = nr.epsilon[i] * nr.alpha_max1;
        norm_log("%d %lf %lf %lf\n", i, nr.x[i], nr.epsilon[i], scaled);
        if (fileAge)
            std::fprintf(fileAge, "%lf %lf\n", nr.x[i], scaled);
        upper[i] = nr.x[i] + 2.0 * std::fabs(scaled);
        lower[i] = nr.x[i] - 2.0 * std::fabs(scaled);
    }
    nr.xmaxr = maxmin(upper.data(), R, 1);
    nr.xminr = maxmin(lower.data(), R, 0);
    if (fileAge)
        std::fprintf(fileAge, "Rescale\n%lf %lf %lf\n", nr.alpha_max1, nr.xminr, nr.xmaxr);
    forward_transform_data(R, nr.x.data(), nr.epsilon.data(), nr.alpha_max1, nr.xmaxr, nr.xminr);
    nr.xmax = maxmin(nr.x.data(), R, 1);
    nr.xmin = maxmin(nr.x.data(), R, 0);
    for (int i = 0; i < R; i++) {
        norm_log("Scaled %d %f %f %f\t", i, nr.x[i], nr.epsilon[i], nr.epsilon[i] * nr.alpha_max1);
        nr.error[i] = nr.epsilon[i];
        upper[i] = nr.x[i] + 2.0 * nr.error[i] * nr.alpha_max1;
        lower[i] = nr.x[i] - 2.0 * nr.error[i] * nr.alpha_max1;
        nr.epsilon[i] = 1.0 / (nr.epsilon[i] * nr.epsilon[i]);
        norm_log("%f\n", nr.epsilon[i]);
    }
    nr.m2 = maxmin(upper.data(), R, 1);
    nr.m3 = maxmin(lower.data(), R, 0);
    nr.xminrs = nr.xminr + nr.xmin * nr.span();
    nr.xmaxrs = nr.xminr + nr.xmax * nr.span();
}

void build_density_grid(void)
{
    nr.iden = R > 100 ? 1000 : 100;
    const double step = (nr.xmax - nr.xmin) / nr.iden;
    norm_log(" BASIC MAX MIN = %f %f \n", nr.xmaxr, nr.xminr);
    norm_log(" REVISED MAX MIN = %f %f Range = %f\n", nr.xmax, nr.xmin, nr.xmax - nr.xmin);
    norm_log(" ERRORS MAX MIN = %f %f Range = %f\n", nr.m2, nr.m3, nr.m2 - nr.m3);
    norm_log(" No. of intervals = %d Interval = %lf \n", nr.iden, step);
    const double step_ma = (nr.xmaxrs - nr.xminrs) / nr.iden;
    for (int i = 0; i < nr.iden; i++) {
        if (i == 0) {
            nr.densp[0] = static_cast<float>(nr.xmin);
            nr.densx[0] = static_cast<float>(nr.xminrs);
        } else {
            nr.densp[i] = static_cast<float>(static_cast<double>(nr.densp[i - 1]) + step);
            nr.densx[i] = static_cast<float>(static_cast<double>(nr.densx[i - 1]) + step_ma);
        }
        nr.dens[i] = 0.0f;
        nr.dens_lmap[i] = 0.0f;
        nr.densits[i] = 0.0f;
    }
}

void bound_component_spreads(void)
{
    if (SIGMA_BOUND == 1) {
        if (nr.sigma_min > nr.sigma_max) {
            const double t = nr.sigma_min;
            nr.sigma_min = nr.sigma_max;
            nr.sigma_max = t;
        }
        norm_log(" Upper and Lower limit for sigma on distributions : %lf %lf \n", nr.sigma_max, nr.sigma_min);
        nr.sigma_max /= nr.span();
        nr.sigma_min /= nr.span();
        norm_log(" Transform Upper and Lower limit for sigma on distributions : %lf %lf\n ", nr.sigma_max,
                 nr.sigma_min);
        nr.lam_max = 1.0 / (nr.sigma_min * nr.sigma_min);
        nr.lam_min = 1.0 / (nr.sigma_max * nr.sigma_max);
        norm_log(" Transform Upper and Lowe limit for lambda on distributions : %lf  %lf\n ", nr.lam_max, nr.lam_min);
    } else {
        nr.betafix = 0;
    }
}

void echo_settings(int KKK)
{
    norm_log("\nscale data %d \n", 1);
    norm_log(" whether we update beta %d \n", 1);
    norm_log(" whether we update k %d \n", 1);
    norm_log(" whether we update sigma %d \n", 1);
    norm_log(" whether we update the data %d \n\n", 1);
    norm_log("proposal on mu : %lf\n", nr.sigmu);
    norm_log("proposal on weights: %lf\n", nr.sigpi);
    norm_log("proposal on lambda: %lf\n", nr.sigl);
    norm_log("proposal on missing data first stage: %lf\n", nr.sigm);
    norm_log("proposal on missing data second stage: %lf\n", nr.sigm1);
    norm_log("proposal on error scale: %lf\n", nr.sig_alpha);
    KC = KKK;
    norm_log("No. of components to monitor for output %d\n", KC);
    MAX1 = MAX;
    MAX = MAX + BUIN;
    norm_log("No. of MCMC iterations, burn-in and thinning factor\n%d %d %d\n", MAX, BUIN, ithin);
}

void set_priors(void)
{
    nr.r = nr.m2 - nr.m3;
    nr.m = (nr.m2 + nr.m3) / 2.0;
    nr.delta = 1.0;
    nr.xi = nr.m;
    nr.alpha = 2.0;
    nr.kappa = 1.0 / (nr.r * nr.r);
    nr.kappa1 = 1.0 / std::sqrt(nr.kappa);
    nr.g = 0.2;
    nr.hscale = 10.0;
    nr.h = nr.hscale * nr.kappa;
    nr.beta = nr.g / nr.h;
    nr.birth_mean_term = birth_mean_log_ratio(nr.xi, nr.kappa, nr.m3, nr.m2);

    const double a = nr.alpha, b = nr.beta, sp = nr.span();
    norm_log("Mean age for prior %lf kappa1 = %lf kappa %lf\n", nr.xi, nr.kappa1, nr.kappa);
    norm_log("g and h for  prior on precision g = %lf h = %lf h scale = %lf\n", nr.g, nr.h, nr.hscale);
    norm_log("Gives beta = g/h = %lf \n", nr.g / nr.h);
    norm_log("Alpha = %lf \n", a);
    norm_log(" mean  sigma=  %lf  lambda= %lf\n", std::sqrt(b / (a - 1.0)), (a - 1.0) / b);
    norm_log(" green mean lambda =  %lf sigma = %lf\n", a / b, std::sqrt(b / a));
    norm_log("Gives transformed sigma = g/h = %lf\n", std::sqrt(b / (a - 1.0)) * sp);
    const double v = b * b / ((a - 1.0) * (a - 1.0) * (a + 0.001 - 2.0));
    norm_log("1 std dev range for sigma %lf %lf\n", std::sqrt(b / (a - 1.0) - v) * sp, std::sqrt(b / (a - 1.0) + v) * sp);
    norm_log("Gives green transformed sigma = g/h = %lf \n", std::sqrt(b / a) * sp);
    const double s = std::sqrt(a / (b * b));
    norm_log("1 std dev range for green sigma %lf %lf\n", sp / std::sqrt(a / b + s), sp / std::sqrt(a / b - s));
}

void allocate_chain_state(void)
{
    const size_t table = static_cast<size_t>(R) * NORM_STRIDE;
    nr.compden.assign(table, 0.0);
    nr.compdenpr.assign(table, 0.0);
    nr.cluster.assign(table, 0.0);
    nr.tcluster.assign(table, 0.0);
    // Shared with the skew sampler: malloc-owned, whichever run made them.
    std::free(DIC);
    std::free(pD);
    DIC = static_cast<double*>(std::calloc(KM + 1, sizeof(double)));
    pD = static_cast<double*>(std::calloc(KM + 1, sizeof(double)));
    nr.iden_lower = static_cast<int>(0.025 * MAX1);
    nr.idenlimit[0] = nr.iden_lower;
    nr.idenlimit[1] = 0;
    nr.iden_upper = static_cast<int>(0.975 * MAX1);
    for (int i = 0; i < MIX_MAX_COMPONENTS + 2; i++)
        nr.kprobs[i] = 0;
    for (int i = 0; i < MIX_MAX_COMPONENTS; i++) {
        nr.mu_av[i] = nr.lambda_av[i] = nr.pi_av[i] = 0.0;
        nr.mu[i] = nr.lambda[i] = nr.sigma[i] = nr.pi[i] = 0.0;
    }
    nr.Normmap[0] = nr.Normmap[1] = -1e20;
    nr.maxl[0] = nr.maxl[1] = -1e20;
    nr.accmu = nr.ctmu = nr.accla = nr.ctla = nr.accpi = nr.ctpi = nr.accb = nr.accde = nr.tb = nr.td = 0;
    nr.accm2 = nr.accm1 = nr.ctm1 = 0;
    nr.r1 = nr.erg1 = 0;
    nr.acc_alpha = nr.ctalpha = 0.0;
    attach_tuners();
    nr.alpha_mean = nr.alpha_sd = 0.0;
    nr.alpha_map = nr.alpha_maxl = 1.0;
    // No kept sample yet: the best-model stores show the observed ages and
    // no component until one is kept.
    nr.kmap = nr.kmaxl = 0;
    nr.lmap = nr.mapl = -1e20;
    nr.beta_map = nr.beta_lmax = nr.beta;
    nr.ymap = nr.x;
    nr.ymaxl = nr.x;
    nr.yest.assign(R, 0.0);
    nr.y = nr.x;
    nr.yprop = nr.x;
}

} // namespace

void NormFillColumns(std::vector<double>& table, const double* mu, const double* lambda, int j0, int j1,
                     const double* ages)
{
    for (int i = 0; i < R; i++) {
        double* rowp = nr.row(table, i);
        for (int j = j0; j < j1; j++)
            rowp[j] = normal_column_density(ages[i], mu[j], lambda[j]);
    }
}

int NormCheckInputs(const char* paramfile)
{
    char message[512];
    const int status = ReadNormParameterFile(paramfile, &nr.set, message, sizeof message);
    if (status == NORM_PARAMS_MALFORMED) {
        std::printf("%s\n", message);
        return 1;
    }
    nr.have_fn = status == NORM_PARAMS_READ;
    if (status == NORM_PARAMS_MISSING)
        std::printf(" File doesn't exist....using hard coded defaults \n");
    if (R1 < 1 || !xx || !err) {
        std::printf("No ages are loaded: the normal mixture needs at least one grain\n");
        return 1;
    }
    for (int i = 0; i < R1; i++) {
        if (!std::isfinite(xx[i]) || !std::isfinite(err[i]) || err[i] <= 0.0) {
            std::printf("Grain %d: the age must be a number and its error a positive number\n", i + 1);
            return 1;
        }
    }
    return 0;
}

void NormSetUp(int KKK, const char* /*paramfile*/, int dirlength, char* directory)
{
    set_run_directory(directory, dirlength);
    open_run_files();

    nr.x.assign(xx, xx + R1);
    nr.epsilon.assign(err, err + R1);
    nr.error.assign(R1, 0.0);
    if (nr.have_fn)
        norm_log("%s", nr.set.fn);
    take_settings();
    UPALPHA = 0;
    R = R1;
    KM = R > MIX_MAX_COMPONENTS ? MIX_MAX_COMPONENTS : R;
    norm_log("Max No. of components allowed = %d\n", KM);
    build_chain_file_names();

    rescale_data();
    build_density_grid();
    bound_component_spreads();
    echo_settings(KKK);
    set_priors();
    allocate_chain_state();

    nr.k = 1;
    norm_log("No. of components for starting model = %d\n", nr.k);
    nr.alpha_curr = nr.alpha_max1;
    if (UPALPHA == 1)
        nr.alpha_curr = (nr.alpha_max + nr.alpha_min) / 2.0;
    nr.start = clock();
    n = 0;
}

void NormStartingModel(void)
{
    nr.beta = nr.g / nr.h;
    for (int j = 0; j < nr.k; j++) {
        // Inside the range every move keeps the means in: a start outside
        // it has no prior density, and no move of that mean is accepted.
        do {
            nr.mu[j] = nr.xi + nr.kappa1 * gasdev();
        } while (nr.mu[j] < 0.0 || nr.mu[j] < nr.m3 || nr.mu[j] > nr.m2);
        if (nr.sigl > 0.0 && SIGMA_BOUND == 1) {
            gasdev();
            nr.sigma[j] = nr.sigma_min + 0.5 * (nr.sigma_max - nr.sigma_min);
            nr.lambda[j] = 1.0 / (nr.sigma[j] * nr.sigma[j]);
        } else if (nr.sigl > 0.0) {
            nr.lambda[j] = rgamma(nr.alpha, nr.beta);
        } else {
            nr.lambda[j] = nr.epsilon[0];
        }
        nr.pi[j] = 1.0 / nr.k;
    }
    nr.y = nr.x;
    NormFillColumns(nr.compden, nr.mu, nr.lambda, 0, nr.k, nr.y.data());
    for (int j = nr.k; j < KM; j++)
        nr.mu[j] = nr.lambda[j] = nr.pi[j] = 0.0;
    nr.li[0] = like2NORM(nr.pi, nr.k, 1, nr.compden.data());
}

void NormCloseFiles(void)
{
    FILE** singles[] = {&fileout, &filecred, &filetmp, &fileAge, &fileLL, &fileMAP};
    for (FILE** f : singles) {
        if (*f)
            std::fclose(*f);
        *f = nullptr;
    }
    for (int j = 0; j < MIX_MAX_COMPONENTS; j++) {
        if (fileOUT[j])
            std::fclose(fileOUT[j]);
        fileOUT[j] = nullptr;
    }
}
