// A continued run starts from a state the prior and samples as they are now
// allow, as a new run does: every state of its chain lies inside them, its
// first likelihood is a fresh score of its start, and its log names every
// carried value that gave way. The oracle here reads the prior as the user
// wrote it, not as the sampler derives its bounds.
#include <gtest/gtest.h>

#include <stdlib.h>  // mkdtemp

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "sampler_run_end.h"
#include "set_up_fix.h"
#include "start_state.h"
#include "track.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_records.h"

namespace fs = std::filesystem;

namespace {

const std::string kSampleFile = std::string(TEST_DATA_DIR) + "/set_up/hefty_Corvane.txt";
const std::string kDepositionLine = "15 5 20.0 20.0\n";

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// ---- The prior as the user writes it ----------------------------------------------------------------

struct Box {
    double t, et, T, eT;
};

struct Prior {
    Box general{120, 20, 100, 50};
    double rate = 100;
    bool noReheating = false;
    std::vector<Box> constraints;  // each a "Constrain" box: the history passes through it
    double present = 10, presentRange = 5;
    bool presentFixed = false;
};

std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

std::string PriorText(const Prior& p)
{
    std::string text = std::to_string(2 + p.constraints.size()) + "\n";
    text += Number(p.general.t) + " " + Number(p.general.et) + " " + Number(p.general.T) + " " +
            Number(p.general.eT) + " " + Number(p.rate) + (p.noReheating ? " 1 0\n" : " 0 0\n");
    for (const Box& b : p.constraints)
        text += Number(b.t) + " " + Number(b.et) + " " + Number(b.T) + " -" + Number(b.eT) + "\n";
    text += Number(p.present) + " " + (p.presentFixed ? "-" : "") + Number(p.presentFixed ? 0 : p.presentRange) + "\n";
    return text;
}

// The sample with its deposition box at t +- et Ma, T +- eT C.
std::string SampleText(const Box& deposition)
{
    std::string text = ReadText(kSampleFile);
    const size_t at = text.find(kDepositionLine);
    if (at == std::string::npos) return text;
    return text.replace(at, kDepositionLine.size(),
                        Number(deposition.t) + " " + Number(deposition.et) + " " + Number(deposition.T) + " " +
                            Number(deposition.eT) + "\n");
}

// ---- The chain's state, seen from the progress hook before each iteration ---------------------------

struct State {
    std::vector<double> t, T;
    bool singlePrecision = true;  // the history as the records and restart file write it
    std::vector<double> depTimes;  // every set's
    std::vector<double> offsets;
    double depTime = 0, depTemp = 0, predepTime = 0, predepTemp = 0;
};

std::vector<State> seen;
double firstLikelihood = 0, freshScore = 0;

int Observe(int i)
{
    State st;
    for (int k = 0; k <= N; k++) {
        st.t.push_back(timee[k]);
        st.T.push_back(temp[k]);
        st.offsets.push_back(offset[k]);
        st.singlePrecision = st.singlePrecision && timee[k] == static_cast<float>(timee[k]) &&
                             temp[k] == static_cast<float>(temp[k]);
    }
    if (ConstrainStratAge == 1) {
        st.depTime = time_fixed[0][0];
        st.depTemp = temp_fixed[0][0];
        st.predepTime = pre_depn[0][0];
        st.predepTemp = pre_depn[0][1];
        for (int s = 0; s < ndata_sets; s++) st.depTimes.push_back(time_fixed[s][0]);
    }
    seen.push_back(st);
    if (i == 1) {
        firstLikelihood = lik;
        tracks(&freshScore, 0, 0, ndata_sets, -1);
    }
    return 0;
}

bool Inside(double v, double lo, double hi) { return v >= lo - 1e-3 && v <= hi + 1e-3; }
bool InBox(double t, double T, const Box& b)
{
    return Inside(t, b.t - b.et, b.t + b.et) && Inside(T, b.T - b.eT, b.T + b.eT);
}

// Why a state breaks the prior and the sample's deposition box ("" when it does not).
std::string Breach(const State& st, const Prior& p, const Box& deposition)
{
    const size_t n = st.t.size();
    if (n < 2) return "fewer than two points";
    if (st.t[n - 1] != 0.0) return "the last point is not the present day";
    for (size_t k = 0; k + 1 < n; k++) {
        if (!(st.t[k] > st.t[k + 1])) return "times out of order";
        const double rate = std::fabs(st.T[k] - st.T[k + 1]) / (st.t[k] - st.t[k + 1]);
        if (rate > p.rate * 1.0001 + 1e-6) return "a rate of " + Number(rate) + " C/Ma";
    }
    std::vector<bool> inConstraint(n, false);
    for (const Box& b : p.constraints) {
        int through = 0;
        for (size_t k = 0; k + 1 < n; k++)
            if (InBox(st.t[k], st.T[k], b)) through++, inConstraint[k] = true;
        if (through == 0) return "no point in the box at " + Number(b.t) + " Ma";
    }
    for (size_t k = 0; k + 1 < n; k++)
        if (!inConstraint[k] && !InBox(st.t[k], st.T[k], p.general))
            return "a point at " + Number(st.t[k]) + " Ma, " + Number(st.T[k]) + " C outside the general box";
    const double presentRange = p.presentFixed ? 0 : p.presentRange;
    if (!Inside(st.T[n - 1], p.present - presentRange, p.present + presentRange))
        return "a present-day temperature of " + Number(st.T[n - 1]);
    if (!Inside(st.depTime, deposition.t - deposition.et, deposition.t + deposition.et))
        return "a deposition time of " + Number(st.depTime);
    if (!Inside(st.depTemp, deposition.T - deposition.eT, deposition.T + deposition.eT))
        return "a deposition temperature of " + Number(st.depTemp);
    if (st.predepTime < deposition.t + deposition.et - 1e-3) return "a pre-depositional time of " + Number(st.predepTime);
    double coolest = p.general.T - p.general.eT, warmest = p.general.T + p.general.eT;
    for (const Box& b : p.constraints) {
        coolest = std::min(coolest, b.T - b.eT);
        warmest = std::max(warmest, b.T + b.eT);
    }
    warmest = std::max(warmest, deposition.T + deposition.eT);
    if (!Inside(st.predepTemp, coolest, warmest)) return "a pre-depositional temperature of " + Number(st.predepTemp);
    return "";
}

// The chain's last state as the restart file carries it (its first block:
// history and deposition values).
State CarriedState(const std::string& text)
{
    std::istringstream in(text);
    State st;
    int last = 0;
    in >> last;
    for (int k = 0; k <= last; k++) {
        double fixed, t, T, off;
        in >> fixed >> t >> T >> off;
        st.t.push_back(t);
        st.T.push_back(T);
    }
    int constrained = 0;
    in >> constrained;
    if (constrained) in >> st.depTemp >> st.depTime >> st.predepTime >> st.predepTemp;
    return st;
}

class ContinuedRun : public ::testing::Test {
protected:
    std::string dir;

    void TearDown() override
    {
        Finish();
        fDialog = nullptr;
        SetPriorShownName(nullptr);
    }

    void Finish()
    {
        if (dir.empty()) return;
        EndSamplerRun();
        fs::remove_all(dir);
        dir.clear();
    }

    void MakeDirectory()
    {
        char pattern[] = "/tmp/corvane_continued_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = std::string(pattern) + "/";
    }

    // Sets the run up on the sample `sample` under the prior `prior` and runs
    // `burn` + `m` iterations of kind `rerun`, watching every state.
    void Run(const std::string& prior, const std::string& sample, int rerun, int burn, int m)
    {
        RunSamples(prior, {sample}, rerun, burn, m);
    }

    void RunSamples(const std::string& prior, const std::vector<std::string>& samples, int rerun, int burn, int m)
    {
        std::string list;
        for (size_t k = 0; k < samples.size(); k++) {
            const std::string name = dir + "sample" + std::to_string(k) + ".txt";
            std::ofstream(name) << samples[k];
            list += name + "\n";
        }
        std::ofstream(dir + "TRACKMCMCFILES.txt") << list;
        std::ofstream(dir + "MTdata.txt") << prior;
        double timeMax = 0;
        int hier = 0;
        std::string d = dir;
        ASSERT_GE(setup(static_cast<int>(samples.size()), &timeMax, &hier, static_cast<int>(d.size()), d.data()),
                  0.0f)
            << SetupMessage;
        seen.clear();
        firstLikelihood = freshScore = 0;
        fDialog = Observe;
        ::testing::internal::CaptureStdout();
        trackmcmc(0, rerun, burn, m, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
        ::testing::internal::GetCapturedStdout();
        fDialog = nullptr;
    }

    std::string Summary() const { return ReadText(dir + "CorvaneSummary.txt"); }
};

// ---- One case per change that the continued run used to ignore -------------------------------------

struct PriorChange {
    const char* name;
    Prior before, after;
    const char* noted;  // the item the log names
};

void PrintTo(const PriorChange& c, std::ostream* os) { *os << c.name; }

class PriorChangeBetweenRuns : public ContinuedRun, public ::testing::WithParamInterface<PriorChange> {};

TEST_P(PriorChangeBetweenRuns, EveryStateOfTheContinuationLiesInsideThePriorAsItIsNow)
{
    const PriorChange& c = GetParam();
    const Box deposition{15, 5, 20, 20};
    MakeDirectory();
    Run(PriorText(c.before), SampleText(deposition), 0, 10, 40);
    ASSERT_TRUE(fs::exists(dir + "MTReRun.txt"));
    for (size_t i = 0; i < seen.size(); i++)
        ASSERT_EQ(Breach(seen[i], c.before, deposition), "") << "a new run, before iteration " << i + 1;
    const State carried = CarriedState(ReadText(dir + "MTReRun.txt"));
    ASSERT_NE(Breach(carried, c.after, deposition), "") << "the change leaves the carried state inside";

    Run(PriorText(c.after), SampleText(deposition), 1, 0, 40);
    ASSERT_STREQ(RestartFileMessage, "");
    ASSERT_EQ(seen.size(), 40u);
    for (size_t i = 0; i < seen.size(); i++)
        EXPECT_EQ(Breach(seen[i], c.after, deposition), "") << "before iteration " << i + 1;
    EXPECT_EQ(firstLikelihood, freshScore);
    EXPECT_TRUE(seen.front().singlePrecision) << "the first likelihood scores the history the records hold";
    EXPECT_GT(firstLikelihood, -1e29);
    EXPECT_NE(std::string(ContinuedRunNotes()).find(c.noted), std::string::npos) << ContinuedRunNotes();
    EXPECT_NE(Summary().find(c.noted), std::string::npos) << "the run summary says so too";
}

Prior With(std::vector<Box> constraints, double rate = 100, Box general = {120, 20, 100, 50})
{
    Prior p;
    p.constraints = std::move(constraints);
    p.rate = rate;
    p.general = general;
    return p;
}

Prior PresentDay(double T, double range, bool fixed)
{
    Prior p;
    p.present = T;
    p.presentRange = range;
    p.presentFixed = fixed;
    return p;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PriorChangeBetweenRuns,
    ::testing::Values(
        PriorChange{"BoxAdded", With({}), With({{60, 10, 30, 5}}), "the prior, thermal history: "},
        PriorChange{"BoxRemoved", With({{60, 10, 30, 5}}), With({}), "the prior, thermal history: "},
        PriorChange{"BoxMoved", With({{60, 10, 30, 5}}), With({{40, 5, 90, 5}}), "the prior, thermal history: "},
        PriorChange{"GeneralBoxNarrowed", With({}), With({}, 100, {60, 5, 40, 10}), "the prior, thermal history: "},
        PriorChange{"GeneralBoxOffTheSinglePrecisionGrid", With({}), With({}, 100, {86.93, 5, 40.17, 10}),
                    "the prior, thermal history: "},
        PriorChange{"PresentDayFixed", PresentDay(40, 30, false), PresentDay(15, 0, true),
                    "the prior, present-day temperature: "},
        PriorChange{"PresentDayBoxed", PresentDay(40, 30, false), PresentDay(30, 2, false),
                    "the prior, present-day temperature: "},
        PriorChange{"RateLowered", With({}), With({}, 0.9), "above the largest rate 0.9 C/Ma"},
        PriorChange{"PriorCooler", With({}), With({}, 100, {110, 10, 30, 30}),
                    "deposition box: the carried pre-depositional temperature"}),
    [](const ::testing::TestParamInfo<PriorChange>& info) { return std::string(info.param.name); });

}  // namespace

// ---- A seeded walk over what a user may change between a run and its continuation -------------------

namespace {

// The parts of a carried state that break the prior and deposition box,
// each by the item the log names it under.
std::vector<std::string> BrokenParts(const State& st, const Prior& p, const Box& deposition)
{
    std::vector<std::string> parts;
    Prior anyPresent = p;
    anyPresent.present = st.T.back();
    anyPresent.presentFixed = true;
    State noDeposition = st;
    noDeposition.depTime = deposition.t;
    noDeposition.depTemp = deposition.T;
    noDeposition.predepTime = deposition.t + deposition.et;
    noDeposition.predepTemp = p.general.T;
    if (!Breach(noDeposition, anyPresent, deposition).empty()) parts.push_back("the prior, thermal history: ");
    const double range = p.presentFixed ? 0 : p.presentRange;
    if (!Inside(st.T.back(), p.present - range, p.present + range)) parts.push_back("present-day temperature: ");
    State depositionOnly = st;
    depositionOnly.t = {1, 0};
    depositionOnly.T = {p.present, p.present};
    Prior wide = p;
    wide.general = {1, 1, p.present, 0};
    wide.constraints.clear();
    wide.rate = 1e30;
    wide.presentFixed = true;
    Box predepRange = p.general;
    for (const Box& b : p.constraints) {
        const double lo = std::min(predepRange.T - predepRange.eT, b.T - b.eT);
        const double hi = std::max(predepRange.T + predepRange.eT, b.T + b.eT);
        predepRange.T = 0.5 * (lo + hi);
        predepRange.eT = 0.5 * (hi - lo);
    }
    wide.general.T = predepRange.T;
    wide.general.eT = predepRange.eT;
    depositionOnly.T = {predepRange.T, p.present};
    wide.present = p.present;
    if (!Breach(depositionOnly, wide, deposition).empty()) parts.push_back("deposition box: ");
    return parts;
}

struct Walk {
    std::mt19937 rng;
    explicit Walk(unsigned seed) : rng(seed) {}
    double Uniform(double lo, double hi) { return std::uniform_real_distribution<double>(lo, hi)(rng); }
    int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); }

    // A constraint box in the general box's time span, clear of the others in time.
    bool AddBox(Prior& p)
    {
        for (int tries = 0; tries < 20; tries++) {
            Box b{Uniform(20, p.general.t - 5), Uniform(2, 10), Uniform(20, 120), Uniform(0, 15)};
            if (Pick(4) == 0) b.eT = 0;  // a fixed point
            bool clear = b.t - b.et > 1;
            for (const Box& o : p.constraints) clear = clear && std::fabs(o.t - b.t) > o.et + b.et + 2;
            if (!clear) continue;
            p.constraints.push_back(b);
            return true;
        }
        return false;
    }

    Prior Start()
    {
        Prior p;
        p.general = {Uniform(90, 140), Uniform(5, 20), Uniform(60, 120), Uniform(20, 60)};
        p.rate = Pick(3) == 0 ? Uniform(3, 10) : 100;
        const int boxes = Pick(3);
        for (int b = 0; b < boxes; b++) AddBox(p);
        p.present = Uniform(5, 30);
        p.presentRange = Uniform(1, 10);
        return p;
    }

    // One change a user may make in the prior dialog or the sample's deposition box.
    std::string Change(Prior& p, Box& deposition)
    {
        switch (Pick(8)) {
        case 0: return AddBox(p) ? "box added" : "nothing";
        case 1:
            if (p.constraints.empty()) return "nothing";
            p.constraints.erase(p.constraints.begin() + Pick(static_cast<int>(p.constraints.size())));
            return "box removed";
        case 2: {
            if (p.constraints.empty()) return "nothing";
            const int k = Pick(static_cast<int>(p.constraints.size()));
            const Box was = p.constraints[k];
            p.constraints.erase(p.constraints.begin() + k);
            if (!AddBox(p)) p.constraints.push_back(was);
            return "box moved";
        }
        case 3:
            p.general.eT *= Uniform(0.2, 0.8);
            p.general.T = std::max(p.general.T - 20, p.general.eT + 1);
            return "general box narrowed";
        case 4:
            p.present = Uniform(5, 40);
            p.presentFixed = Pick(2) == 0;
            p.presentRange = Uniform(0.5, 3);
            return "present day boxed or fixed";
        case 5: p.rate = Uniform(0.8, 3); return "rate lowered";
        case 6:
            deposition = {Uniform(8, 40), Uniform(1, 5), Uniform(5, 60), Uniform(2, 15)};
            return "deposition box moved";
        default: return "nothing";
        }
    }
};

// The history a new run starts from under prior p: the boxes' centres.
State NewRunStart(const Prior& p, const Box& deposition)
{
    std::vector<std::pair<double, double>> points = {{p.general.t, p.general.T}};
    for (const Box& b : p.constraints) points.push_back({b.t, b.T});
    std::sort(points.begin(), points.end(), [](auto& a, auto& b) { return a.first > b.first; });
    State st;
    for (auto& pt : points) st.t.push_back(pt.first), st.T.push_back(pt.second);
    st.t.push_back(0);
    st.T.push_back(p.present);
    st.depTime = deposition.t;
    st.depTemp = deposition.T;
    st.predepTime = deposition.t + deposition.et;
    st.predepTemp = p.general.T;
    return st;
}

}  // namespace

class ContinuationWalk : public ContinuedRun, public ::testing::WithParamInterface<std::pair<unsigned, unsigned>> {};

TEST_P(ContinuationWalk, EveryStateInsideThePriorAndSampleAsTheyStandAtRun)
{
    for (unsigned seed = GetParam().first; seed < GetParam().second; seed++) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Walk walk(seed);
        Prior before = walk.Start();
        Box depositionBefore{15, 5, 20, 20};
        if (!Breach(NewRunStart(before, depositionBefore), before, depositionBefore).empty()) continue;
        MakeDirectory();
        Run(PriorText(before), SampleText(depositionBefore), 0, 6, 16);
        for (size_t i = 0; i < seen.size(); i++)
            ASSERT_EQ(Breach(seen[i], before, depositionBefore), "") << "a new run, before iteration " << i + 1;
        const std::string restart = ReadText(dir + "MTReRun.txt");
        const State carried = CarriedState(restart);

        Prior after = before;
        Box deposition = depositionBefore;
        std::string changes;
        for (int k = 1 + walk.Pick(3); k > 0; k--) changes += walk.Change(after, deposition) + "; ";
        SCOPED_TRACE("changes: " + changes + "\n" + PriorText(after));
        // From the chain's last model or from its maximum-likelihood one.
        const int kind = 1 + static_cast<int>(seed % 2);
        Run(PriorText(after), SampleText(deposition), kind, 0, 16);

        if (RestartFileMessage[0]) {
            EXPECT_TRUE(seen.empty()) << "refused before its chain";
            EXPECT_NE(Breach(NewRunStart(after, deposition), after, deposition), "")
                << "refused where a new run's start is valid: " << RestartFileMessage;
            Finish();
            continue;
        }
        ASSERT_EQ(seen.size(), 16u);
        for (size_t i = 0; i < seen.size(); i++)
            ASSERT_EQ(Breach(seen[i], after, deposition), "") << "before iteration " << i + 1;
        EXPECT_EQ(firstLikelihood, freshScore);
        const std::string notes = ContinuedRunNotes();
        // The carried state the file's first block holds is the last model's.
        const std::vector<std::string> broken =
            kind == 1 ? BrokenParts(carried, after, deposition) : std::vector<std::string>{};
        for (const std::string& part : broken)
            EXPECT_NE(notes.find(part), std::string::npos) << "no line for " << part << "\n" << notes;
        Finish();
    }
}

INSTANTIATE_TEST_SUITE_P(Seeds, ContinuationWalk,
                         ::testing::Values(std::make_pair(1u, 21u), std::make_pair(21u, 41u), std::make_pair(41u, 61u),
                                           std::make_pair(61u, 81u)));

// A profile whose upper sample's deposition box is moved older than the
// lower sample's carried deposition time: the continuation starts the
// lower sample's time within its box and after the upper one's, as every
// redraw keeps them, and says so.
TEST_F(ContinuedRun, AProfileKeepsItsDepositionOrder)
{
    const std::string prior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n0 0 0 0 0\n0\n";
    auto sampleAt = [](const char* elevation, const Box& deposition) {
        std::string text = SampleText(deposition);
        text.replace(text.find("0.0 0.0 0.0\n"), 12, std::string("0.0 0.0 ") + elevation + "\n");
        return text;
    };
    MakeDirectory();
    RunSamples(prior, {sampleAt("1000", {15, 5, 20, 20}), sampleAt("0", {15, 5, 20, 20})}, 0, 6, 16);
    ASSERT_STREQ(PriorFileMessage, "");
    ASSERT_FALSE(seen.empty());
    ASSERT_EQ(seen.back().depTimes.size(), 2u);
    // Set 0 deposits first: its box moves wholly after set 1's carried time,
    // which stays inside set 1's box.
    const std::vector<double> carried = seen.back().depTimes;
    ASSERT_LE(carried[0], carried[1]);
    const std::vector<Box> boxes = {{carried[1] + 4, 2, 20, 20}, {carried[1] + 3, 4, 20, 20}};
    RunSamples(prior, {sampleAt("1000", boxes[0]), sampleAt("0", boxes[1])}, 1, 0, 16);
    ASSERT_STREQ(RestartFileMessage, "");
    ASSERT_EQ(seen.size(), 16u);
    for (size_t i = 0; i < seen.size(); i++) {
        const std::vector<double>& t = seen[i].depTimes;
        for (int s = 0; s < 2; s++)
            EXPECT_TRUE(Inside(t[s], boxes[s].t - boxes[s].et, boxes[s].t + boxes[s].et)) << i << " set " << s;
        EXPECT_LE(t[0], t[1] + 1e-4) << "before iteration " << i + 1 << ": the profile's order";
    }
    EXPECT_NE(std::string(ContinuedRunNotes()).find("deposition box: the carried deposition time"), std::string::npos)
        << ContinuedRunNotes();
    EXPECT_NE(std::string(ContinuedRunNotes()).find("Ma is younger than "), std::string::npos) << ContinuedRunNotes();
}

// A profile's offset range moved between a run and its continuation: every
// state's offsets lie in the range as it is now, from the first.
TEST_F(ContinuedRun, AProfileTakesItsOffsetsFromThePriorAsItIsNow)
{
    auto prior = [](const char* offsets) {
        return std::string("3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n") + offsets + "\n0\n";
    };
    auto sampleAt = [](const char* elevation) {
        std::string text = SampleText({15, 5, 20, 20});
        text.replace(text.find("0.0 0.0 0.0\n"), 12, std::string("0.0 0.0 ") + elevation + "\n");
        return text;
    };
    MakeDirectory();
    RunSamples(prior("0 5 5 5 5"), {sampleAt("1000"), sampleAt("0")}, 0, 6, 16);
    ASSERT_FALSE(seen.empty());
    RunSamples(prior("0 20 2 25 1"), {sampleAt("1000"), sampleAt("0")}, 1, 0, 16);
    ASSERT_STREQ(RestartFileMessage, "");
    ASSERT_EQ(seen.size(), 16u);
    for (size_t i = 0; i < seen.size(); i++) {
        const std::vector<double>& off = seen[i].offsets;
        for (size_t k = 0; k + 1 < off.size(); k++)
            EXPECT_TRUE(Inside(off[k], 18, 22)) << "before iteration " << i + 1 << ", point " << k << ": " << off[k];
        EXPECT_TRUE(Inside(off.back(), 24, 26)) << "before iteration " << i + 1 << ": " << off.back();
    }
    EXPECT_NE(std::string(ContinuedRunNotes()).find("Continued run: the prior, offsets: the carried offsets"),
              std::string::npos)
        << ContinuedRunNotes();
    EXPECT_EQ(firstLikelihood, freshScore);
}

// A prior that leaves no valid start, not even a new run's (its boxes'
// centres break the rate limit): the continuation is refused before its
// chain, naming the prior's line, and nothing is scored.
TEST_F(ContinuedRun, APriorThatLeavesNoValidStartRefusesTheContinuation)
{
    const Box deposition{15, 5, 20, 20};
    MakeDirectory();
    Run(PriorText(With({})), SampleText(deposition), 0, 6, 16);
    SetPriorShownName("Rift.run");
    Run(PriorText(With({}, 0.1)), SampleText(deposition), 1, 0, 16);
    EXPECT_TRUE(seen.empty()) << "refused before its chain";
    const std::string message = RestartFileMessage;
    EXPECT_EQ(message.rfind("The continued run cannot start inside the prior and samples as they are now: ", 0), 0u)
        << message;
    EXPECT_NE(message.find("above the largest rate 0.1 C/Ma (Rift.run, line 2)"), std::string::npos) << message;
    EXPECT_NE(Summary().find(message), std::string::npos);
}

// ---- The deposition boxes of a profile ----------------------------------------------------------------

namespace {

const Box kNoBox{-1, 0, 0, 0};

bool Boxed(const Box& b) { return b.t >= 0; }

// The sample at an elevation (m), with its deposition box on line 10 or,
// for kNoBox, without a box line.
std::string SampleAt(const std::string& elevation, const Box& deposition)
{
    std::string text = Boxed(deposition) ? SampleText(deposition) : ReadText(kSampleFile);
    if (!Boxed(deposition)) {
        text.erase(text.find(kDepositionLine), kDepositionLine.size());
        text.replace(text.find("\n1 3 2 350 "), 3, "\n0 ");  // no constraint line
    }
    return text.replace(text.find("0.0 0.0 0.0\n"), 12, "0.0 0.0 " + elevation + "\n");
}

std::vector<std::string> ProfileOf(const std::vector<Box>& boxes)
{
    std::vector<std::string> samples;
    for (size_t k = 0; k < boxes.size(); k++)
        samples.push_back(SampleAt(std::to_string(1000 - 500 * static_cast<int>(k)), boxes[k]));
    return samples;
}

const std::string kProfilePrior = "3\n120 20 100 50 100 0 0\n40 30 60 40\n10 5\n0 0 0 0 0\n0\n";

size_t Occurrences(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) n++;
    return n;
}

struct ProfileBoxes {
    const char* name;
    std::vector<Box> boxes;  // from the highest sample down
    int redrawnSet;          // the set whose drawn time a new run draws again (-1: none)
};

void PrintTo(const ProfileBoxes& c, std::ostream* os) { *os << c.name; }

class DepositionBoxesOfAProfile : public ContinuedRun, public ::testing::WithParamInterface<ProfileBoxes> {};

}  // namespace

// Every state of a new run and of its continuation holds each boxed
// sample's deposition time inside its own box and the boxed samples in
// order (the higher deposited later), wherever a sample without a box lies:
// that one is given no time, and the boxed times move.
TEST_P(DepositionBoxesOfAProfile, EachTimeStaysInItsOwnBoxInEveryState)
{
    const std::vector<Box>& boxes = GetParam().boxes;
    MakeDirectory();
    std::vector<std::vector<double>> timesOf(boxes.size());
    for (int rerun : {0, 1}) {
        SCOPED_TRACE(rerun ? "continued" : "new run");
        RunSamples(kProfilePrior, ProfileOf(boxes), rerun, rerun ? 0 : 6, 40);
        ASSERT_STREQ(PriorFileMessage, "");
        ASSERT_STREQ(RestartFileMessage, "");
        ASSERT_EQ(seen.size(), rerun ? 40u : 46u);
        // A new run's time that its box or the order does not allow is drawn again, and said.
        const bool redrawn = rerun == 0 && GetParam().redrawnSet >= 0;
        const std::string said = "New run: sample" + std::to_string(GetParam().redrawnSet) +
                                 ".txt, line 10: the deposition time ";
        EXPECT_EQ(std::string(ContinuedRunNotes()).find(redrawn ? said : "New run: ") != std::string::npos, redrawn)
            << ContinuedRunNotes();
        if (redrawn) EXPECT_NE(Summary().find(said), std::string::npos);
        for (size_t i = 0; i < seen.size(); i++) {
            const std::vector<double>& t = seen[i].depTimes;
            ASSERT_EQ(t.size(), boxes.size());
            double above = 0;
            for (size_t s = 0; s < boxes.size(); s++) {
                if (!Boxed(boxes[s])) {
                    ASSERT_EQ(t[s], 0.0) << "before iteration " << i + 1 << ": set " << s << " has no box";
                    continue;
                }
                ASSERT_TRUE(Inside(t[s], boxes[s].t - boxes[s].et, boxes[s].t + boxes[s].et))
                    << "before iteration " << i + 1 << ": set " << s << " at " << t[s] << " Ma";
                ASSERT_GE(t[s], above - 1e-4) << "before iteration " << i + 1 << ": set " << s << " out of order";
                above = t[s];
                timesOf[s].push_back(t[s]);
            }
        }
    }
    for (size_t s = 0; s < boxes.size(); s++) {
        std::sort(timesOf[s].begin(), timesOf[s].end());
        if (Boxed(boxes[s]))
            EXPECT_GT(std::unique(timesOf[s].begin(), timesOf[s].end()) - timesOf[s].begin(), 1)
                << "set " << s << "'s deposition time never moves";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Profiles, DepositionBoxesOfAProfile,
    ::testing::Values(ProfileBoxes{"BoxedAboveUnboxed", {{15, 5, 20, 20}, kNoBox}, -1},
                      ProfileBoxes{"UnboxedAboveBoxed", {kNoBox, {15, 5, 20, 20}}, -1},
                      ProfileBoxes{"UnboxedBetweenBoxed", {{15, 5, 20, 20}, kNoBox, {18, 5, 20, 20}}, -1},
                      ProfileBoxes{"NarrowBoxBelowAWideOne", {{20, 8, 20, 20}, {16, 1, 20, 20}}, 1}),
    [](const ::testing::TestParamInfo<ProfileBoxes>& info) { return std::string(info.param.name); });

// A higher sample's box wholly older than a lower one's: no order of the
// times fits both, so a new run and a continuation are both refused before
// their chains, naming each file and its box's line once.
TEST_F(ContinuedRun, BoxesThatCannotBeOrderedAsTheSamplesLieAreRefused)
{
    const Box upper{40, 5, 20, 20}, lower{15, 5, 20, 20};
    MakeDirectory();
    RunSamples(kProfilePrior, ProfileOf({lower, lower}), 0, 6, 16);
    ASSERT_STREQ(RestartFileMessage, "");
    for (int rerun : {0, 1}) {
        SCOPED_TRACE(rerun ? "continued" : "new run");
        RunSamples(kProfilePrior, ProfileOf({upper, lower}), rerun, rerun ? 0 : 6, 16);
        EXPECT_TRUE(seen.empty()) << "refused before its chain";
        const std::string message = RestartFileMessage;
        EXPECT_EQ(Occurrences(message, "sample0.txt, line 10"), 1u) << message;
        EXPECT_EQ(Occurrences(message, "sample1.txt, line 10"), 1u) << message;
        EXPECT_NE(message.find("35 to 45 Ma"), std::string::npos) << message;
        EXPECT_NE(Summary().find(message), std::string::npos);
    }
}

namespace {

std::string orderBreach;

// Before the first iteration: the lower set's time put younger than the
// upper one's, both inside their boxes, and the start check asked.
int SwapDepositionTimes(int i)
{
    Observe(i);
    if (i != 1) return 0;
    const float upper = time_fixed[0][0], lower = time_fixed[1][0];
    time_fixed[0][0] = 16.0f;
    time_fixed[1][0] = 14.0f;
    orderBreach = StartStateBreach();
    time_fixed[0][0] = upper;
    time_fixed[1][0] = lower;
    return 0;
}

}  // namespace

// The start check names each sample of a broken deposition order once, with
// the line of its box.
TEST_F(ContinuedRun, AnOrderBreachNamesEachSampleOnceWithItsLine)
{
    MakeDirectory();
    orderBreach.clear();
    RunSamples(kProfilePrior, ProfileOf({{15, 5, 20, 20}, {15, 5, 20, 20}}), 0, 0, 2);
    ASSERT_STREQ(RestartFileMessage, "");
    // RunSamples watches with Observe; this run watches with the swap too.
    fDialog = SwapDepositionTimes;
    std::string d = dir;
    ::testing::internal::CaptureStdout();
    trackmcmc(0, 0, 0, 2, 2, 2.0f, 5.0f, 5.0f, 10.0f, 3.0f, 0.1f, 0.1f, 0.1f, 1, 0);
    ::testing::internal::GetCapturedStdout();
    fDialog = nullptr;
    EXPECT_EQ(orderBreach,
              "sample1.txt, line 10: the deposition time 14 Ma is younger than 16 Ma, the time of sample0.txt, line "
              "10 above it");
}

// A continuation the start check refused leaves the restart file, so that
// it can be tried again once the prior allows its start.
TEST_F(ContinuedRun, ARefusedContinuationCanBeTriedAgain)
{
    const Box deposition{15, 5, 20, 20};
    MakeDirectory();
    Run(PriorText(With({})), SampleText(deposition), 0, 6, 16);
    Run(PriorText(With({}, 0.1)), SampleText(deposition), 1, 0, 16);
    ASSERT_STRNE(RestartFileMessage, "");
    EXPECT_TRUE(fs::exists(dir + "MTReRun.txt"));
    Run(PriorText(With({})), SampleText(deposition), 1, 0, 16);
    EXPECT_STREQ(RestartFileMessage, "");
    EXPECT_EQ(seen.size(), 16u);
}

// "No reheating" holds into the present day, with a deposition box or
// without: a new run whose prior starts it heating from 3.6 C at 65.5 Ma to
// 10 C today is refused naming the prior's line; a continuation starts
// without heating anywhere, or is refused so.
TEST_F(ContinuedRun, NoReheatingHoldsIntoThePresentDay)
{
    Prior heating;
    heating.general = {65.5, 10, 3.6, 3};
    heating.noReheating = true;
    for (const Box& deposition : {Box{15, 5, 20, 20}, kNoBox}) {
        SCOPED_TRACE(Boxed(deposition) ? "with a deposition box" : "without");
        MakeDirectory();
        Run(PriorText(heating), SampleAt("0", deposition), 0, 6, 16);
        EXPECT_TRUE(seen.empty());
        EXPECT_NE(std::string(RestartFileMessage).find("heats between 65.5 and 0 Ma"), std::string::npos)
            << RestartFileMessage;
        EXPECT_NE(std::string(RestartFileMessage).find("(the prior, line 2)"), std::string::npos);

        Prior allowed = heating;
        allowed.noReheating = false;
        Run(PriorText(allowed), SampleAt("0", deposition), 0, 6, 16);
        ASSERT_FALSE(seen.empty());
        Run(PriorText(heating), SampleAt("0", deposition), 1, 0, 16);
        if (seen.empty())
            EXPECT_NE(std::string(RestartFileMessage).find("(the prior, line 2)"), std::string::npos);
        for (size_t i = 0; i < seen.size(); i++)
            for (size_t k = 0; k + 1 < seen[i].T.size(); k++)
                ASSERT_GE(seen[i].T[k], seen[i].T[k + 1]) << "before iteration " << i + 1 << ", point " << k;
        Finish();
    }
}
