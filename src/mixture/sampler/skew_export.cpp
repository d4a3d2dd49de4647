// Export of fitted components as Corvane sample files, with the fission-track
// central-age statistics written into each file and the export summary.
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "central_age_fit.h"
#include "skew_mixture.h"
#include "special_functions.h"
#include "checked_file.h"

int NAMIBIA = 1;

int NCountsNew = 0;
int NLengthsNew = 0;
std::vector<float> New_Ns, New_Ni, New_AgeComp;
std::vector<int> NewAgeID;
float Length[MIX_MAX_LENGTHS], Angle[MIX_MAX_LENGTHS];
int NewLenID[MIX_MAX_LENGTHS];
int NConstraints = 2;
float zeta = 0.0f, rhod = 0.0f, Nd = 0.0f, Depth = 0.0f;
char dataTitle[200];
float Constraint[4], PConstraint[2];
char filer[500];
int il = 0;
std::vector<int> NClass;
std::vector<double> PClass;

namespace {

// The export of the run in progress. Its summary is built up by every
// createCorvane call and written once, whole, when the export ends, so a
// failed write leaves the earlier summary exactly as it was rather than
// followed by the later blocks.
struct ExportInProgress {
    bool started = false;
    std::string summary;
    std::vector<std::string> written;  // component files written by this export
    std::vector<std::string> grainless;  // names of components without a grain, not written
};
ExportInProgress current_export;

void append_format(std::string& text, const char* format, ...)
{
    char line[600];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    if (n > 0)
        text.append(line, static_cast<size_t>(n) < sizeof line ? static_cast<size_t>(n) : sizeof line - 1);
}

// --- Incomplete gamma function --------------------------------------------

double gamma_series(double a, double x)
{
    const double gln = gammln(a);
    if (x <= 0.0)
        return 0.0;
    double ap = a, sum = 1.0 / a, del = sum;
    for (int n = 1; n <= 100; n++) {
        ap += 1.0;
        del *= x / ap;
        sum += del;
        if (std::fabs(del) < std::fabs(sum) * 1e-7)
            break;
    }
    return sum * std::exp(-x + a * std::log(x) - gln);
}

double gamma_fraction(double a, double x)
{
    const double gln = gammln(a);
    double gold = 0.0, a0 = 1.0, a1 = x, b0 = 0.0, b1 = 1.0, fac = 1.0, g = 0.0;
    for (int n = 1; n <= 200; n++) {
        const double an = static_cast<float>(n);
        const double ana = an - a;
        a0 = (a1 + a0 * ana) * fac;
        b0 = (b1 + b0 * ana) * fac;
        const double anf = an * fac;
        a1 = x * a0 + anf * a1;
        b1 = x * b0 + anf * b1;
        if (a1 != 0.0) {
            fac = 1.0 / a1;
            g = b1 * fac;
            if (std::fabs((g - gold) / g) < 3e-7)
                break;
            gold = g;
        }
    }
    return std::exp(-x + a * std::log(x) - gln) * g;
}

const double kHalfLambda = 7.75625e-11;
const double kInvLambdaMa = 6446.414182111201;

// 1 / Nd; a sample file without a dosimeter count adds no dosimeter error
// instead of making every error infinite.
double inverse_count(double totco) { return totco > 0.0 ? 1.0 / totco : 0.0; }

double ratio_age(double r, float zeta_f, float rho_d)
{
    return kInvLambdaMa * std::log(1.0 + kHalfLambda * zeta_f * rho_d * r);
}

void single_grain(double* centage, double* relerr, double* std_err, float ns, float ni, float zeta_f, double totco,
                  float rho_d, float* PooledAge, float* MeanAge, double* Pchi)
{
    *centage = ratio_age((ns + 0.5) / (ni + 0.5), zeta_f, rho_d);
    *Pchi = 1.0;
    if (ns > 0.0f) {
        *MeanAge = *PooledAge = static_cast<float>(*centage);
        *relerr = *std_err = *centage * std::sqrt(1.0 / ns + 1.0 / ni + inverse_count(totco) + 0.000625);
        return;
    }
    *centage = 0.0;
    *MeanAge = *PooledAge = 0.0f;
    const float nn = 2.0f * ni;
    const double q = invbetai(0.95, 2.0 / 2.0, nn / 2.0);
    const double h = q * nn / ((1.0 - q) * 2.0);
    const double p = h / (h + ni);
    *relerr = ratio_age(p / (1.0 - p), zeta_f, rho_d);
    *std_err = *centage * *relerr;
}

// --- Component files ---------------------------------------------------------

// One character per number from 1 to 9; larger numbers are written in
// decimal rather than as the punctuation that follows '9'.
std::string number_part(int v)
{
    if (v >= 0 && v <= 9)
        return std::string(1, static_cast<char>('0' + v));
    return std::to_string(v);
}

std::string component_file_name(int k, int c, int iflag)
{
    std::string name(filer, static_cast<size_t>(il) < sizeof filer ? il : 0);
    if (iflag == -1)
        name += "MP";
    else
        name += "_" + number_part(k);
    name += "_" + number_part(c) + ".corvane";
    return name;
}

std::string summary_file_name(void)
{
    return std::string(filer, static_cast<size_t>(il) < sizeof filer ? il : 0) + "SCorv.txt";
}

// The grains the reader loaded: every grain array holds them all, and no
// index past the shortest is read.
int loaded_grains()
{
    size_t n = NCountsNew > 0 ? static_cast<size_t>(NCountsNew) : 0;
    for (size_t size : {New_Ns.size(), New_Ni.size(), New_AgeComp.size(), NewAgeID.size()})
        n = size < n ? size : n;
    return static_cast<int>(n);
}

void assign_grains(int k, double** classification, int rows)
{
    NClass.assign(static_cast<size_t>(rows), -1);
    PClass.assign(static_cast<size_t>(rows), 0.0);
    for (int i = 0; i < rows; i++) {
        for (int j = 0; j < k; j++)
            if (classification[i][j] > PClass[i]) {
                PClass[i] = classification[i][j];
                NClass[i] = j;
            }
    }
}

// Only the files this export will not write go: those it writes are replaced
// once their new content is complete, so a failed export keeps the earlier ones.
void remove_old_files(int k, int iflag)
{
    const int last = (iflag == -1) ? 1 : 9;
    for (int c = k + 1; c <= last; c++) {
        const std::string name = component_file_name(k, c, iflag);
        if (std::remove(name.c_str()) == 0)
            std::printf("File deleted successfully %s\n", name.c_str());
    }
}

// Welford's update in single precision.
struct RunningMoments {
    int n = 0;
    float mean = 0.0f, m2 = 0.0f;
    void add(float x)
    {
        n++;
        const float d = (x - mean) / n;
        mean += d;
        m2 += n * d * (x - mean);
    }
    float sd() const { return n > 1 ? std::sqrt(m2 / (n - 1)) : 0.0f; }
};

// The grains and tracks of one component, as many as it holds.
struct Component {
    std::vector<float> Ns, Ni, Comp;
    std::vector<float> Len, Ang;
    RunningMoments comp, len;
    int grains() const { return static_cast<int>(Ns.size()); }
    int lengths() const { return static_cast<int>(Len.size()); }
};

void gather_component(Component* cc, int j, int rows)
{
    const int nlen = NLengthsNew < MIX_MAX_LENGTHS ? NLengthsNew : MIX_MAX_LENGTHS;
    for (int i = 0; i < rows; i++) {
        if (NClass[i] != j)
            continue;
        cc->Ns.push_back(New_Ns[i]);
        cc->Ni.push_back(New_Ni[i]);
        cc->Comp.push_back(New_AgeComp[i]);
        if (New_AgeComp[i] > 0.0f)
            cc->comp.add(New_AgeComp[i]);
        // A track whose identifier several grains share goes with each of
        // them; a component keeps at most as many tracks as a data file holds.
        for (int l = 0; l < nlen && cc->lengths() < MIX_MAX_LENGTHS; l++)
            if (NewLenID[l] == NewAgeID[i]) {
                cc->Len.push_back(Length[l]);
                cc->Ang.push_back(Angle[l]);
                cc->len.add(Length[l]);
            }
    }
    for (float& comp : cc->Comp)
        if (comp < 0.0f)
            comp = cc->comp.mean;
}

void write_component_file(FILE* f, const Component& cc, double pr, double centage, double std_err, double disp,
                          double pchi)
{
    std::fprintf(f, "%s\n", dataTitle);
    std::fprintf(f, "%lf 0.0 %f\n", pr, Depth);
    // Exactly one deposition line and one present-day line follow, whatever
    // count the data file gave: Corvane's reader takes the count literally.
    const int constraint_lines = 2;
    std::fprintf(f, "%d %d %d %f %f %f\n", constraint_lines, cc.lengths(), cc.grains(), zeta, rhod, Nd);
    std::fprintf(f, "105\n");
    std::fprintf(f, "0 %f %f\n", cc.comp.mean, cc.comp.sd());
    std::fprintf(f, "1 16.3\n");
    std::fprintf(f, "1\n0\n1\n");
    std::fprintf(f, "%f %f %f %f\n", Constraint[0], Constraint[1], Constraint[2], Constraint[3]);
    std::fprintf(f, "%f %f\n", PConstraint[0], PConstraint[1]);
    std::fprintf(f, "%f %f\n", static_cast<float>(centage), static_cast<float>(std_err));
    std::fprintf(f, "%f %f\n%f %f\n", cc.len.mean, static_cast<float>(disp), cc.len.sd(), 100.0 * pchi);
    for (int g = 0; g < cc.grains(); g++)
        std::fprintf(f, "%d %f %f\n", static_cast<int>(cc.Ns[g]), cc.Ni[g], cc.Comp[g]);
    for (int l = 0; l < cc.lengths(); l++)
        std::fprintf(f, "%f %f\n", cc.Len[l], cc.Ang[l]);
}

// What Central_age's second value is for this component: the spread of
// several grains' ages in percent; a single grain has no spread, and the
// value is its age's one-sigma error in Ma, or without a spontaneous track
// the 95 % upper limit of its age.
const char* spread_label(const Component& cc)
{
    if (cc.grains() != 1)
        return "Dispersion (%)";
    return cc.Ns[0] > 0.0f ? "Age error (Ma)" : "Age upper limit 95% (Ma)";
}

// Writes through a temporary name so an existing file is only replaced by a
// complete one.
bool write_component(const std::string& name, const Component& cc, double pr, double centage, double std_err,
                     double disp, double pchi)
{
    std::string tmp;
    FILE* f = begin_replacement(name, tmp);
    if (!f) {
        std::printf("Cannot write %s\n", name.c_str());
        return false;
    }
    write_component_file(f, cc, pr, centage, std_err, disp, pchi);
    if (!finish_replacement(f, tmp, name)) {
        std::printf("Cannot write %s\n", name.c_str());
        return false;
    }
    return true;
}

} // namespace

double gammq(double a, double x)
{
    if (x < a + 1.0)
        return 1.0 - gamma_series(a, x);
    return gamma_fraction(a, x);
}

void Central_age(double* centage, double* relerr, double* std_err, int Nc, float* Ns, float* Ni, float zeta_f,
                 double totco, float rho_d, float* PooledAge, float* MeanAge, double* Pchi)
{
    if (Nc <= 0) {
        // No grains: nothing to estimate.
        *centage = *relerr = *std_err = 0.0;
        *PooledAge = *MeanAge = 0.0f;
        *Pchi = 0.0;
        return;
    }
    if (Nc == 1) {
        single_grain(centage, relerr, std_err, Ns[0], Ni[0], zeta_f, totco, rho_d, PooledAge, MeanAge, Pchi);
        return;
    }
    std::vector<double> ns_d(Ns, Ns + Nc), ni_d(Ni, Ni + Nc);
    double ns_tot = 0.0, ni_tot = 0.0;
    int ns = 0, ni = 0;
    float ratio_sum = 0.0f;
    for (int i = 0; i < Nc; i++) {
        ns_tot += Ns[i];
        ni_tot += Ni[i];
        ns = static_cast<int>(static_cast<float>(ns) + Ns[i]);
        ni = static_cast<int>(static_cast<float>(ni) + Ni[i]);
        ratio_sum += Ns[i] / Ni[i];
    }
    double chi = 0.0;
    for (int i = 0; i < Nc; i++) {
        const double t = Ns[i] * ni_tot - Ni[i] * ns_tot;
        chi += t * t / (Ns[i] + Ni[i]);
    }
    chi /= ns_tot * ni_tot;
    *Pchi = static_cast<float>(gammq((Nc - 1) / 2.0, chi / 2.0));
    *MeanAge = static_cast<float>(ratio_age(ratio_sum / Nc, zeta_f, rho_d));
    *PooledAge = static_cast<float>(ratio_age(static_cast<double>(ns) / ni, zeta_f, rho_d));
    const CentralAgeFit fit = fitCentralAge(ns_d.data(), ni_d.data(), Nc);
    const std::string note = centralAgeConvergenceNote(fit);
    if (!note.empty())
        std::printf("%s\n", note.c_str());
    *centage = ratio_age(std::exp(fit.mu), zeta_f, rho_d);
    *relerr = 100.0 * fit.sigma;
    *std_err = *centage * std::sqrt(1.0 / (fit.sumW * (fit.eta * (1.0 - fit.eta)) * (fit.eta * (1.0 - fit.eta)))
                                    + inverse_count(totco));
}

void createCorvane(int k, double** classification, int iflag, double pr)
{
    if (il <= 0 || il >= static_cast<int>(sizeof filer)) {
        // Without a loaded data file there is no place beside it to write to.
        std::printf("No data file loaded: components not exported\n");
        return;
    }
    // Rows beyond the loaded grains or the sampler's data do not exist.
    int rows = loaded_grains();
    if (R > 0 && rows > R)
        rows = R;
    assign_grains(k, classification, rows);
    if (iflag == -1 || !current_export.started) {
        current_export = ExportInProgress();
        current_export.started = true;
    }
    std::string& summary = current_export.summary;
    remove_old_files(k, iflag);
    if (iflag == -1)
        append_format(summary, "%s\nMax Post : k = %d \n", dataTitle, k);
    else
        append_format(summary, "Total : k = %d Post Probability = %lf\n", k, pr);
    for (int j = 0; j < k; j++) {
        Component cc;
        gather_component(&cc, j, rows);
        const std::string name = component_file_name(k, j + 1, iflag);
        if (cc.grains() == 0) {
            // Nothing to model: Corvane would open the file as a sample
            // without fission-track data.
            append_format(summary, "Component : %d of %d | Nc = 0: no grain, no file written\n", j + 1, k);
            current_export.grainless.push_back(name);
            continue;
        }
        double centage, relerr, std_err, pchi;
        float pooled, mean_age;
        Central_age(&centage, &relerr, &std_err, cc.grains(), cc.Ns.data(), cc.Ni.data(), zeta, Nd, rhod, &pooled,
                    &mean_age, &pchi);
        append_format(summary, "Component : %d of %d | Nc = %d %s = %lf Pchi = %lf\n", j + 1, k, cc.grains(),
                      spread_label(cc), relerr, 100.0 * pchi);
        if (write_component(name, cc, pr, centage, std_err, relerr, pchi))
            current_export.written.push_back(name);
    }
    summary += "\n";
}

bool FinishCorvaneExport()
{
    if (!current_export.started)
        return true;
    current_export.started = false;
    const std::string name = summary_file_name();
    std::string problem;
    if (WriteFileReplacing(name, current_export.summary, &problem))
        return true;
    std::printf("Cannot write %s: %s\n", name.c_str(), problem.c_str());
    return false;
}

const std::vector<std::string>& CorvaneExportFiles()
{
    return current_export.written;
}

const std::vector<std::string>& CorvaneExportGrainless()
{
    return current_export.grainless;
}
