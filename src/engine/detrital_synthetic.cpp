// Grain generators of the detrital model and the synthetic detrital sample.
// The generators widen one predicted age into the grain-age distribution a
// river sample from that elevation would show (count statistics, analytical
// scatter); in the synthetic-data mode they and the sample draws also write
// "SyntheticData.txt".
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <vector>

#include "detrital.h"
#include "hediff_models.h"
#include "random.h"
#include "special_functions.h"
#include "track.h"

namespace {

constexpr int LAST = NGRID - 1;
constexpr double kLambda = 0.000155125;  // fission-track decay constant (per Ma)
constexpr double kPredictionZeta = 245.0;
constexpr double kPredictionRhod = 1.0e6;
constexpr double kRelativeErrorTerm = 0.000625;
constexpr double kMinSyntheticAge = 0.001;  // Ma
constexpr float kMinHeError = 0.2f;         // Ma
// Draws of a grain's count split that leave no induced track are repeated;
// past this many the grain takes one induced track, so that a ratio near 1
// (prob rounding to 1 in single precision) cannot hold the run forever.
constexpr int kMaxCountSplits = 1000;

double ftAge(double ratio, double zeta, double rhod)
{
    return std::log(1.0 + kLambda * zeta * rhod * ratio / 2000000.0) / kLambda;
}

// Seed of a generator called while JSEED is 0 (no block of calls has set
// it). A fixed seed, not the processor clock: the same thermal history and
// data must give the same detrital likelihood, run after run.
constexpr long kDefaultGeneratorSeed = -9876543L;

// The seed a generator starts from: JSEED, which the caller sets to a
// negative value before each block of generator calls (re-seeding ran3 at the
// block's first call) and which stays 1 afterwards (the later calls of the
// block continue the sequence).
long generatorSeed()
{
    const long seed = JSEED != 0 ? JSEED : kDefaultGeneratorSeed;
    JSEED = 1;
    return seed;
}

// Window index from an age on a grid, truncated toward zero; values are held
// to a range that an int can take before the caller clamps them.
int windowIndex(double age, float lower, float step)
{
    if (!(step > 0.0f)) return 0;
    double k = (age - lower) / step;
    if (std::isnan(k)) return 0;
    k = std::min(std::max(k, -1.0e6), 1.0e6);
    return static_cast<int>(k);
}

// Where a grain's log-normal kernel is evaluated for grid point k: just
// above the grid age. A grid age of 0 (the grids start at 0 Ma) is taken at
// the middle of the grid's first step instead: at 1e-6 Ma the kernel of a
// wide grain (few tracks, or none spontaneous) is of the order of 1 / 1e-6,
// and grid point 0 took nearly the whole distribution of every elevation.
double kernelAge(int k, float step)
{
    const double x = Detrital_pdfx[k];
    if (x > 0.0) return x + 1e-6;
    return std::max(0.5 * static_cast<double>(step), 1e-6);
}

// The set that supplies counting constants and draw counts: u = ndata_upperD - 1.
int detritalSet()
{
    const int u = ndata_upperD - 1;
    return (u >= 0 && u < MAXSETS) ? u : -1;
}

// Splits NsNi tracks into spontaneous and induced with probability prob.
void splitCounts(float prob, int total, long* seed, int* Ns, int* Ni)
{
    for (int attempt = 0; attempt < kMaxCountSplits; attempt++) {
        *Ns = static_cast<int>(bnldev(prob, total, seed));
        *Ni = total - *Ns;
        if (*Ni > 0) return;
    }
    *Ni = 1;
    *Ns = total - 1;
}

// One-based count arrays for Gen_Central_age: entries 1..n hold the n grains
// (grain 0 repeated at index n, the others at their own index).
void centralAge(std::vector<double>& Ns, std::vector<double>& Ni, int n, float zeta, float nd, float rhod,
                double* age, double* err)
{
    double relerr = 0.0;
    *age = *err = 0.0;
    if (n <= 0) return;
    Ns[n] = Ns[0];
    Ni[n] = Ni[0];
    Gen_Central_age(age, &relerr, err, n, Ns.data(), Ni.data(), zeta, nd, rhod);
}

}  // namespace

// ---- Fission-track grain generator -----------------------------------------------------------

void Generate_Detrital_data(double age, int NDATA, double Depth, double Weight, int kweights, int kc,
                            int ihyp)
{
    (void)ihyp;
    // A predicted age that is not a number or below 0 is taken as 0: every
    // grain then counts only induced tracks, and no draw sees a NaN.
    if (!(age >= 0.0)) age = 0.0;
    const int synthetic = DetritalSyntheticMode();
    const int u = detritalSet();
    float zeta = u >= 0 ? static_cast<float>(Mzeta[u]) : static_cast<float>(kPredictionZeta);
    float rhod = u >= 0 ? static_cast<float>(Mrho_d[u]) : static_cast<float>(kPredictionRhod);
    const double Nd = u >= 0 ? Mtotco[u] : 0.0;
    const bool inRange =
        Detrital_pdf_save != nullptr && NDATA >= 0 && NDATA < NHypsometry && kc >= 0 && kc <= NDetritalComp;

    FILE* fp = nullptr;
    if (synthetic) {
        fp = OpenDetritalFile("SyntheticData.txt", "a+");
        if (fp && NDATA == 0) std::fprintf(fp, "Detrital Data \n");
    } else {
        zeta = static_cast<float>(kPredictionZeta);
        rhod = static_cast<float>(kPredictionRhod);
    }
    const double rho = 2000000.0 * (std::exp(kLambda * age) - 1.0) / (kLambda * zeta * rhod);
    const float prob = static_cast<float>(rho / (rho + 1.0));

    long seed = generatorSeed();
    ran3(&seed);

    const int Nc = synthetic ? static_cast<int>(std::ceil(100.0 * Weight)) : DETRITAL_AFT_GRAINS;
    if (fp) {
        std::fprintf(
            fp, " In Generate AFT Elev = %lf  age = %lf rho = %lf prob = %lf Nc = %d Weight = %lf kc = %d\n",
            Depth, age, rho, prob, Nc, Weight, kc);
        std::fprintf(fp, "\t\t\t\tzeta : %lf rho_d : %lf Nd : %d \n", zeta, rhod, static_cast<int>(Nd));
        std::fprintf(fp, "\t\t\t\tDetrital Contribution %d\t%f\tage = %lf\t  rho = %lf\t prob = %lf\n", NDATA,
                     static_cast<float>(Depth), age, rho, prob);
        std::fprintf(fp, "\t\t\t\t%d \n", Nc);
    }
    // A total below 2 can never split into at least one track: the range is
    // raised to 2 so that the draw below ends.
    int lower = synthetic ? 250 : MN_DetritalObs_Min;
    int upper = synthetic ? 750 : MN_DetritalObs_Max;
    lower = std::max(lower, 2);
    upper = std::max(upper, lower);
    // Without a dosimeter count its term drops out of the error.
    const double ndTerm = Nd > 0.0 ? 1.0 / Nd : 0.0;
    const int capacity = DetritalGrainStoreCapacity();

    std::vector<double> countNs, countNi;
    if (synthetic && Nc > 0) {
        countNs.assign(static_cast<size_t>(Nc) + 1, 0.0);
        countNi.assign(static_cast<size_t>(Nc) + 1, 0.0);
    }
    const float lowerEnd = Detrital_AgeMin_Obs;
    const float step = Detrital_delta_age;
    for (int i = 0; i < Nc; i++) {
        const int Nsk = lower + static_cast<int>((upper - lower) * ran3(&seed));
        int NsNi = 0;
        while (NsNi < 1) NsNi = static_cast<int>(Nsk * ran3(&seed));
        int Ns, Ni;
        splitCounts(prob, NsNi, &seed, &Ns, &Ni);
        double a = std::max(0.0, ftAge(static_cast<double>(Ns) / Ni, zeta, rhod));
        double e;
        if (Ns > 0) {
            e = a * std::sqrt(1.0 / Ns + 1.0 / Ni + ndTerm + kRelativeErrorTerm);
        } else {
            const double p = invbetai(0.95, 1.0, Ni);
            e = ftAge(p / (1.0 - p), zeta, rhod);
        }
        const int slot = DetritalSampled;
        if (synthetic) {
            a = std::max(a, kMinSyntheticAge);
            if (fp)
                std::fprintf(fp, "%lf\t%lf\t%lf\t%5.0lf\t%.0lf\t%lf\t%lf\n", age, rho,
                             static_cast<double>(prob), static_cast<double>(Ns), static_cast<double>(Ni), a,
                             e);
            countNs[i] = Ns;
            countNi[i] = Ni;
            if (StoreGrains && slot < capacity) {
                StoreGrains[0][slot] = Ns;
                StoreGrains[1][slot] = Ni;
                StoreGrains[2][slot] = a;
                StoreGrains[3][slot] = e;
                StoreGrains[4][slot] = Depth;
            }
        } else if (kweights == 0 && StoreGrains && slot < capacity) {
            StoreGrains[2][slot] = a;
            StoreGrains[3][slot] = e;
            StoreGrains[4][slot] = Depth;
        }
        // Log-normal age density; a grain without spontaneous tracks is
        // centred on the age of the ratio 0.5 / (Ni + 0.5).
        double mu, sigma;
        if (a > 0.0) {
            mu = std::log(a);
            sigma = e / a;
        } else {
            const double a0 = ftAge(0.5 / (Ni + 0.5), zeta, rhod);
            sigma = e / a0;
            mu = std::log(a0);
        }
        if (inRange && sigma > 0.0 && std::isfinite(mu) && std::isfinite(sigma)) {
            const int first = std::max(windowIndex(std::exp(mu - 3.0 * sigma), lowerEnd, step), 0);
            const int last = std::min(windowIndex(std::exp(mu + 3.0 * sigma), lowerEnd, step), LAST);
            for (int k = first; k <= last; k++) {
                const double x = kernelAge(k, step);
                const double z = (mu - std::log(x)) / sigma;
                const double f = 0.3989422804 / sigma / x * std::exp(-z * z / 2.0);
                Detrital_pdf_save[NDATA][k][kc] += static_cast<float>(f);
                if (DoHyp == -100) DetritalHypPDF[k] += f * DetritalPropAFTA[kc];
            }
        }
        DetritalSampled++;
    }
    if (fp) {
        if (Nc > 0) {
            double cage = 0.0, cerr = 0.0, relerr = 0.0;
            countNs[Nc] = countNs[0];
            countNi[Nc] = countNi[0];
            Gen_Central_age(&cage, &relerr, &cerr, Nc, countNs.data(), countNi.data(), zeta,
                            static_cast<float>(Nd), rhod);
            std::fprintf(fp, "\t\t\t\tCentral A %lf %lf %lf %lf %d %lf \n", cage, relerr, cerr, zeta,
                         static_cast<int>(Nd), rhod);
        }
        std::fclose(fp);
    }
}

// ---- (U-Th-Sm)/He grain generators ----------------------------------------------------------

namespace {

struct HeGenerator {
    const float* grid;
    float lower, step;
    float*** out;
    int* counter;
    const char* header;
    int classes;
};

void generateHe(const HeGenerator& h, double age, int NDATA, double Depth, double Weight, int radius)
{
    if (!(age >= 0.0)) age = 0.0;  // as for the fission-track grains
    const int synthetic = DetritalSyntheticMode();
    const bool inRange = h.out != nullptr && NDATA >= 0 && NDATA < NHypsometry && radius >= 0 &&
                         radius < std::max(h.classes, 1);
    FILE* fp = nullptr;
    if (synthetic) {
        fp = OpenDetritalFile("SyntheticData.txt", "a+");
        if (fp && NDATA == 0) std::fprintf(fp, "%s", h.header);
    }
    long seed = generatorSeed();
    ran3(&seed);
    const int Nc = synthetic ? static_cast<int>(std::ceil(DETRITAL_HE_GRAINS * Weight)) : DETRITAL_HE_GRAINS;
    if (fp) {
        std::fprintf(fp, "\t\t\t\tDetrital Contribution %d\t%f\tage = %lf\tradius class = %d\n", NDATA,
                     static_cast<float>(Depth), age, radius);
        std::fprintf(fp, "\t\t\t\t%d \n", Nc);
    }
    for (int i = 0; i < Nc; i++) {
        double d = Normal(0.0, 0.1 * age);
        if (age < 1.0) d = Normal(0.0, age < 0.0001 ? 0.2 : age);
        double a = age + d;
        double e = std::fabs(0.1 * age);
        if (a <= 0.0) {
            a = 0.0;
            e = std::fabs(d);
        }
        if (e < kMinHeError) e = kMinHeError;
        if (Kiteration == -13 && streamPDF) std::fprintf(streamPDF, "AGE ERROR %d\t%lg\t%lg\n", i, a, e);
        const bool truncated = a - 3.0 * e < 0.0;
        const int first = std::min(std::max(windowIndex(a - 3.0 * e, h.lower, h.step), 0), LAST);
        const int last = std::min(std::max(windowIndex(a + 3.0 * e, h.lower, h.step), 0), LAST);
        if (Kiteration == -13 && streamPDF)
            std::fprintf(streamPDF, "AHe HERE %d %lf\t%d\t%lf\t%lf\t%lf\n", first, a - 3.0 * e, last,
                         a + 3.0 * e, a, e);
        if (inRange) {
            for (int k = first; k <= last; k++) {
                const double z = (a - h.grid[k]) / e;
                const double f = truncated ? std::exp(-z * z / 2.0) / (0.5 * e * (1.0 + std::erf(a / e)))
                                           : 0.3989422804 / e * std::exp(-z * z / 2.0);
                h.out[NDATA][k][radius] += static_cast<float>(f);
            }
        }
        (*h.counter)++;
    }
    if (inRange) {
        double sum = 0.0;
        for (int k = 0; k <= LAST; k++) sum += h.out[NDATA][k][radius];
        if (!(sum > 0.0)) sum = 1.0;
        for (int k = 0; k <= LAST; k++)
            h.out[NDATA][k][radius] = static_cast<float>(h.out[NDATA][k][radius] / sum);
    }
    if (fp) std::fclose(fp);
}

}  // namespace

void Generate_DetritalAHe_data(double age, int NDATA, double Depth, double Weight, int kweights, int radius)
{
    (void)kweights;
    generateHe(
        HeGenerator{DetritalAHe_pdfx, DetritalAHe_AgeMin_Obs, DetritalAHe_delta_age, Detrital_pdfHe_save,
                    &DetritalAHeSampled, "Detrital AHe Data \n", NDetritalAHeGrains},
        age, NDATA, Depth, Weight, radius);
}

void Generate_DetritalZHe_data(double age, int NDATA, double Depth, double Weight, int kweights, int radius)
{
    (void)kweights;
    generateHe(
        HeGenerator{DetritalZHe_pdfx, DetritalZHe_AgeMin_Obs, DetritalZHe_delta_age, Detrital_pdfZHe_save,
                    &DetritalZHeSampled, "Detrital ZHe Data \n", NDetritalZHeGrains},
        age, NDATA, Depth, Weight, radius);
}

// ---- Quadratic surface through four corners and its linear solve -----------------------------

void gauss(double** a, double* b, double* x, int n)
{
    for (int k = 1; k <= n - 1; k++) {
        int p = k;
        for (int i = k + 1; i <= n; i++)
            if (std::fabs(a[i][k]) > std::fabs(a[p][k])) p = i;
        if (p != k) {
            for (int j = k; j <= n; j++) std::swap(a[k][j], a[p][j]);
            std::swap(b[k], b[p]);
        }
        if (a[k][k] == 0.0) continue;  // singular column: nothing to eliminate with
        for (int i = k + 1; i <= n; i++) {
            const double f = a[i][k] / a[k][k];
            for (int j = k + 1; j <= n; j++) a[i][j] -= a[k][j] * f;
            b[i] -= b[k] * f;
        }
    }
    for (int k = n; k >= 1; k--) {
        double s = b[k];
        for (int i = k + 1; i <= n; i++) s -= a[k][i] * x[i];
        x[k] = a[k][k] != 0.0 ? s / a[k][k] : 0.0;
    }
}

float get_sampled_Heage(float* x, float* y, float* z, float px, float py)
{
    constexpr int n = 10;
    double storage[n + 1][n + 1] = {};
    double* W[n + 1];
    for (int i = 0; i <= n; i++) W[i] = storage[i];
    double rhs[n + 1] = {}, c[n + 1] = {};
    for (int i = 1; i <= 3; i++) W[i][i] = 1.0;
    for (int k = 0; k < 4; k++) {
        const double X = x[k], Y = y[k];
        const double row[6] = {X * X, X * Y, Y * Y, X, Y, 1.0};
        for (int col = 1; col <= 6; col++) {
            W[7 + k][col] = row[col - 1];
            W[col][7 + k] = row[col - 1];
        }
        rhs[7 + k] = z[k];
    }
    gauss(W, rhs, c, n);
    const double X = px, Y = py;
    return static_cast<float>(c[1] * X * X + c[2] * X * Y + c[3] * Y * Y + c[4] * X + c[5] * Y + c[6]);
}

// ---- Synthetic detrital sample -----------------------------------------------------------------

namespace {

struct HeDraws {
    std::vector<float> elev, radius, age, err;
};

struct SyntheticDraws {
    int Nselect = 0, NLenselect = 0, NHeselect = 0;
    std::vector<double> aNs, aNi, aElev, aAge;
    std::vector<float> aComp;
    std::vector<float> len, lenComp;
    HeDraws he[2];
};

SyntheticDraws s_draws;

// First k in 0..n-1 whose cumulative share C[k] reaches u; the last when none.
int firstReaching(const double* C, int n, double u)
{
    for (int k = 0; k < n; k++)
        if (u <= C[k]) return k;
    return n - 1;
}

int clampInt(int v, int lo, int hi)
{
    return std::min(std::max(v, lo), hi);
}

// Interval j (1..NHypsometry-1) of the hypsometry and an elevation drawn in it.
double elevationIn(int j, long* seed)
{
    return HypsoElev[j - 1] + ran3(seed) * (HypsoElev[j] - HypsoElev[j - 1]);
}

double linearInElevation(double lowAge, double highAge, int j, double E)
{
    const double span = HypsoElev[j] - HypsoElev[j - 1];
    if (span == 0.0) return lowAge;
    return lowAge + (highAge - lowAge) * (E - HypsoElev[j - 1]) / span;
}

}  // namespace

void DetritalSyntheticBegin(int ndata_upper)
{
    const int s = ndata_upper - 1;
    s_draws = SyntheticDraws{};
    if (s < 0 || s >= MAXSETS) return;
    s_draws.Nselect = std::max(MN_crystal[s], 0);
    s_draws.NLenselect = std::max(MN_obstrack[s], 0);
    s_draws.NHeselect = std::max(MNHe[s], 0);
    const size_t n = static_cast<size_t>(s_draws.Nselect) + 1;
    s_draws.aNs.assign(n, 0.0);
    s_draws.aNi.assign(n, 0.0);
    s_draws.aElev.assign(n, 0.0);
    s_draws.aAge.assign(n, 0.0);
    s_draws.aComp.assign(n, 0.0f);
    s_draws.len.assign(static_cast<size_t>(s_draws.NLenselect) + 1, 0.0f);
    s_draws.lenComp.assign(static_cast<size_t>(s_draws.NLenselect) + 1, 0.0f);
    for (HeDraws& h : s_draws.he) {
        const size_t m = static_cast<size_t>(s_draws.NHeselect) + 1;
        h.elev.assign(m, 0.0f);
        h.radius.assign(m, 0.0f);
        h.age.assign(m, 0.0f);
        h.err.assign(m, 0.0f);
    }
}

void DetritalSyntheticDrawAFT(const float* z, const float* a, int N)
{
    if (NHypsometry < 2 || HypsoFTAge == nullptr) return;
    long seed = -123456L;
    const int groups = NDetritalComp;
    double C[MAXCOMPBINS] = {};
    double tally[MAXCOMPBINS] = {};
    double run = 0.0;
    for (int k = 0; k < groups; k++) {
        run += DetritalPropAFTA[k];
        C[k] = run;
        if (streamD) std::fprintf(streamD, "AFT Age Props %d %lf Sum :  %lf\n", k, DetritalPropAFTA[k], C[k]);
    }
    for (int i = 0; i < s_draws.Nselect; i++) {
        const int j = clampInt(static_cast<int>(0.5 + (NHypsometry - 1) * ran3(&seed)), 1, NHypsometry - 1);
        const int g = groups > 0 ? clampInt(firstReaching(C, groups, ran3(&seed)), 0, groups - 1) : 0;
        const double Ei = elevationIn(j, &seed);
        double comp = 0.0, Ai;
        if (groups == 0) {
            int jlo = 0;
            hunt(const_cast<float*>(z), N, static_cast<float>(Ei), &jlo);
            if (jlo <= 0)
                Ai = a[1];
            else if (jlo >= N)
                Ai = a[N];
            else
                Ai = a[jlo] + (static_cast<double>(a[jlo + 1]) - a[jlo]) * (Ei - z[jlo]) /
                                  (static_cast<double>(z[jlo + 1]) - z[jlo]);
        } else {
            comp = 0.5 * (DetritalCompU[g] + DetritalCompL[g]);
            Ai = linearInElevation(HypsoFTAge[j - 1][g], HypsoFTAge[j][g], j, Ei);
        }
        std::printf("Rand AFTA age \t%d\t %lf\t %lf\t %lf\n", i, Ei, comp, Ai);
        std::printf("Rand AFTB age \t%d\t %lf\t %lf\n", j, HypsoElev[j], HypsoElev[j - 1]);
        std::printf("Rand AFTC age \t%d \t %lf\t %lf\n", g, HypsoFTAge[j][g], HypsoFTAge[j - 1][g]);
        tally[g] += 1.0;
        if (streamD)
            std::fprintf(streamD, "Rand AFT age \t%d\t%lf\t%lf\t%lf\tElev %d\t%lf\t%lf\tAges %d\t%lf\t%lf\n",
                         i, Ei, comp, Ai, j, HypsoElev[j], HypsoElev[j - 1], g, HypsoFTAge[j][g],
                         HypsoFTAge[j - 1][g]);
        s_draws.aElev[i] = Ei;
        s_draws.aAge[i] = Ai;
        s_draws.aComp[i] = static_cast<float>(comp);
    }
    for (int k = 0; k < groups; k++)
        if (streamD)
            std::fprintf(streamD, "POST AFT Age Props %d %lf # %f Sum :  %f\n", k, DetritalPropAFTA[k],
                         tally[k], C[k]);
}

namespace {

// Class-0 He age at elevation E from the natural spline through the stored
// profile points (ascending elevations, equal ones separated as in the
// prediction).
struct ClassZeroSpline {
    double z[DETRITAL_MAXPOINTS + 1] = {}, a[DETRITAL_MAXPOINTS + 1] = {}, y2[DETRITAL_MAXPOINTS + 1] = {};
    int M = 0;
};

void buildClassZeroSpline(ClassZeroSpline& s, int mineral)
{
    const int depth = mineral == 0 ? NDATAHe_depth : NDATAZHe_depth;
    const float* predDepth = mineral == 0 ? DetritalHeAgePredDepth : DetritalZHeAgePredDepth;
    double(*pred)[DETRITAL_MAXCLASSES] = mineral == 0 ? DetritalHeAgePredicted : DetritalZHeAgePredicted;
    s.M = std::min(depth + 1, DETRITAL_MAXPOINTS);
    for (int i = 1; i <= s.M; i++) {
        s.z[i] = predDepth[s.M - i];
        s.a[i] = pred[s.M - i][0];
        if (i >= 2 && std::fabs(s.z[i] - s.z[i - 1]) < 1e-5) s.z[i - 1] -= 1 + std::rand() % 32767;
    }
    spline(s.z, s.a, s.M, 1e30, 1e30, s.y2);
}

}  // namespace

void DetritalSyntheticDrawHe(int mineral)
{
    if (NHypsometry < 2 || mineral < 0 || mineral > 1) return;
    const bool apatiteKind = mineral == 0;
    const int classes = apatiteKind ? NDetritalAHeGrains : NDetritalZHeGrains;
    const double* prop = apatiteKind ? DetritalPropAHeR : DetritalPropZHeR;
    const double* R = apatiteKind ? DetritalHeAgePredictedRadius[0] : DetritalZHeAgePredictedRadius[0];
    double** hypsoAge = apatiteKind ? HypsoAHeAge : HypsoZHeAge;
    if (classes < 1 || hypsoAge == nullptr) return;
    HeDraws& out = s_draws.he[mineral];
    long seed = -123456L;
    double C[DETRITAL_MAXCLASSES] = {}, tally[DETRITAL_MAXCLASSES] = {};
    double run = 0.0;
    for (int r = 0; r < classes; r++) {
        run += prop[r];
        C[r] = run;
        if (streamD)
            std::fprintf(streamD, "%s Age Props %d %lf Sum :  %lf\n", apatiteKind ? "AHe" : "ZHe", r, prop[r],
                         C[r]);
    }
    ClassZeroSpline table;
    for (int i = 0; i < s_draws.NHeselect; i++) {
        ran3(&seed);  // drawn and not used: keeps the sequence of the original draws
        const double q = static_cast<double>(i + 1) / s_draws.NHeselect;
        int j = NHypsometry - 1;
        if (HypsoProb != nullptr)
            for (int k = 0; k < NHypsometry; k++)
                if (q <= HypsoProb[k]) {
                    j = k;
                    break;
                }
        j = clampInt(j, 1, NHypsometry - 1);
        const float Ei = static_cast<float>(elevationIn(j, &seed));
        const int r = classes > 1 ? clampInt(firstReaching(C, classes, ran3(&seed)), 1, classes - 1) : 0;
        float rho, Ai;
        if (r >= 1) {
            rho = static_cast<float>(R[r - 1] + ran3(&seed) * (R[r] - R[r - 1]));
            std::printf(" RR %d %d %f %f %f\n", i, r, rho, R[r - 1], R[r]);
            float x[4] = {static_cast<float>(R[r - 1]), static_cast<float>(R[r]), static_cast<float>(R[r]),
                          static_cast<float>(R[r - 1])};
            float y[4] = {static_cast<float>(HypsoElev[j - 1]), static_cast<float>(HypsoElev[j - 1]),
                          static_cast<float>(HypsoElev[j]), static_cast<float>(HypsoElev[j])};
            float zc[4] = {static_cast<float>(hypsoAge[r - 1][j - 1]), static_cast<float>(hypsoAge[r][j - 1]),
                           static_cast<float>(hypsoAge[r][j]), static_cast<float>(hypsoAge[r - 1][j])};
            Ai = get_sampled_Heage(x, y, zc, rho, Ei);
        } else {
            if (i == 0) buildClassZeroSpline(table, mineral);
            double v = 0.0;
            splint(table.z, table.a, table.y2, table.M, Ei, &v);
            Ai = static_cast<float>(v);
            rho = static_cast<float>(R[0]);
        }
        double eu = 0.0;
        if (HeError != 0) {
            if (HeErrorV > 0.0)
                eu = Normal(0.0, HeErrorV);
            else if (HePercentV > 0.0)
                eu = Ai * HePercentV * 0.01;
        }
        double d = Normal(0.0, 0.1 * Ai);
        if (Ai < 1.0f) {
            const double s = Ai < 0.0001f ? 0.2 : (0.1 + 0.1 * (1.0 - Ai)) * Ai;
            d = Normal(0.0, s);
        }
        if (HeError != 0) Ai = static_cast<float>(Ai + eu);
        Ai = std::fabs(Ai);
        float err = static_cast<float>(HeError != 0 ? std::fabs(eu) : std::fabs(d));
        if (err < kMinHeError) err = kMinHeError;
        tally[r] += 1.0;
        out.elev[i] = Ei;
        out.radius[i] = rho;
        out.age[i] = Ai;
        out.err[i] = err;
    }
    if (apatiteKind && streamD)
        for (int r = 0; r < classes; r++)
            std::fprintf(streamD, "POST AHe Age Props %d %lf # %f Sum :  %f\n", r, prop[r], tally[r], C[r]);
}

namespace {

void writePredictedDistributions(FILE* fp, int N)
{
    if (NDetritalAFT > 0) {
        std::fprintf(fp, "Full PDF for detrital age data \n");
        for (int j = 0; j <= LAST; j++)
            std::fprintf(fp, "%d\t%f\t%f\n", j, Detrital_pdfx[j], DetritalAFT_pdf[j] * Detrital_delta_age);
    }
    if (NDetritalLength > 0 && StoreLengths != nullptr && N >= 0 && N <= DETRITAL_MAXPOINTS) {
        std::fprintf(fp, "Full PDF for detrital length data \n");
        for (int j = 1; j <= LAST; j++)
            std::fprintf(fp, "%f\t%lf\t%lf\n", 0.1 * j, StoreLengths[N][0][j], StoreLengths[N + 1][0][j]);
    }
    struct {
        int count, classes;
        const char* name;
        const float* x;
        const float* pdf;
        float step;
        const double* R;
        const double* prop;
    } he[2] = {{NDetritalAHe, NDetritalAHeGrains, "AHe", DetritalAHe_pdfx, DetritalAHe_pdf,
                DetritalAHe_delta_age, DetritalHeAgePredictedRadius[0], DetritalPropAHeR},
               {NDetritalZHe, NDetritalZHeGrains, "ZHe", DetritalZHe_pdfx, DetritalZHe_pdf,
                DetritalZHe_delta_age, DetritalZHeAgePredictedRadius[0], DetritalPropZHeR}};
    for (const auto& m : he) {
        if (m.count <= 0) continue;
        std::fprintf(fp, "Full PDF for detrital %s data \n", m.name);
        for (int j = 0; j <= LAST; j++)
            std::fprintf(fp, "%d\t%lf\t%lf\n", j, static_cast<double>(m.x[j]),
                         static_cast<double>(m.pdf[j] * m.step));
        for (int r = 0; r < std::min(m.classes, DETRITAL_MAXCLASSES); r++)
            std::fprintf(fp, "Full PDF for detrital %s data Radius = %d %f Prop : %f\n", m.name, r, m.R[r],
                         m.prop[r]);
    }
}

// A first sample picked from the generators' grains (no grain lines).
void writeResampledBlock(FILE* fp, int u)
{
    const int n = s_draws.Nselect;
    const int capacity = DetritalGrainStoreCapacity();
    std::vector<double> Ns(static_cast<size_t>(n) + 1, 0.0), Ni(static_cast<size_t>(n) + 1, 0.0);
    std::fprintf(fp, "Randomised \n");
    std::fprintf(fp, "Zeta : %lf Rhod : %lf Nd : %lf\n", Mzeta[u], Mrho_d[u], Mtotco[u]);
    for (int i = 0; i < n; i++) {
        int g = static_cast<int>(ran3(&JSEED) * DetritalSampled);
        g = clampInt(g, 0, std::max(std::min(DetritalSampled, capacity) - 1, 0));
        const bool stored = StoreGrains != nullptr && g < capacity;
        const double gNs = stored ? StoreGrains[0][g] : 0.0, gNi = stored ? StoreGrains[1][g] : 0.0;
        Ns[i] = gNs;
        Ni[i] = gNi;
        std::fprintf(fp, "REsampled AFT  %d\t%d\t%d\t%6.2lf\t%6.2lf\t%6.2lf\n", g, static_cast<int>(gNs),
                     static_cast<int>(gNi), stored ? StoreGrains[2][g] : 0.0,
                     stored ? StoreGrains[3][g] : 0.0, stored ? StoreGrains[4][g] : 0.0);
    }
    double age = 0.0, err = 0.0;
    centralAge(Ns, Ni, n, static_cast<float>(Mzeta[u]), static_cast<float>(Mtotco[u]),
               static_cast<float>(Mrho_d[u]), &age, &err);
    std::fprintf(fp, "Random Detrital Sample\n0.0 0.0 0.0\n");
    std::fprintf(fp, "0 0 %d %6.1lf %8.2lf %8.2lf\n", n, Mzeta[u], Mrho_d[u], Mtotco[u]);
    std::fprintf(fp, "105\n0 2.500000 0.000000\n1 16.299999\n");
    std::fprintf(fp, "0\n0\n1\n");
    std::fprintf(fp, "%lf %lf\n0. 0.1\n0. 0.1\n", age, err);
}

// Counts for the drawn AFT grains, written as grain lines and kept in the store.
void drawCounts(FILE* fp, int u, long* seed)
{
    const double ld = 1.55125e-4;
    const float zeta = static_cast<float>(Mzeta[u]);
    const double rhod = Mrho_d[u];
    const double Nd = Mtotco[u];
    const int capacity = DetritalGrainStoreCapacity();
    for (int i = 0; i < s_draws.Nselect; i++) {
        const double Ai = s_draws.aAge[i];
        const double rs = 2000000.0 * (std::exp(Ai * ld) - 1.0) / (zeta * ld * rhod);
        const float p = static_cast<float>(rs / (rs + 1.0));
        const int Nsk = 250 + static_cast<int>(500 * ran3(seed));
        int Nt = 0;
        while (Nt <= 0) Nt = static_cast<int>(Nsk * ran3(seed));
        int Ns, Ni;
        splitCounts(p, Nt, seed, &Ns, &Ni);
        const double t = std::log(1.0 + Ns * zeta * rhod / Ni * ld / 2000000.0) / ld;
        double err;
        if (Ns > 0) {
            err =
                t * std::sqrt(1.0 / (Ns + 0.5) + 1.0 / Ni + (Nd > 0.0 ? 1.0 / Nd : 0.0) + kRelativeErrorTerm);
        } else {
            const double xp = invbetai(0.95, 1.0, Ni);
            const double xa = 2.0 * Ni * xp / (2.0 * (1.0 - xp));
            double theta = xa / (Ni + xa);
            theta = theta / (1.0 - theta);
            err = std::log(1.0 + 7.75625e-11 * zeta * rhod * theta) * 6446.414182111201;
        }
        s_draws.aNs[i] = Ns;
        s_draws.aNi[i] = Ni;
        if (StoreGrains != nullptr && i < capacity) {
            StoreGrains[0][i] = Ns;
            StoreGrains[1][i] = Ni;
            StoreGrains[2][i] = t;
            StoreGrains[3][i] = err;
            StoreGrains[4][i] = s_draws.aElev[i];
        }
        std::fprintf(fp, "%d\t%d\t%d\t%6.2lf\t%6.2lf\t%6.2lf\t%6.2lf\n", i, Ns, Ni, t, err, Ai,
                     s_draws.aElev[i]);
    }
}

// Track lengths from the profile's summed distribution; mean and SD by
// Welford's update.
void drawLengths(int N, long* seed, double* mean, double* sd)
{
    *mean = *sd = 0.0;
    if (StoreLengths == nullptr || N < 0 || N > DETRITAL_MAXPOINTS) return;
    const int n = s_draws.NLenselect;
    const int groups = NDetritalComp;
    if (groups == 0) {
        const double* Cl = StoreLengths[N + 1][0];
        const double dl = n > 0 ? 1.0 / n : 0.0;
        double s = 0.0;
        int j = 0;
        for (int i = 0; i < n; i++) {
            const double e = Normal(0.0, 0.017);
            const double u = dl * ran3(seed);
            while (j < LAST && u + s >= Cl[j]) j++;
            s_draws.len[i] = static_cast<float>(0.1 * (j - 0.5) + e + 0.05);
            s += dl;
        }
    } else {
        double C[MAXCOMPBINS] = {}, tally[MAXCOMPBINS] = {};
        double run = 0.0;
        for (int k = 0; k < groups; k++) {
            run += DetritalPropAFTL[k];
            C[k] = run;
            if (streamD)
                std::fprintf(streamD, "AFT Len Props %d %lf Sum :  %lf\n", k, DetritalPropAFTL[k], C[k]);
        }
        for (int i = 0; i < n; i++) {
            const double e = Normal(0.0, 0.017);
            const int kc = clampInt(firstReaching(C, groups, ran3(seed)), 0, NDetritalCompR);
            const double u = ran3(seed);
            const double* Cl = StoreLengths[N + 1][kc];
            int j = 0;
            while (j < LAST && !(Cl[j] > u)) j++;
            s_draws.len[i] = static_cast<float>(0.1 * (j - 0.5) + e + 0.05);
            s_draws.lenComp[i] = static_cast<float>(0.5 * (DetritalCompU[kc] + DetritalCompL[kc]));
            tally[kc] += 1.0;
        }
        for (int k = 0; k < groups; k++)
            if (streamD)
                std::fprintf(streamD, "POST AFT Len Props %d %lf # %f Sum :  %f\n", k, DetritalPropAFTL[k],
                             tally[k], C[k]);
    }
    double m = 0.0, m2 = 0.0;
    for (int i = 0; i < n; i++) {
        const double x = s_draws.len[i];
        const double delta = x - m;
        m += delta / (i + 1);
        m2 += delta * (x - m);
    }
    *mean = m;
    *sd = n > 1 ? std::sqrt(m2 / (n - 1)) : 0.0;
}

void writeSampleFile(FILE* fp, int u, double cage, double cerr, double mean, double sd)
{
    const int groups = NDetritalComp;
    const int nLen = NDetritalLength > 0 ? s_draws.NLenselect : 0;
    const int nAFT = NDetritalAFT > 0 ? s_draws.Nselect : 0;
    std::fprintf(fp, "Random Detrital Sample2\n0.0 0.0 0.0\n");
    std::fprintf(fp, "0 %d %d %6.1lf %8.2lf %8.2lf\n", nLen, nAFT, Mzeta[u], Mrho_d[u], Mtotco[u]);
    std::fprintf(fp, "105\n");
    if (groups > 0) {
        std::fprintf(fp, "-0 2.50 0.50\n");
        std::fprintf(fp, "%d\n", groups);
        for (int g = 0; g < groups; g++) std::fprintf(fp, "%f %f\n", DetritalCompL[g], DetritalCompU[g]);
    } else {
        std::fprintf(fp, "0 2.50 0.50\n");
    }
    std::fprintf(fp, "1 16.299999\n");
    const int projection = Projected[u] == 1 ? 2 : (Projected[u] == -1 ? 0 : Projected[u]);
    std::fprintf(fp, "%d\n0\n1\n", projection);
    std::fprintf(fp, "%lf %lf\n%f %f\n%f %f\n", cage, cerr, mean, 0.1 * mean, sd, 0.1 * sd);
    for (int i = 0; i < nAFT; i++) {
        if (groups > 0)
            std::fprintf(fp, "%d\t%d\t%5.2f\n", static_cast<int>(s_draws.aNs[i]),
                         static_cast<int>(s_draws.aNi[i]), s_draws.aComp[i]);
        else
            std::fprintf(fp, "%d\t%d\n", static_cast<int>(s_draws.aNs[i]), static_cast<int>(s_draws.aNi[i]));
    }
    for (int i = 0; i < nLen; i++) {
        if (groups > 0)
            std::fprintf(fp, "%5.2f %5.2f\n", s_draws.len[i], s_draws.lenComp[i]);
        else
            std::fprintf(fp, "%5.2f\n", s_draws.len[i]);
    }
    const int nHe = s_draws.NHeselect;
    if (NDetritalAHe > 0) {
        std::fprintf(fp, "%d\n0\n", NDetritalZHe > 0 ? 2 * nHe : nHe);
        const HeDraws& h = s_draws.he[0];
        for (int i = 0; i < nHe; i++) {
            std::fprintf(fp, "0.0 1.0 1.0 %f %f %f %f 0.0 0.0\n", h.elev[i], h.age[i], h.err[i], h.radius[i]);
            std::fprintf(fp, "A 20.0 0.005 138000 0 2 0\n");
        }
    }
    if (NDetritalZHe > 0) {
        if (NDetritalAHe <= 0) std::fprintf(fp, "%d\n0\n", nHe);
        const HeDraws& h = s_draws.he[1];
        for (int i = 0; i < nHe; i++) {
            std::fprintf(fp, "0.0 1.0 1.0 %f %f %f %f 0.0 0.0\n", h.elev[i], h.age[i], h.err[i], h.radius[i]);
            std::fprintf(fp, "Z 13.0 0.005 138000 0 2 0\n");
        }
    }
}

}  // namespace

void DetritalSyntheticWrite(void)
{
    const int u = detritalSet();
    FILE* fp = OpenDetritalFile("SyntheticData.txt", "a+");
    if (fp == nullptr || u < 0) {
        if (fp) std::fclose(fp);
        s_draws = SyntheticDraws{};
        return;
    }
    const int N = NDATAAFT_depth;
    writePredictedDistributions(fp, N);
    // The counts and lengths continue the draw sequence the He draws left
    // (one table shared by every ran3 caller; a positive seed continues it).
    long seed = 1;
    double cage = 0.0, cerr = 0.0, mean = 0.0, sd = 0.0;
    if (NDetritalAFT > 0) {
        writeResampledBlock(fp, u);
        drawCounts(fp, u, &seed);
    }
    if (NDetritalLength > 0) drawLengths(N, &seed, &mean, &sd);
    if (NDetritalAFT > 0)
        centralAge(s_draws.aNs, s_draws.aNi, s_draws.Nselect, static_cast<float>(Mzeta[u]),
                   static_cast<float>(Mtotco[u]), static_cast<float>(Mrho_d[u]), &cage, &cerr);
    writeSampleFile(fp, u, cage, cerr, mean, sd);
    std::fclose(fp);
    s_draws = SyntheticDraws{};
}
