// The maximum-likelihood and maximum-posterior models of both samplers on a
// planted set of 200 grains (88 about 50 Ma with a spread of 4 Ma, 112 about
// 120 Ma with a spread of 8 Ma, errors 5-10 %). Judged by the likelihood of
// their true ages, the best states were those whose components had shrunk
// onto their ages (spreads of 0.005 Ma and less, a likelihood without
// bound); judged with the true ages integrated out, their components keep
// the width of the groups, and the likelihood reported is that of the
// observed ages under the reported components, worked here by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "mixture_test_files.h"
#include "planted_mixtures.h"

namespace {

const double kPi = 3.14159265358979323846;

struct Component {
    double centre, spread, weight, nu1 = 0.0, nu2 = 0.0;
};

struct BestModel {
    std::vector<Component> components;
    double observed_log_likelihood = 0.0; // Ma, as the file reports it
};

// A TESSALYN_LL or TESSALYN_MAP file: k, then k component lines (a skew run:
// modes, then locations, then the shapes), then the likelihood line.
BestModel read_best(const std::string& path, bool skew)
{
    const std::vector<std::string> lines = lines_of(path);
    BestModel m;
    const int k = static_cast<int>(numbers(lines.at(0)).at(0));
    size_t at = 1;
    for (int j = 0; j < k; j++) {
        const std::vector<double> v = numbers(lines.at(at++));
        m.components.push_back({v.at(1), v.at(2), v.at(3)});
    }
    if (skew) {
        for (int j = 0; j < k; j++)
            m.components[j].centre = numbers(lines.at(at++)).at(1);
        for (int j = 0; j < k; j++) {
            const std::vector<double> v = numbers(lines.at(at++));
            m.components[j].nu1 = v.at(0);
            m.components[j].nu2 = v.at(1);
        }
    }
    m.observed_log_likelihood = numbers(lines.at(at)).at(1);
    return m;
}

// The density of an observed age under one component, its true age
// integrated out: for a normal component the normal of both variances, for
// a skew-t one the trapezoid rule over ten errors about the age.
double observed_density(double x, double error, const Component& c, bool skew)
{
    if (!skew) {
        const double v = c.spread * c.spread + error * error;
        return std::exp(-0.5 * (x - c.centre) * (x - c.centre) / v) / std::sqrt(2.0 * kPi * v);
    }
    const double step = std::min(error, c.spread) / 100.0;
    const long n = static_cast<long>(20.0 * error / step);
    const double lo = x - 10.0 * error, h = 20.0 * error / n;
    double sum = 0.0;
    for (long i = 0; i <= n; i++) {
        const double y = lo + i * h, z = (x - y) / error;
        const double f = skt(y, c.centre, 1.0 / c.spread, c.nu1, c.nu2) * std::exp(-0.5 * z * z) /
                         (error * std::sqrt(2.0 * kPi));
        sum += (i == 0 || i == n) ? 0.5 * f : f;
    }
    return sum * h;
}

// One test for each sampler, so that each keeps well inside its time on a
// slow machine under the sanitizers.
class BestModels : public ::testing::TestWithParam<bool> {};

TEST_P(BestModels, KeepTheGroupsWidthsAndReportTheObservedAgesLikelihood)
{
    const std::vector<std::pair<double, double>> grains = two_group_grains();
    // Every grain on its error's peak: no model's likelihood can exceed it.
    double ceiling = 0.0;
    for (const auto& g : grains)
        ceiling += -std::log(g.second * std::sqrt(2.0 * kPi));
    {
        const bool skew = GetParam();
        load_grains(grains);
        PlantedRunDir dir(skew ? "best_skew" : "best_normal");
        const std::string lengths = "1000 2000 1";
        dir.run(skew, skew ? skew_dialog_params(lengths) : normal_dialog_params(lengths), 4357, 0);
        // The maximum-likelihood model may split a group into components
        // narrower than its grains' errors (a spread or scale of 0.4 Ma on
        // errors of 6-12 Ma), the maximum-posterior one keeps the groups'.
        const struct {
            const char* name;
            double narrowest;
        } files[] = {{"TESSALYN_LL", 0.2}, {"TESSALYN_MAP", 1.0}};
        for (const auto& file : files) {
            const BestModel m = read_best(dir.file(file.name), skew);
            const std::string what = std::string(skew ? "skew-t " : "normal ") + file.name;
            ASSERT_FALSE(m.components.empty()) << what;
            for (const Component& c : m.components)
                EXPECT_GT(c.spread, file.narrowest) << what << " component at " << c.centre << " Ma";
            double by_hand = 0.0;
            for (const auto& g : grains) {
                double f = 0.0;
                for (const Component& c : m.components)
                    f += c.weight * observed_density(g.first, g.second, c, skew);
                by_hand += std::log(f);
            }
            EXPECT_LT(m.observed_log_likelihood, ceiling) << what;
            EXPECT_NEAR(m.observed_log_likelihood, by_hand, 0.05) << what;
        }
        const std::string log = dir.log(skew);
        bool says_so = false;
        for (const std::string& line : lines_of(log))
            says_so = says_so || line.find("judged by the likelihood of the observed ages with the true ages "
                                           "integrated out") != std::string::npos;
        EXPECT_TRUE(says_so) << (skew ? "skew-t" : "normal");
    }
}

INSTANTIATE_TEST_SUITE_P(Samplers, BestModels, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "skew_t" : "normal"; });

} // namespace
