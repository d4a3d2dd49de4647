#include "osl_draws_file.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "track_mcmc_fix.h"
#include "track_mcmc_records.h"

char ForwardLuminescenceNote[512] = "";

namespace {

constexpr int kModels = 2;
constexpr int kAfreshDraws = 20;
const char* const kModelNames[kModels] = {"Max Like", "Max Post"};
const char* const kFileName = "OSLDraws.txt";

struct BestModel {
    bool known = false;
    std::vector<double> time, temp;
    std::vector<int> analyses;  // per set
    std::vector<OslDraws> draws;
};

BestModel remembered[kModels];
bool heldFromFile = false;

bool sameValue(double a, double b)
{
    return std::fabs(a - b) <= 1e-5 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

bool historyMatches(const BestModel& m)
{
    if (static_cast<int>(m.time.size()) != N + 1) return false;
    for (int k = 0; k <= N; k++)
        if (!sameValue(m.time[k], rtime[k]) || !sameValue(m.temp[k], rtemp[k])) return false;
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++)
        if (NumberOSL[s] > 0 && (s >= static_cast<int>(m.analyses.size()) ||
                                 m.analyses[s] != std::min(NumberOSL[s], OSL_MAX_ANALYSES)))
            return false;
    return true;
}

// Reads the file's models; a file that does not parse gives none.
std::vector<BestModel> readModels(FILE* fp)
{
    std::vector<BestModel> models;
    char word[32], name[16];
    int points = 0, sets = 0;
    while (std::fscanf(fp, "%31s", word) == 1) {
        if (std::strcmp(word, "Model") != 0) return {};
        BestModel m;
        if (std::fscanf(fp, " %15s %*s %d", name, &points) != 2 || points < 1 || points > MCMC_STORE_POINTS)
            return {};
        m.time.resize(points);
        m.temp.resize(points);
        for (int k = 0; k < points; k++)
            if (std::fscanf(fp, "%lf %lf", &m.time[k], &m.temp[k]) != 2) return {};
        if (std::fscanf(fp, " Sets %d", &sets) != 1 || sets < 0 || sets > MAXSETS) return {};
        m.analyses.assign(sets, 0);
        m.draws.assign(sets, OslDraws{});
        for (int s = 0; s < sets; s++) {
            int index = -1, count = 0;
            if (std::fscanf(fp, " Set %d %d", &index, &count) != 2 || index != s || count < 0 ||
                count > OSL_MAX_ANALYSES)
                return {};
            m.analyses[s] = count;
            for (int a = 0; a < count; a++)
                for (int p = 1; p <= NOSLPAR; p++)
                    if (std::fscanf(fp, "%lf", &m.draws[s].p[a][p]) != 1) return {};
        }
        m.known = true;
        models.push_back(m);
    }
    return models;
}

}  // namespace

void RememberLuminescenceBestModel(int model, const OslDraws draws[MAXSETS])
{
    if (model < 0 || model >= kModels) return;
    BestModel& m = remembered[model];
    const int last = std::max(0, std::min(ntime, MCMC_STORE_POINTS - 1));
    m.time.assign(rtime, rtime + last + 1);
    m.temp.assign(rtemp, rtemp + last + 1);
    const int sets = std::max(0, std::min(ndata_sets, MAXSETS));
    m.analyses.assign(sets, 0);
    m.draws.assign(draws, draws + sets);
    for (int s = 0; s < sets; s++) m.analyses[s] = std::min(std::max(NumberOSL[s], 0), OSL_MAX_ANALYSES);
    m.known = true;
}

void ForgetLuminescenceDrawsFile(void)
{
    for (BestModel& m : remembered) m = BestModel{};
    std::string path = myfoo ? std::string(myfoo) : std::string();
    std::remove((path + kFileName).c_str());
}

void WriteLuminescenceDrawsFile(void)
{
    if (!HaveOSLData) return;
    FILE* fp = OpenRunFile(kFileName, "w");
    if (fp == nullptr) {
        std::printf("cannot open %s%s: the best models' luminescence draws are not kept\n", myfoo ? myfoo : "",
                    kFileName);
        return;
    }
    for (int model = 0; model < kModels; model++) {
        const BestModel& m = remembered[model];
        if (!m.known) continue;
        std::fprintf(fp, "Model %s %d\n", kModelNames[model], static_cast<int>(m.time.size()));
        for (size_t k = 0; k < m.time.size(); k++) std::fprintf(fp, "%.17g %.17g\n", m.time[k], m.temp[k]);
        std::fprintf(fp, "Sets %d\n", static_cast<int>(m.analyses.size()));
        for (size_t s = 0; s < m.analyses.size(); s++) {
            std::fprintf(fp, "Set %d %d\n", static_cast<int>(s), m.analyses[s]);
            for (int a = 0; a < m.analyses[s]; a++) {
                for (int p = 1; p <= NOSLPAR; p++) std::fprintf(fp, "%.17g ", m.draws[s].p[a][p]);
                std::fprintf(fp, "\n");
            }
        }
    }
    std::fclose(fp);
}

void ChooseForwardLuminescenceDraws(double (*scoreOnce)(void))
{
    ForwardLuminescenceNote[0] = '\0';
    if (!HaveOSLData) return;
    std::vector<BestModel> models;
    if (FILE* fp = OpenRunFile(kFileName, "r")) {
        models = readModels(fp);
        std::fclose(fp);
    }
    for (const BestModel& m : models) {
        if (!historyMatches(m)) continue;
        for (int s = 0; s < static_cast<int>(m.analyses.size()); s++)
            if (NumberOSL[s] > 0) HoldLuminescenceDraws(s, &m.draws[s]);
        heldFromFile = true;
        std::snprintf(ForwardLuminescenceNote, sizeof ForwardLuminescenceNote,
                      "Luminescence kinetics: the draws that scored this history as a best model of the run "
                      "(kept in its OSLDraws file).");
        return;
    }
    bool held = false;
    for (int s = 0; s < ndata_sets && s < MAXSETS; s++) held = held || (NumberOSL[s] > 0 && LuminescenceDrawsHeld(s));
    if (held) return;
    double low = 0.0, high = 0.0;
    for (int k = 0; k < kAfreshDraws; k++) {
        const double l = scoreOnce();
        low = k == 0 ? l : std::min(low, l);
        high = k == 0 ? l : std::max(high, l);
    }
    std::snprintf(ForwardLuminescenceNote, sizeof ForwardLuminescenceNote,
                  "Luminescence kinetics drawn afresh: no best model of the last run has this history, so the "
                  "log-likelihood depends on the draw (over %d draws it ranged from %.4f to %.4f, by %.4f).",
                  kAfreshDraws, low, high, high - low);
}

void EndForwardLuminescenceDraws(void)
{
    if (heldFromFile) ReleaseLuminescenceDraws();
    heldFromFile = false;
}
