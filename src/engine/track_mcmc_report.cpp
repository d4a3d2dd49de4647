// The tail of a sampler run: the hypsometry estimate and detrital end tables
// of "Detrital.txt", the closing sections of the run summary (offset
// average, histogram of the number of points, marginals, monitoring block),
// the settings file "MCMC_run.txt" with the measured acceptance rates, the
// closing of the output files and the release of the run's memory.
#include "track_mcmc_summary.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "checked_file.h"
#include "detrital.h"
#include "he_zoning.h"
#include "sorting.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"
#include "text_reading.h"

namespace {

constexpr int kMoves = 10;  // moves 1..10 of the report and of "MCMC_run.txt"

double SpreadFromSum(double sum) { return SpreadOfKeptSamples(sum); }

int Clamp(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// part / whole in single precision, 0 when nothing was counted: a quotient of
// two zero counts would reach the report as "nan".
float RateOf(int part, int whole) { return whole != 0 ? static_cast<float>(part) / static_cast<float>(whole) : 0.0f; }

// ---- Hypsometry estimate -----------------------------------------------------------------

// The kept weight samples, read back from "DetritalHypsoSamples.txt":
// samples[j][s] for elevation j and sample line s = 1..count.
struct HypsometrySamples {
    std::vector<std::vector<float>> samples;
    int count = 0;
    float credL[MAXHYPSO] = {};
    float credE[MAXHYPSO] = {};
    float credU[MAXHYPSO] = {};
};

float CellOf(float** table, int j, int k) { return (table && table[j]) ? table[j][k] : 0.0f; }

void AddToCell(float** table, int j, int k)
{
    if (table && table[j]) table[j][k] += 1.0f;
}

void BinSampleLine(const std::vector<double>& w)
{
    const int n = static_cast<int>(w.size());
    for (int j = 0; j < n; j++) {
        int b = static_cast<int>(std::floor(w[j] * NHypsometricDist / DetritalWProbMax));
        AddToCell(HypsometricDist, j, Clamp(b, 0, NHypsometricDist - 1));
    }
    std::vector<double> C(n, 0.0);
    for (int j = 1; j < n; j++) C[j] = C[j - 1] + (w[j] + w[j - 1]) / 2.0;
    double total = n > 0 ? C[n - 1] : 0.0;
    if (total <= 0.0) total = 1.0;
    for (int j = 1; j < n; j++) {
        int b = static_cast<int>(std::floor(C[j] / total * NHypsometricDist));
        AddToCell(HypsometricDistCum, j, Clamp(b, 0, NHypsometricDist - 1));
    }
    AddToCell(HypsometricDistCum, 0, 0);
}

// One line of fp (without its end), cut past the longest line a reader
// takes; false at the end of the file.
bool ReadLine(FILE* fp, std::string& line)
{
    if (!ReadBoundedLine(fp, &line)) return false;
    if (line.back() == '\n') line.pop_back();
    return true;
}

// The weights of one sample line, decimal numbers only (a "nan" the run may
// have written ends them); the number of values read.
int ParseWeights(const std::string& line, std::vector<double>& w)
{
    static const char* const blanks = " \t\r";
    std::size_t at = line.find_first_not_of(blanks);
    int got = 0;
    for (double& x : w) {
        if (at == std::string::npos) break;
        const std::size_t end = line.find_first_of(blanks, at);
        const std::string field = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
        if (ParseDecimal(field.c_str(), &x) != DECIMAL_NUMBER) break;
        got++;
        at = end == std::string::npos ? end : line.find_first_not_of(blanks, end);
    }
    return got;
}

// Reads the sample lines (at most `capacity`); a short or malformed line ends
// the reading with a message naming the file and line.
void ReadHypsometrySamples(HypsometrySamples& h, int capacity)
{
    const int n = HypsometryPointCount();
    std::string path = std::string(myfoo ? myfoo : "") + "DetritalHypsoSamples.txt";
    CloseRunFile(&streamHyp);
    const char* refused = nullptr;
    streamHyp = OpenTextFile(path.c_str(), "r", &refused);
    if (!streamHyp) {
        printf("Cannot read %s%s%s: no hypsometry estimate\n", path.c_str(), refused ? ": " : "", refused ? refused : "");
        return;
    }
    std::string line;
    int lineNumber = 1;
    if (!ReadLine(streamHyp, line)) {
        printf("%s, line 1: the file is empty\n", path.c_str());
        return;
    }
    std::vector<double> w(n);
    while (ReadLine(streamHyp, line)) {
        lineNumber++;
        if (const char* fault = TextBytesFault(line.data(), line.size(), false)) {
            printf("%s, line %d: %s; reading stopped\n", path.c_str(), lineNumber, fault);
            break;
        }
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        if (h.count >= capacity) {
            printf("%s, line %d: more sample lines than the %d kept samples; the rest is not read\n",
                   path.c_str(), lineNumber, capacity);
            break;
        }
        int got = ParseWeights(line, w);
        if (got < n) {
            printf("%s, line %d: %d of %d weights; reading stopped\n", path.c_str(), lineNumber, got, n);
            break;
        }
        h.count++;
        for (int j = 0; j < n; j++) h.samples[j][h.count] = static_cast<float>(w[j]);
        BinSampleLine(w);
    }
}

void HypsometryQuantiles(HypsometrySamples& h, int iL, int iE, int iU)
{
    std::vector<float> buffer(h.count + 1, 0.0f);
    // Position 0 holds no sample: a quantile that falls there takes the smallest sample.
    auto at = [&](int i) { return h.count > 0 ? buffer[Clamp(i, 1, h.count)] : 0.0f; };
    for (int j = 0; j < HypsometryPointCount(); j++) {
        for (int s = 1; s <= h.count; s++) buffer[s] = h.samples[j][s];
        sortF(h.count, buffer.data());
        h.credL[j] = at(iL);
        h.credE[j] = at(iE);
        h.credU[j] = at(iU);
    }
}

void SamplesToCumulative(HypsometrySamples& h)
{
    const int n = HypsometryPointCount();
    std::vector<float> w(n), c(n);
    for (int s = 1; s <= h.count; s++) {
        for (int j = 0; j < n; j++) w[j] = h.samples[j][s];
        Convert_Weight_to_HypsometryF(n, w.data(), c.data());
        for (int j = 0; j < n; j++) h.samples[j][s] = c[j];
    }
}

void CumulativeEstimate()
{
    if (!HypsometricDistEstimate || !HypsometricDistCum) return;
    for (int j = 0; j < HypsometryPointCount(); j++) {
        float* E = HypsometricDistEstimate[j];
        float* Cum = HypsometricDistCum[j];
        if (!E || !Cum) continue;
        E[0] = Cum[0];
        for (int k = 1; k < NHypsometricDist; k++) E[k] = E[k - 1] + Cum[k];
        float total = E[NHypsometricDist - 1] > 0.0f ? E[NHypsometricDist - 1] : 1.0f;
        for (int k = 0; k < NHypsometricDist; k++) E[k] /= total;
    }
    if (HypsometricDistEstimate[0]) HypsometricDistEstimate[0][0] = 1.0f;
}

// ---- Detrital end tables -------------------------------------------------------------------

struct DistributionTable {
    const char* title;
    int rowsSaid;
    int observed;
    const char* header;
    const float* x;  // null: the length grid 0.1 + 0.1 j
    const float *ml, *mp, *mean;
    float* sd;
    const float *exp, *mode, *obs;
};

void WriteDistributionTable(FILE* out, const DistributionTable& t)
{
    fprintf(out, "%s\t%d\t%d\n", t.title, t.rowsSaid, t.observed);
    fprintf(out, "%s", t.header);
    for (int j = 0; j < NGRID; j++) {
        t.sd[j] = static_cast<float>(SpreadFromSum(t.sd[j]));
        double x = t.x ? static_cast<double>(t.x[j]) : 0.1 + 0.1 * j;
        fprintf(out, "%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f\t%f\n", x, t.ml[j], t.mp[j], t.mean[j], t.sd[j],
                t.mean[j] + 2.0f * t.sd[j], t.mean[j] - 2.0f * t.sd[j], t.exp[j], t.mode[j], t.obs[j]);
    }
}

void WriteDistributionTables(FILE* out)
{
    const char* age = "Age\tML\tMP\tMean\tSD\tMean+2SD\tMean-2SD\tExp\tMode\tObs\n";
    const DistributionTable tables[] = {
        {"FTA", NGRID, NDetritalAFT, age, Detrital_pdfx, Detrital_pdf_ML, Detrital_pdf_MP, Detrital_pdf_mean,
         Detrital_pdf_sd, Detrital_pdf_Exp, Detrital_pdf_Mode, DetritalAFTHypObs},
        {"FTL", NGRID - 1, NDetritalLength, "Length\tML\tMP\tMean\tSD\tMean+2SD\tMean-2SD\tExp\tMode\tObs\n",
         nullptr, Detrital_pdf_Length_ML, Detrital_pdf_Length_MP, Detrital_pdf_Length_mean,
         Detrital_pdf_Length_sd, Detrital_pdf_Length_Exp, Detrital_pdf_Length_Mode, DetritalLenHypObs},
        {"AHe", NGRID, NDetritalAHe, age, DetritalAHe_pdfx, Detrital_pdf_AHe_ML, Detrital_pdf_AHe_MP,
         Detrital_pdf_AHe_mean, Detrital_pdf_AHe_sd, Detrital_pdf_AHe_Exp, Detrital_pdf_AHe_Mode, DetritalAHeHypObs},
        {"ZHe", NGRID, NDetritalZHe, age, DetritalZHe_pdfx, Detrital_pdf_ZHe_ML, Detrital_pdf_ZHe_MP,
         Detrital_pdf_ZHe_mean, Detrital_pdf_ZHe_sd, Detrital_pdf_ZHe_Exp, Detrital_pdf_ZHe_Mode, DetritalZHeHypObs},
    };
    for (const DistributionTable& t : tables) WriteDistributionTable(out, t);
}

void WriteBinEdges(FILE* out, const char* format)
{
    fprintf(out, "Elev\t");
    for (int k = 0; k < NHypsometricDist; k++) fprintf(out, format, k * (1.0 / NHypsometricDist));
    fprintf(out, "\n");
}

double ElevationOf(int j) { return HypsoElev ? HypsoElev[j] : 0.0; }

void WriteWeightHistograms(FILE* out)
{
    fprintf(out, "\nWeightings %d %lf\n\n", NHypsometry, DetritalWProbMax);
    WriteBinEdges(out, "%6.4f\t");
    for (int j = 0; j < HypsometryPointCount(); j++) {
        fprintf(out, "%lf ", ElevationOf(j));
        for (int k = 0; k < NHypsometricDist; k++) fprintf(out, "%d ", static_cast<int>(CellOf(HypsometricDist, j, k)));
        fprintf(out, "\n");
    }
    WriteBinEdges(out, "%6.4f\t");
    for (int j = 0; j < HypsometryPointCount(); j++) {
        fprintf(out, "%7.2lf ", ElevationOf(j));
        float sum = 0.0f;
        for (int k = 0; k < NHypsometricDist; k++) sum += CellOf(HypsometricDist, j, k);
        if (sum <= 0.0f) sum = 1.0f;
        for (int k = 0; k < NHypsometricDist; k++) {
            float v = CellOf(HypsometricDist, j, k) / sum;
            if (HypsometricDist && HypsometricDist[j]) HypsometricDist[j][k] = v;
            fprintf(out, "%6.3f ", v);
        }
        fprintf(out, "\n");
    }
}

void WriteWeightSummary(FILE* out, const HypsometrySamples& h)
{
    fprintf(out, "\nElevation\tInput \tMax. Like\tMax. Post.\tMean\tStd Dev\tLower\tCentral\tUpper\tMode\tExpected\n");
    for (int j = 0; j < HypsometryPointCount(); j++) {
        DetritalWElevSD[j] = SpreadFromSum(DetritalWElevSD[j]);
        double mean = DetritalWElevMean[j];
        double L = DoHyp ? h.credL[j] : mean, E = DoHyp ? h.credE[j] : mean, U = DoHyp ? h.credU[j] : mean;
        fprintf(out, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", DetritalWElev[j],
                HypsoPPoInitial ? HypsoPPoInitial[j] : 0.0, DetritalWElevML[j], DetritalWElevMP[j], mean,
                DetritalWElevSD[j], L, E, U, DetritalWProbMode[j], DetritalWProbExp[j]);
    }
    fprintf(out, "\n");
}

void WeightsToCumulative(double* weights)
{
    const int n = HypsometryPointCount();
    float curve[MAXHYPSO];
    if (DoHyp) {
        Convert_Weight_to_Hypsometry(n, weights, curve);
        for (int j = 0; j < n; j++) weights[j] = curve[j];
    } else {
        for (int j = 0; j < n; j++) weights[j] = 0.0;
    }
}

void WriteFractionTables(FILE* out, int linesRead)
{
    fprintf(out, "\nHypsometric Distribution Estimate\n");
    WriteBinEdges(out, "%5.3f\t");
    // With the hypsometry fixed no line was read: the fractions print as 0.
    const float lines = linesRead > 0 ? static_cast<float>(linesRead) : 1.0f;
    for (int j = 0; j < HypsometryPointCount(); j++) {
        fprintf(out, "%lf\t", ElevationOf(j));
        for (int k = 0; k < NHypsometricDist; k++) fprintf(out, "%5.3f\t", CellOf(HypsometricDistCum, j, k) / lines);
        fprintf(out, "\n");
    }
    WriteBinEdges(out, "%5.3f\t");
    for (int j = 0; j < HypsometryPointCount(); j++) {
        fprintf(out, "%7.2lf\t", ElevationOf(j));
        for (int k = 0; k < NHypsometricDist; k++) fprintf(out, "%5.3f\t", CellOf(HypsometricDistEstimate, j, k));
        fprintf(out, "\n");
    }
}

void WriteFinalHypsometry(FILE* out, const HypsometrySamples& h)
{
    const int n = HypsometryPointCount();
    fprintf(out, "FINAL_THINGO HYPSO\n");
    for (int j = 0; j < n; j++) {
        double e = DetritalWElev[j];
        fprintf(out, "%d\t%lf\t%f\t%f\t%f\n", j, e, DoHyp ? h.credL[j] : e, DoHyp ? h.credE[j] : e,
                DoHyp ? h.credU[j] : e);
    }
    if (n > 0) fprintf(out, "%lf\t%lf\t%lf\t%lf\n", DetritalWElev[n - 1], 1.0, 1.0, 1.0);
}

void WriteHypsometryRow(FILE* out, const double v[10])
{
    fprintf(out, "%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\t%lf\n", v[0], v[1], v[2], v[3], v[4], v[5], v[6],
            v[7], v[8], v[9]);
}

void WriteDistributionEstimate(FILE* out, const HypsometrySamples& h)
{
    const int n = HypsometryPointCount();
    const double* ML = DetritalWElevML;
    const double* MP = DetritalWElevMP;
    const double* Mode = DetritalWProbMode;
    const double* Exp = DetritalWProbExp;
    auto prob = [](int j) { return HypsoProb ? HypsoProb[j] : 0.0; };
    fprintf(out, "Hypsometric Distribution Estimate\n");
    fprintf(out, "Elevation\tInput\tMax. Like\tMax. Post.\tMean\tLower\tCentral\tUpper\tMode\tExpected\n");
    if (n == 0) return;
    double e0 = DetritalWElev[0];
    if (DoHyp) {
        const double row[10] = {e0, prob(0), ML[0], MP[0], h.credE[0], h.credL[0], h.credE[0], h.credU[0], Mode[0], Exp[0]};
        WriteHypsometryRow(out, row);
    } else {
        const double row[10] = {e0, prob(0), ML[0], MP[0], e0, e0, e0, e0, e0, e0};
        WriteHypsometryRow(out, row);
    }
    for (int j = 1; j < n; j++) {
        double eel = (DetritalWElev[j] + DetritalWElev[j - 1]) / 2.0;
        double pp = prob(j - 1) + (prob(j) - prob(j - 1)) / 2.0;
        if (DoHyp) {
            const double row[10] = {eel, pp, ML[j], MP[j], h.credE[j], h.credL[j], h.credE[j], h.credU[j], Mode[j], Exp[j]};
            WriteHypsometryRow(out, row);
        } else {
            const double row[10] = {eel, pp, ML[j], MP[j], MP[j], MP[j], MP[j], MP[j], Mode[j], Exp[j]};
            WriteHypsometryRow(out, row);
        }
    }
    const double last[10] = {DetritalWElev[n - 1], 1, 1, 1, 1, 1, 1, 1, 1, 1};
    WriteHypsometryRow(out, last);
}

void WriteSampledGrains(FILE* out)
{
    const int capacity = DETRITAL_STORE_PER_POINT * HypsometryPointCount() * KDetritalComp;
    struct Model {
        const char* title;
        double like, noDetrital;
        int sampled;
        double** grains;
    } models[] = {
        {"MaxLikeSamp", DetritalML_Like, NoDetritalLL_ML, DetritalSampledML, StoreGrainsML},
        {"MaxPostSamp", DetritalMP_Like, NoDetritalLL_MP, DetritalSampledMP, StoreGrainsMP},
        {"ModeSamp", DetritalMode_Like, NoDetritalLL_Mode, DetritalSampledMode, StoreGrainsMode},
        {"ExpSamp", DetritalExp_Like, NoDetritalLL_Exp, DetritalSampledExp, StoreGrainsExp},
    };
    for (const Model& m : models) {
        fprintf(out, "%s %lf %lf\n", m.title, m.like, m.noDetrital);
        if (!m.grains[0] || !m.grains[1] || !m.grains[2]) continue;
        int count = m.sampled < capacity ? m.sampled : capacity;
        for (int j = 0; j < count; j++)
            fprintf(out, "%lf\t%lf\t%lf\n", m.grains[0][j], m.grains[1][j], m.grains[2][j]);
    }
}

// ---- Run report ---------------------------------------------------------------------------------

void WriteMarginal(FILE* out, const char* title, double* counts, int first, int last, int labelShift)
{
    if (!counts) return;
    double sum = 0.0;
    for (int i = first; i <= last; i++) sum += counts[i];
    if (sum == 0.0) sum = 1.0;
    fprintf(out, title, sum);
    for (int i = first; i <= last; i++) {
        counts[i] /= sum;
        fprintf(out, "%f\t%lf\n", static_cast<double>(static_cast<float>(i - labelShift)), counts[i]);
    }
}

// A move the run cannot make (offsets of a single data set, resampling of
// data not resampled) was never proposed and is reported so; its rate is a
// measured 0, not the 0/0 of a move that could have been proposed.
void NeutraliseUnusedMoves(bool unused[kMoves + 1])
{
    const bool cannotOccur[kMoves + 1] = {false, false, false, ndata_sets == 1 || SINGLE != 0, false, false,
                                          !SampleFT, !SampleHe, !SampleVR, !SampleHe43, !SampleLLo};
    for (int k = 0; k <= kMoves; k++) {
        unused[k] = cannotOccur[k];
        if (unused[k]) iaccept[k] = icount[k] = 0;
    }
    if (Njumps == 5) Njumps = 6;
}

void WriteOutsidePriorLines(FILE* out)
{
    fprintf(out, "Total number of proposed models outside prior range = %d ratio = %lf\n", NForwardSkip[0],
            OutsidePriorShare());
    fprintf(out, "Total number of proposed models outside prior range for temperature = %d \n", NForwardSkip[1]);
    fprintf(out, "Total number of proposed models outside prior range for time = %d \n", NForwardSkip[2]);
    fprintf(out, "Total number of proposed models outside prior range for offset = %d \n", NForwardSkip[3]);
    if (RejectComplex) {
        fprintf(out, "Total number of proposed models outside prior range for birth = %d N more complex Rejected = %d \n",
                NForwardSkip[5], NBIRTH);
        fprintf(out, "Total number of proposed models outside prior range for death = %d N less complex Accepted = %d\n",
                NForwardSkip[4], NDEATH);
    } else {
        fprintf(out, "Total number of proposed models outside prior range for birth = %d  \n", NForwardSkip[5]);
        fprintf(out, "Total number of proposed models outside prior range for death = %d \n", NForwardSkip[4]);
    }
    fprintf(out, "Total number of proposed models outside prior range for others = %d \n", NForwardSkip[6]);
}

void WriteScaleLines(FILE* out)
{
    fprintf(out, "\nNFT = %d NHe = %d NVR = %d NHe43 = %d NLLo = %d\n", NFT_sample, NHe_sample, NVR_sample,
            NHe43_sample, NLLo_sample);
    fprintf(out, "\nsigtime = %f\n", sigtime);
    fprintf(out, "sigtemp = %f \n", sigtemp);
    fprintf(out, "Birth TSCALE = %f \n", TSCALE);
    fprintf(out, "sigoffset = %f\n", sigoffset);
    fprintf(out, "Birth OFFSCALE = %f \n", OFFSCALE);
    fprintf(out, "FTscale = %f \n", FTscale);
    fprintf(out, "Hescale = %f \n", MHescale);
    fprintf(out, "VRscale = %f \n", VRscale);
    fprintf(out, "betatime %f\n", betatime);
    fprintf(out, "stimemax = %f max PredDep %f\n", stimemax, PreDepUpperlimit);
    fprintf(out, "stempmax = %f stempmin = %f\n", stempmax, stempmin);
    fprintf(out, "ptimemax = %f \n", ptimemax);
    fprintf(out, "ptempmax = %f ptempmin = %f\n", ptempmax, ptempmin);
}

void WritePredepositionalAcceptance(FILE* out)
{
    if (!ConstrainStratAge) return;
    for (int i = 0; i < ndata_sets && i < MAXSETS; i++) {
        float tempRate = RateOf(Iaccpre_dep[0][i], Ipre_dep[1][i]);
        float timeRate = RateOf(Iaccpre_dep[1][i], Ipre_dep[0][i]);
        fprintf(out, "Pred Depx Sample %d %d %d %f %d %d %f %f %f %f %f\n", i, Iaccpre_dep[0][i], Ipre_dep[1][i],
                tempRate, Iaccpre_dep[1][i], Ipre_dep[0][i], timeRate, pre_depn_AV[i][0], pre_depn_SD[i][0],
                pre_depn_AV[i][1], pre_depn_SD[i][1]);
    }
}

void WriteHeZoningStatistics(FILE* out)
{
    if (!SampleHeZoning) return;
    // Outer moves in the order of the report: T, t, O, B (move 5), D (move 4).
    const struct {
        char letter;
        int move;
    } outer[] = {{'T', 1}, {'t', 2}, {'O', 3}, {'B', 5}, {'D', 4}};
    for (int z = 0; z < ZONE_STEP_KINDS; z++) {
        const int* c = zoneCount[z];
        fprintf(out, "\nHe Zoning Move %d Accepted= %d Proposed= %d Ratio= %lf Last Acceptance %d\n", z, c[1], c[0],
                c[0] != 0 ? 100.0 * c[1] / c[0] : 0.0, c[2] + BURN);
        for (const auto& o : outer) {
            if (c[7 + o.move] <= 0) continue;
            float ratio = 100.0f * static_cast<float>(c[2 + o.move]) / static_cast<float>(c[7 + o.move]);
            fprintf(out, "He Zoning Move %c Accepted= %d Proposed %d %d Ratio = %f\n", o.letter, c[2 + o.move],
                    c[7 + o.move], icount[o.move], ratio);
        }
    }
    for (int j = 0; j < ndata_sets && j < MAXSETS; j++) {
        fprintf(out, "Sample %d \n", j);
        for (int n = 0; n < MAXZONES; n++) fprintf(out, "# of He Zone %d Frequency %d \n", n, CountZones[j][n]);
    }
}

void CloseReportFiles()
{
    CloseRunFile(&stream);
    TrackSummaryStream = nullptr;
    CloseRunFile(&stream2);
    CloseRunFile(&stream6);
    if (HaveDetrital) CloseRunFile(&DetritalStream);
    if (!ConstrainStratAge) CloseRunFile(&stream5);
    if (HaveLLo) CloseRunFile(&stream7);
    if (HaveAr) CloseRunFile(&ofp);
    if (HaveOSLData) CloseRunFile(&oslfp);
    if (HaveHe43) {
        CloseRunFile(&Hestream1);
        CloseRunFile(&HeZonestream);
    }
    CloseRunOutputFiles();  // whatever else of the run is still open
}

}  // namespace

double OutsidePriorShare()
{
    // Out of the post-burn-in iterations the chain ran (fewer than M after a cancel).
    return PostBurnInRun > 0 ? static_cast<double>(NForwardSkip[0]) / PostBurnInRun : 0.0;
}

void HypsometryQuantilePositions(int n, int* iL, int* iE, int* iU)
{
    *iL = static_cast<int>(std::floor(0.025 * n));
    *iE = static_cast<int>(std::floor(0.5 * n));
    *iU = static_cast<int>(std::floor(0.975 * n));
}

void WriteHypsometryEstimate(void)
{
    if (!HaveDetrital || !DetritalStream) return;
    FILE* out = DetritalStream;
    HypsometrySamples h;
    int iL = 0, iE = 0, iU = 0;
    if (DoHyp) {
        const int capacity = NlinesHyp > 0 ? NlinesHyp : 0;
        h.samples.assign(HypsometryPointCount(), std::vector<float>(capacity + 1, 0.0f));
        if (DetritalWProbMax <= 0.0) DetritalWProbMax = 1.0;
        DetritalWProbMax *= 1.001;
        ReadHypsometrySamples(h, capacity);
        HypsometryQuantilePositions(h.count, &iL, &iE, &iU);
        fprintf(out, "L %d E %d U %d\n", iL, iE, iU);
        HypsometryQuantiles(h, iL, iE, iU);
        for (int j = 0; j < HypsometryPointCount(); j++)
            fprintf(out, "AAK %d\t%lf\t%f\t%f\t%f\n", j, DetritalWElev[j], h.credL[j], h.credE[j], h.credU[j]);
        SamplesToCumulative(h);
        CumulativeEstimate();
    }
    fprintf(out, "\nMax Like Detrital = %lf %lf\n", DetritalML_Like, maxlik);
    fprintf(out, "Max Post Detrital = %lf %lf\n", DetritalMP_Like, maxlikP);
    fprintf(out, "Expected Model Detrital = %lf %lf\n", DetritalExp_Like, LikeExp);
    fprintf(out, "Max Mode Detrital = %lf %lf\n", DetritalMode_Like, likeMode);
    WriteDistributionTables(out);
    WriteWeightHistograms(out);
    WriteWeightSummary(out, h);
    for (double* weights : {DetritalWElevML, DetritalWElevMP, DetritalWProbMode, DetritalWProbExp})
        WeightsToCumulative(weights);
    WriteFractionTables(out, h.count);
    if (DoHyp) HypsometryQuantiles(h, iL, iE, iU);
    WriteFinalHypsometry(out, h);
    WriteDistributionEstimate(out, h);
    WriteSampledGrains(out);
}

// Times before every sample's deposition have no offset to average and get no
// line; the count names the lines that follow.
void WriteOffsetAverage(FILE* out)
{
    if (!out) return;
    const bool haveAverages = avrtimestore && avoff && sdoff;
    const int end = std::min(Navrtimestore - 1, ExpectedCapacity - 1);
    int lines = haveAverages ? 0 : Navrtimestore - 1;
    for (int kk = 1; haveAverages && kk <= end; kk++)
        if (PathOffsetIsDefined(avoff[kk])) lines++;
    fprintf(out, "\nOffset average\n%d\n", lines);
    for (int kk = 1; haveAverages && kk <= end; kk++)
        if (PathOffsetIsDefined(avoff[kk]))
            fprintf(out, "%lf %f %f\n", static_cast<double>(avrtimestore[kk]), static_cast<double>(avoff[kk]),
                    static_cast<double>(sdoff[kk]));
    fprintf(out, "Offset average end\n\n");
}

void WriteHistogramOfN(FILE* out)
{
    if (!out) return;
    fprintf(out, "\nHISTOGRAM\n");
    int top = 0;
    for (int n = 49; n >= 1; n--)
        if (jcount[n] > 1) {
            top = n;
            break;
        }
    // Shares of the kept samples the chain gathered (fewer than M / ITHIN
    // after a cancel).
    for (int kk = 1; kk <= top; kk++) {
        float share = RateOf(jcount[kk], Niter);
        fprintf(out, "No. of time temperature points N =\t%d\tNcount\t%d\tP(N) = \t%f\n", kk + 1, jcount[kk], share);
    }
    fprintf(out, "HISTOGRAM\n\n");
}

void WriteMarginals(FILE* out)
{
    if (!out) return;
    WriteMarginal(out, "MARGINAL TIME %lf\n", TimePDF, 1, IAV + 2, 0);
    WriteMarginal(out, "MARGINAL TEMP %lf\n", TempPDF, 0, NTEMP + TOFFSET + 2, TOFFSET);
    WriteMarginal(out, "MARGINAL TOFF %lf\n", TempOffsetPDF, 0, NTEMPOFF + TOFFSET + 2, TOFFSET);
}

int WriteRunSettingsFile(const char* path, int burn, int m, int ithin, int gaussian, int rejectComplex,
                         const float scales[8], const float rates[10], const int proposed[10])
{
    // A reader must never see a half-written settings file: the stream
    // replaces the old one only when it closes with everything written.
    FILE* fp = OpenOutputFile(path, "w");
    if (!fp) {
        printf("Cannot write %s: the settings file is left as it was\n", path);
        return 1;
    }
    fprintf(fp, "%d %d %d %d %d\n", burn, m, ithin, gaussian, rejectComplex);
    for (int k = 0; k < 8; k++) fprintf(fp, "%6.3f|", scales[k]);
    fprintf(fp, "\n");
    for (int k = 0; k < kMoves; k++) {
        if (proposed[k] > 0)
            fprintf(fp, "%6.4f|", rates[k]);
        else
            fprintf(fp, "0.000|");
    }
    fprintf(fp, "\n");
    if (fclose(fp) != 0) {
        printf("Cannot write %s: the settings file is left as it was\n", path);
        return 1;
    }
    return 0;
}

void WriteMonitoringBlock(FILE* out)
{
    // Without a run summary the settings file and acc are still written.
    if (out) fprintf(out, "\n\nMonitoring \n");
    // The caller's negative TSCALE (all data sets moved together) was turned
    // into idatasingle = 0 and its magnitude; the report gives it back its sign.
    if (idatasingle == 0) TSCALE = -std::fabs(TSCALE);
    bool unused[kMoves + 1];
    NeutraliseUnusedMoves(unused);
    const float scales[8] = {sigtime, sigtemp, sigoffset, TSCALE, OFFSCALE, FTscale, MHescale, VRscale};
    if (out) {
        // The iterations the chain ran; "MCMC_run.txt" keeps the settings asked for.
        fprintf(out, "Burn = %d Total = %d Thinning = %d Gaussian Proposal = %d Reject Complex = %d\n", BurnInRun,
                PostBurnInRun, ITHIN, GaussianProposal, RejectComplex);
        fprintf(out,
            "Sigtime = %6.3f Sigtemp = %6.3f Sigoffset = %6.3f TScale (birth temp) = %6.3f OffScale (birth  offset) = "
            "%6.3f FTscale (Resampling) %6.3f MHescale (Resampling) %6.3f VRscale (Resampling) %6.3f\n",
                scales[0], scales[1], scales[2], scales[3], scales[4], scales[5], scales[6], scales[7]);
        WriteOutsidePriorLines(out);
    }
    float rates[kMoves];
    int proposed[kMoves];
    for (int k = 1; k <= kMoves; k++) {
        // A move never proposed gives 0/0: a not-a-number rate, as the
        // settings dialogs expect to find it in acc; the files get 0.
        float r = unused[k] ? 0.0f : static_cast<float>(iaccept[k]) / static_cast<float>(icount[k]);
        float share = iaccept[k] != 0 ? static_cast<float>(icount[k]) / static_cast<float>(nmoves) : 0.0f;
        if (out)
            fprintf(out, "Move %d : Proposed %d %f accepted %d %f\n", k, icount[k], share, iaccept[k],
                    RateOf(iaccept[k], icount[k]));
        rates[k - 1] = r;
        // The settings file gives an unused move its rate 0 as measured.
        proposed[k - 1] = unused[k] ? 1 : icount[k];
        acc[k - 1] = r;
    }
    std::string path = std::string(myfoo ? myfoo : "") + "MCMC_run.txt";
    WriteRunSettingsFile(path.c_str(), BURN, M, ITHIN, GaussianProposal, RejectComplex, scales, rates, proposed);
    if (!out) return;
    WriteScaleLines(out);
    WritePredepositionalAcceptance(out);
    double pD = 2.0 * sumlike - 2.0 * DICMEAN;
    fprintf(out, "Deviance, : %lf %lf pD = %lf Total data %d\n", DICMEAN, sumlike, pD, NSUM_DATA);
    if (HaveBrokenCrystals == 2) fprintf(out, "Fast Modelling Fragments for AHe\n");
    if (HaveBrokenCrystals == 1) fprintf(out, "Full Modelling Fragments for AHe\n");
    WriteHeZoningStatistics(out);
    fprintf(out, " %lf seconds for burn \n %lf seconds for total", time_taken_burn, time_taken_total);
}

void WriteRunReport(void)
{
    WriteOffsetAverage(stream);
    WriteHistogramOfN(stream);
    WriteMarginals(stream);
    WriteMonitoringBlock(stream);
    CloseReportFiles();
}

void ReleaseRunMemory(void)
{
    ReleaseRunGrids();
    FreeLengthEnvelopes();
    FreeStartStateRows();
    if (HaveDetrital) {
        CloseRunFile(&streamHyp);
        FreeDetritalRun();
    }
}
