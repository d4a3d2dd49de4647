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
#include "fission_track_ages.h"
#include "input_limits.h"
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

const double kHalfLambda = 7.75625e-11;
const double kInvLambdaMa = 6446.414182111201;

// 1 / Nd; a sample file without a dosimeter count adds no dosimeter error
// instead of making every error infinite.
double inverse_count(double totco) { return totco > 0.0 ? 1.0 / totco : 0.0; }

double ratio_age(double r, float zeta_f, float rho_d)
{
    return kInvLambdaMa * std::log(1.0 + kHalfLambda * zeta_f * rho_d * r);
}

// What Corvane's central age makes of an age that cannot be had.
double finite_or_zero(double x) { return std::isfinite(x) ? x : 0.0; }

// The grains that show a track: one with Ns = Ni = 0 says nothing about the
// ratio, and Corvane's central age leaves it out.
struct CountedGrains {
    std::vector<double> ns, ni;
    double sumNs = 0.0, sumNi = 0.0;
    double ratioSum = 0.0;  // of Ns / Ni over the grains with an induced track
    int ratios = 0;
    double meanRatio() const { return ratios > 0 ? ratioSum / ratios : 0.0; }
};

CountedGrains grains_with_tracks(int Nc, const float* Ns, const float* Ni)
{
    CountedGrains g;
    for (int i = 0; i < Nc; i++) {
        if (!(Ns[i] + Ni[i] > 0.0f))
            continue;
        g.ns.push_back(Ns[i]);
        g.ni.push_back(Ni[i]);
        g.sumNs += Ns[i];
        g.sumNi += Ni[i];
        if (Ni[i] > 0.0f) {
            g.ratioSum += static_cast<double>(Ns[i]) / Ni[i];
            g.ratios++;
        }
    }
    return g;
}

void single_grain(double* centage, double* relerr, double* std_err, float ns, float ni, float zeta_f, double totco,
                  float rho_d, float* PooledAge, float* MeanAge, double* Pchi)
{
    *Pchi = 1.0;
    if (ns > 0.0f && !(ni > 0.0f)) {
        // No induced track: the grain's age cannot be had, and Corvane's
        // central age gives 0 for it.
        *centage = *relerr = *std_err = 0.0;
        *MeanAge = *PooledAge = 0.0f;
        return;
    }
    *centage = ratio_age((ns + 0.5) / (ni + 0.5), zeta_f, rho_d);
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
    // The age 0 has only its upper limit: that is its error, as Corvane's
    // central age gives it, and the value the summary shows for the grain.
    *relerr = ratio_age(p / (1.0 - p), zeta_f, rho_d);
    *std_err = *relerr;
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

// Why Corvane's reader would refuse the component's file, or empty. Only
// its central-age line and the spread written after the mean length can go
// past what it takes: the grain file's reader holds everything else to
// Corvane's limits, and no grain dates past the Earth's age, but a set with
// grains without induced tracks can.
std::string corvane_refusal(const Component& cc, double centage, double std_err, double spread)
{
    char why[200] = "";
    if (cc.grains() > MOST_COUNTED_GRAINS)
        std::snprintf(why, sizeof why, "its %d grains are more than the %d a Corvane sample holds", cc.grains(),
                      MOST_COUNTED_GRAINS);
    else if (!(centage >= 0.0 && centage <= OLDEST_TIME_MA && std_err >= 0.0 && std_err <= OLDEST_TIME_MA))
        std::snprintf(why, sizeof why, "its central age %g +- %g Ma reaches past %g Ma", centage, std_err,
                      OLDEST_TIME_MA);
    else if (!(spread >= 0.0 && spread <= LARGEST_MEAN_LENGTH_SPREAD))
        std::snprintf(why, sizeof why, "its spread %g lies outside 0 to %g", spread, LARGEST_MEAN_LENGTH_SPREAD);
    return why;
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

void Central_age(double* centage, double* relerr, double* std_err, int Nc, float* Ns, float* Ni, float zeta_f,
                 double totco, float rho_d, float* PooledAge, float* MeanAge, double* Pchi)
{
    const CountedGrains grains = grains_with_tracks(Nc, Ns, Ni);
    const int n = static_cast<int>(grains.ns.size());
    if (n == 0) {
        // No grain shows a track: nothing to estimate, nothing against one age.
        *centage = *relerr = *std_err = 0.0;
        *PooledAge = *MeanAge = 0.0f;
        *Pchi = 1.0;
        return;
    }
    if (n == 1) {
        // The grain's own age, as Corvane's central age gives it.
        single_grain(centage, relerr, std_err, static_cast<float>(grains.ns.back()),
                     static_cast<float>(grains.ni.back()), zeta_f, totco, rho_d, PooledAge, MeanAge, Pchi);
        return;
    }
    ftages::CentralAgeOptions options;
    options.noInducedAsOneGrain = true;
    const ftages::CentralAge c =
        ftages::centralAge(grains.ns.data(), grains.ni.data(), n, totco, zeta_f, rho_d, options);
    if (!c.converged) {
        CentralAgeFit unfinished;
        unfinished.passes = CentralAgeMaxPasses;
        std::printf("%s\n", centralAgeConvergenceNote(unfinished).c_str());
    }
    *centage = c.age;
    *std_err = c.stdErr;
    *relerr = 100.0 * c.sigma;
    *Pchi = static_cast<float>(c.pChi);
    *MeanAge = static_cast<float>(finite_or_zero(ratio_age(grains.meanRatio(), zeta_f, rho_d)));
    *PooledAge = static_cast<float>(finite_or_zero(ratio_age(grains.sumNs / grains.sumNi, zeta_f, rho_d)));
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
        const std::string refusal = corvane_refusal(cc, centage, std_err, relerr);
        if (!refusal.empty()) {
            append_format(summary, "Component %d of %d not exported: %s\n", j + 1, k, refusal.c_str());
            std::printf("%s not written: %s\n", name.c_str(), refusal.c_str());
            continue;
        }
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
