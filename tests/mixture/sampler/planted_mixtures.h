#pragma once
// Planted normal mixtures of single-grain ages, drawn from a fixed seed, and
// whole runs of either sampler on them at the parameter dialogs' settings.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mix_random.h"
#include "normal_mixture.h"
#include "normal_state.h"
#include "skew_mixture.h"

struct PlantedMixture {
    const char* name;
    std::vector<double> ages; // Ma, equal shares of the grains
    int grains;
};

// Well separated: the nearest two ages are more than six errors apart.
inline const std::vector<PlantedMixture>& planted_mixtures()
{
    static const std::vector<PlantedMixture> sets = {
        {"two ages 50 and 120 Ma", {50.0, 120.0}, 100},
        {"three ages 30, 70 and 150 Ma", {30.0, 70.0, 150.0}, 100},
    };
    return sets;
}

// Loads the given grains (ages ascending) as the data reader would.
inline void load_grains(const std::vector<std::pair<double, double>>& grains)
{
    std::free(xx);
    std::free(err);
    R1 = static_cast<int>(grains.size());
    xx = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    err = static_cast<double*>(std::calloc(R1 + 1, sizeof(double)));
    for (int i = 0; i < R1; i++) {
        xx[i] = grains[i].first;
        err[i] = grains[i].second;
    }
}

// Loads the set as the data reader would: ages ascending, errors 5-10 % of
// the planted age, each age drawn around its group's with that error.
inline void load_planted(const PlantedMixture& set)
{
    std::mt19937 gen(20261215u);
    std::uniform_real_distribution<double> relative(0.05, 0.10);
    std::normal_distribution<double> unit(0.0, 1.0);
    std::vector<std::pair<double, double>> grains;
    for (int i = 0; i < set.grains; i++) {
        const double age = set.ages[i % set.ages.size()];
        const double e = age * relative(gen);
        grains.push_back({age + e * unit(gen), e});
    }
    std::sort(grains.begin(), grains.end());
    load_grains(grains);
}

// 200 grains in two groups, 88 about 50 Ma with a spread of 4 Ma and 112
// about 120 Ma with a spread of 8 Ma, each observed with an error of 5-10 %
// of its true age; ages ascending.
inline std::vector<std::pair<double, double>> two_group_grains(void)
{
    std::mt19937 gen(43u);
    std::uniform_real_distribution<double> relative(0.05, 0.10);
    std::normal_distribution<double> young(50.0, 4.0), old(120.0, 8.0), unit(0.0, 1.0);
    std::vector<std::pair<double, double>> grains;
    for (int i = 0; i < 200; i++) {
        const double truth = i < 88 ? young(gen) : old(gen);
        const double error = truth * relative(gen);
        grains.push_back({truth + error * unit(gen), error});
    }
    std::sort(grains.begin(), grains.end());
    return grains;
}

// The dialogs' starting settings; `lengths` is "burn-in post-burn-in thinning".
inline std::string normal_dialog_params(const std::string& lengths)
{
    return "BAYESNORM\n/data/planted.txt\n1\n0\n0\n0.1 0\n0.2 0\n0.3 0\n0.15 0\n0.03 0\n" + lengths + "\n";
}
inline std::string skew_dialog_params(const std::string& lengths)
{
    return "BAYESSKEW\n/data/planted.txt\n1\n2\n33.33 33.33 33.33\n1.0\n0\n0\n0.035 0\n0.2 0\n0.4 0\n0.45 0\n1.0 0\n"
           "0.2 0\n" +
           lengths + "\n";
}

// A scratch run directory, removed with the object.
class PlantedRunDir {
public:
    explicit PlantedRunDir(const std::string& tag)
    {
        path_ = std::filesystem::temp_directory_path() / ("planted_" + std::to_string(::getpid()) + "_" + tag);
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
        dir_ = path_.string() + "/";
    }
    ~PlantedRunDir() { std::filesystem::remove_all(path_); }
    std::string file(const std::string& name) const { return dir_ + name; }

    // One run from the given seeds; skew selects the sampler.
    void run(bool skew, const std::string& params, unsigned long seed, int monitor, int (*progress)(int) = nullptr)
    {
        const std::string param = file(skew ? "skewprevious.txt" : "normprevious.txt");
        std::ofstream(param) << params;
        sgenrand(seed);
        iset = 0;
        std::srand(static_cast<unsigned>(seed));
        fDialog = progress;
        NAMIBIA = 0;
        std::vector<char> d(dir_.begin(), dir_.end());
        d.push_back('\0');
        int kmin = 0, kmax = 0;
        if (skew)
            bayesskew(&kmin, &kmax, monitor, param.c_str(), static_cast<int>(dir_.size()), d.data());
        else
            bayesnorm(&kmin, &kmax, monitor, param.c_str(), static_cast<int>(dir_.size()), d.data());
        fDialog = nullptr;
    }
    // One skew-t run from the given seed with watch as its progress call
    // (which sees the chain's state before every iteration).
    void run_watched(const std::string& params, unsigned long seed, int (*watch)(int))
    {
        run(true, params, seed, 0, watch);
    }
    std::string log(bool skew) const { return file(skew ? "Tessalyn_Skew.txt" : "Tessalyn_Norm.txt"); }

    // Sets the normal chain up on the loaded grains without running it and
    // closes its files: the caller steps the chain and reads its state.
    bool set_up_normal_chain(const std::string& params, unsigned long seed)
    {
        const std::string param = file("normprevious.txt");
        std::ofstream(param) << params;
        sgenrand(seed);
        iset = 0;
        std::srand(static_cast<unsigned>(seed));
        fDialog = nullptr;
        if (NormCheckInputs(param.c_str()) != 0)
            return false;
        std::vector<char> d(dir_.begin(), dir_.end());
        d.push_back('\0');
        NormSetUp(0, param.c_str(), static_cast<int>(dir_.size()), d.data());
        NormCloseFiles();
        return true;
    }

private:
    std::filesystem::path path_;
    std::string dir_;
};

// The first number after `label` on the first log line that starts with it;
// -1 when there is none.
inline double log_figure(const std::string& log_path, const std::string& label)
{
    std::ifstream in(log_path);
    std::string line;
    while (std::getline(in, line)) {
        const size_t at = line.find(label);
        if (at == std::string::npos || line.find_first_not_of(' ') != at)
            continue;
        std::istringstream rest(line.substr(at + label.size()));
        double v;
        if (rest >> v)
            return v;
    }
    return -1.0;
}

// P(k) from the run log's distribution block (0 for a k it does not list).
inline double log_pk(const std::string& log_path, int k)
{
    std::ifstream in(log_path);
    std::string line;
    bool inside = false;
    while (std::getline(in, line)) {
        if (line == "Distribution on no. of components") {
            inside = true;
            continue;
        }
        if (line == "ENDCOMPONENTS")
            break;
        int kk;
        double p;
        if (inside && std::sscanf(line.c_str(), "%d %lf", &kk, &p) == 2 && kk == k)
            return p;
    }
    return 0.0;
}

// The lines of a text file.
inline std::vector<std::string> lines_of(const std::string& path)
{
    std::vector<std::string> out;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line))
        out.push_back(line);
    return out;
}

// k of every kept iteration, from the chain lines of the run log.
inline std::vector<double> k_chain(const std::string& log, int burn_in)
{
    std::vector<double> ks;
    bool chain = false;
    for (const std::string& line : lines_of(log)) {
        if (line == "No. of components for starting model = 1") {
            chain = true;
            continue;
        }
        if (line == "Distribution on no. of components")
            break;
        int it, k;
        if (chain && std::sscanf(line.c_str(), "%d %d", &it, &k) == 2 && it >= burn_in)
            ks.push_back(k);
    }
    return ks;
}

// The location chains of the planted k from its per-k file.
inline std::vector<std::vector<double>> location_chains(const std::string& path, int k)
{
    std::vector<std::vector<double>> chains(k);
    for (const std::string& line : lines_of(path)) {
        if (line == "Summary")
            break;
        int j;
        double m;
        if (std::sscanf(line.c_str(), "%d %lf", &j, &m) == 2 && j >= 1 && j <= k)
            chains[j - 1].push_back(m);
    }
    return chains;
}

// Effective sample size by Geyer's initial positive sequence.
inline double effective_size(const std::vector<double>& x)
{
    const size_t n = x.size();
    if (n < 4)
        return static_cast<double>(n);
    double mean = 0.0;
    for (double v : x)
        mean += v;
    mean /= n;
    auto acov = [&](size_t lag) {
        double s = 0.0;
        for (size_t i = lag; i < n; i++)
            s += (x[i] - mean) * (x[i - lag] - mean);
        return s / n;
    };
    const double v0 = acov(0);
    if (v0 <= 0.0)
        return static_cast<double>(n);
    double tau = -1.0;
    for (size_t lag = 0; lag + 1 < n; lag += 2) {
        const double pair = (acov(lag) + acov(lag + 1)) / v0;
        if (pair <= 0.0)
            break;
        tau += 2.0 * pair;
    }
    return n / std::max(tau, 1.0);
}
