// Kept samples of the chain: which iterations are kept, the running moments,
// the text and binary forms of the sample-file records, the tail lists of the
// predicted length distributions and the best-model stores.
#include "track_mcmc_records.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "detrital.h"
#include "globals_guard.h"
#include "he_zoning.h"
#include "set_up_fix.h"
#include "temp_dir.h"
#include "track_mcmc_fix.h"
#include "track_mcmc_moves.h"
#include "track_mcmc_summary.h"

namespace {

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::vector<std::string> SplitTabs(const std::string& line)
{
    std::vector<std::string> fields;
    std::string field;
    std::stringstream ss(line);
    while (std::getline(ss, field, '\t'))
        if (!field.empty()) fields.push_back(field);
    return fields;
}

std::vector<double> Numbers(const std::string& text)
{
    std::vector<double> v;
    std::stringstream ss(text);
    double x;
    while (ss >> x) v.push_back(x);
    return v;
}

// Sequential reader of a binary sample file.
class BinaryCursor {
public:
    explicit BinaryCursor(std::string bytes) : bytes_(std::move(bytes)) {}
    template <typename T>
    T Next()
    {
        T v{};
        EXPECT_LE(pos_ + sizeof v, bytes_.size()) << "binary file ends early";
        if (pos_ + sizeof v <= bytes_.size()) std::memcpy(&v, bytes_.data() + pos_, sizeof v);
        pos_ += sizeof v;
        return v;
    }
    bool AtEnd() const { return pos_ >= bytes_.size(); }

private:
    std::string bytes_;
    size_t pos_ = 0;
};

TEST(KeptSampleTest, KeptIterationsFollowBurnInAndThinning)
{
    struct Case {
        int burn, ithin;
        std::vector<int> kept;  // of iterations 1..20
    };
    const Case cases[] = {
        {5, 10, {10, 20}},       // BURN not a multiple of ITHIN: one more than M / ITHIN = 1
        {0, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20}},
        {10, 5, {15, 20}},
        {20, 1, {}},
        {3, 0, {}},  // an undecoded thinning of 0 keeps nothing rather than dividing by 0
    };
    for (const Case& c : cases) {
        std::vector<int> kept;
        for (int i = 1; i <= 20; i++)
            if (IsKeptSample(i, c.burn, c.ithin)) kept.push_back(i);
        EXPECT_EQ(kept, c.kept) << "BURN " << c.burn << " ITHIN " << c.ithin;
    }
}

TEST(RunningMomentTest, MatchesDirectMeanAndPopulationDeviation)
{
    const std::vector<std::vector<double>> series = {
        {3.5},
        {1.0, 2.0, 3.0, 4.0},
        {100.25, -3.5, 7.75, 7.75, 42.0, 0.125},
        {1e6 + 0.1, 1e6 + 0.2, 1e6 + 0.3},
    };
    for (const auto& xs : series) {
        double mean = 0, sum = 0;
        float meanF = 0, sumF = 0;
        for (size_t n = 1; n <= xs.size(); n++) {
            UpdateRunningMoment(xs[n - 1], static_cast<int>(n), &mean, &sum);
            UpdateRunningMomentF(xs[n - 1], static_cast<int>(n), &meanF, &sumF);
        }
        double direct = 0;
        for (double x : xs) direct += x;
        direct /= xs.size();
        double squares = 0;
        for (double x : xs) squares += (x - direct) * (x - direct);
        const double sd = std::sqrt(squares / xs.size());
        EXPECT_NEAR(mean, direct, 1e-9 * std::fabs(direct) + 1e-12);
        EXPECT_NEAR(std::sqrt(sum / xs.size()), sd, 1e-6 * (sd + 1));
        EXPECT_NEAR(meanF, direct, 1e-5 * std::fabs(direct) + 1e-6);
        if (xs.size() == 1) {
            EXPECT_EQ(sum, 0.0) << "one kept sample has no spread";
        }
    }
}

// Equal values have no spread and their own mean, also where the value has
// no exact single-precision form: a run that kept one constraint time (or
// temperature) throughout reports a spread of exactly 0.
TEST(RunningMomentTest, EqualValuesHaveNoSpreadInSinglePrecision)
{
    const struct {
        double value;
        int count;
    } cases[] = {{30.1, 3}, {147.3, 50}, {0.35e-3, 7}, {-3.7, 4}, {1e6 + 0.1, 3}, {4599.9, 1000}};
    for (const auto& c : cases) {
        float mean = 0, sum = 0;
        for (int n = 1; n <= c.count; n++) UpdateRunningMomentF(c.value, n, &mean, &sum);
        EXPECT_EQ(sum, 0.0f) << c.value << " taken " << c.count << " times";
        EXPECT_EQ(mean, static_cast<float>(c.value)) << c.value << " taken " << c.count << " times";
    }
}

// A two-set run: set 0 with two He analyses (the first resampled) and
// vitrinite, set 1 detrital (its He analyses are not listed).
class KeptSampleRecords : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (auto* p : {&ndata_sets, &NOVITRINITE, &BinaryOutput, &HIERACHICAL, &eUvary, &Ebvary, &HaveLLo,
                        &HaveDetrital, &ConstrainStratAge, &FixPresTemp, &Niter, &N, &iru, &OUTPUT3, &SampleFT,
                        &SampleHe, &DoHyp, &nzr1, &nzr2, &lenlimit, &M, &ITHIN, &BURN})
            guard_.Keep(*p);
        guard_.Keep(lik), guard_.Keep(nlik), guard_.Keep(logpost);
        guard_.Keep(maxlik), guard_.Keep(maxlogpost), guard_.Keep(maxlikP), guard_.Keep(maxlogpostP);
        guard_.Keep(Detrital), guard_.Keep(MNHe), guard_.Keep(NOTRACKS), guard_.Keep(MySampleHe);
        guard_.Keep(MySampleHe43), guard_.Keep(MySampleFT), guard_.Keep(MySampleVR), guard_.Keep(MVRconstrain);
        guard_.Keep(MySampleHeZoning), guard_.Keep(lengthredperturb), guard_.Keep(NumberOSL), guard_.Keep(kinpar);
        guard_.Keep(kinetic_par), guard_.Keep(kinetic_par_error), guard_.Keep(MeanFTAPred_C);
        guard_.Keep(MeanMTLPred_C), guard_.Keep(MeanKinPred_C), guard_.Keep(MHe_obs_prior), guard_.Keep(MHe_obs);
        guard_.Keep(MeanHeAPred_C), guard_.Keep(MeanHeAObs_P), guard_.Keep(MeanHeAObs_C), guard_.Keep(MVR_obs_prior);
        guard_.Keep(MVRErr), guard_.Keep(MeanVR_C), guard_.Keep(MVR), guard_.Keep(MVRalpha), guard_.Keep(MHealpha);
        guard_.Keep(MFTalpha), guard_.Keep(MeanFTAPred), guard_.Keep(MeanMTLPred), guard_.Keep(MeanKinPred);
        guard_.Keep(MeanFTOldestTrackMean), guard_.Keep(MeanHeAPred), guard_.Keep(MeanHeAObs);
        guard_.Keep(MeanVRPred), guard_.Keep(MeanFTalpha), guard_.Keep(MeanHealpha), guard_.Keep(MeanVRObs);
        guard_.Keep(MeanVRalpha), guard_.Keep(jcount), guard_.Keep(output_ntime_store), guard_.Keep(Mfdist1_C);
        guard_.Keep(length_tails);
        guard_.Keep(stream), guard_.Keep(stream3), guard_.Keep(stream5), guard_.Keep(stream6), guard_.Keep(stream7);
        guard_.Keep(ntimenmaxL), guard_.Keep(ntimenmaxP), guard_.Keep(timemaxL), guard_.Keep(timemaxP);
        guard_.Keep(time_fixed), guard_.Keep(temp_fixed), guard_.Keep(pre_depn), guard_.Keep(time_fixed_store);
        guard_.Keep(temp_fixed_store), guard_.Keep(pre_depn_store), guard_.Keep(Hestream1), guard_.Keep(MNHensteps);
        guard_.Keep(RHe43total), guard_.Keep(oslfp), guard_.Keep(OSLageStore), guard_.Keep(oslstore),
            guard_.Keep(OSLPredictedStore);
        guard_.Keep(OSLMisfit), guard_.Keep(MeanFTOldestTrack);
        stream = stream3 = stream5 = stream6 = stream7 = nullptr;
        hadHistory_ = timee != nullptr;
        AllocatePriorArrays(PRIOR_BASE_POINTS);

        ndata_sets = 2;
        NOVITRINITE = 0;
        BinaryOutput = HIERACHICAL = eUvary = Ebvary = HaveLLo = HaveDetrital = ConstrainStratAge = 0;
        FixPresTemp = 1;
        SampleFT = SampleHe = DoHyp = 0;
        nzr1 = nzr2 = 0;
        Niter = 0;
        // A run's start: no counts, data sets or moments of an earlier
        // set-up or chain.
        ResetRunState(0.0f, 0.0f);
        ForgetAllDataSets();
        for (int s = 0; s < MAXSETS; s++) ClearRunningMoments(s);
        std::memset(MySampleFT, 0, sizeof MySampleFT);
        std::memset(output_ntime_store, 0, sizeof output_ntime_store);
        for (LengthTailSketch*& tails : length_tails) tails = nullptr;
        Detrital[1] = 1;
        MNHe[0] = 2;
        MNHe[1] = 1;
        MySampleHe[0][0] = 1;
        MySampleVR[0] = 1;
        MVRconstrain[0] = 1;

        N = 1;
        timee[0] = 80.5;
        timee[1] = 0.0;
        iru = 2;
        lik = -123.5;
        nlik = -130.25;
        const double kp[2] = {1.75, 2.5}, kpe[2] = {0.125, 0.25}, age[2] = {55.5, 66.25};
        const double mtl[2] = {13.5, 12.75}, kin[2] = {1.875, 2.625};
        for (int s = 0; s < 2; s++) {
            kinetic_par[s] = kp[s];
            kinetic_par_error[s] = kpe[s];
            MeanFTAPred_C[s] = age[s];
            MeanMTLPred_C[s] = mtl[s];
            MeanKinPred_C[s] = kin[s];
            MVR_obs_prior[s] = 0.5f + s;
            MVRErr[s] = 0.0625f;
            MeanVR_C[s] = 0.75 + s;
            MVR[s] = 0.625f + s;
            MVRalpha[s] = 1.0f;
        }
        for (int a = 0; a < 2; a++) {
            MHe_obs_prior[a][0] = 20.5f + a;
            MHe_obs[a][4][0] = 1.25f + a;
            MHe_obs[a][3][0] = 21.75f + a;
            MeanHeAPred_C[a][0] = 30.125 + a;
            MeanHeAObs_P[a][0] = 22.375 + a;
            MeanHeAObs_C[a][0] = 22.5 + a;
            MHealpha[a][0] = 1.5f;
        }
    }
    void TearDown() override
    {
        for (FILE* fp : {stream, stream3, stream5, stream6, stream7, Hestream1, oslfp})
            if (fp) fclose(fp);
        stream = stream3 = stream5 = stream6 = stream7 = Hestream1 = oslfp = nullptr;
        if (!hadHistory_ && !MemorySet) ReleasePriorArrays();  // else the run state's
    }

    // Writes one kept sample of iteration 20 with a fresh count and returns the predictions file.
    std::string PredictionsOfOneSample(int binary)
    {
        const std::string path = dir_.path(binary ? "pred.bin" : "pred.txt");
        BinaryOutput = binary;
        Niter = 0;
        stream3 = fopen(path.c_str(), binary ? "wb+" : "w+");
        EXPECT_NE(stream3, nullptr);
        RecordKeptSample(20);
        fclose(stream3);
        stream3 = nullptr;
        return ReadAll(path);
    }

    RunDirectory dir_{"corvane_records"};
    GlobalsGuard guard_;
    bool hadHistory_ = false;
};

TEST_F(KeptSampleRecords, TextAndBinaryPredictionRecordsHoldTheSameValues)
{
    const std::string text = PredictionsOfOneSample(0);
    const std::string binary = PredictionsOfOneSample(1);

    std::stringstream lines(text);
    std::string names, record;
    std::getline(lines, names);
    std::getline(lines, record);
    const std::vector<std::string> columns = SplitTabs(names);
    const std::vector<double> textValues = Numbers(record);

    // 5 leading fields, set 0: 7 + 4 per listed He analysis (2) + 4 vitrinite,
    // detrital set 1: 7 + 4 vitrinite, its He analysis not listed.
    const int expectedCount = 5 + (7 + 8 + 4) + (7 + 4);
    EXPECT_EQ(PredictionColumnCount(), expectedCount);
    ASSERT_EQ(static_cast<int>(columns.size()), expectedCount);
    ASSERT_EQ(static_cast<int>(textValues.size()), expectedCount);
    EXPECT_EQ(columns[5], "Ndata");
    EXPECT_EQ(columns[12], "HeObs01");
    EXPECT_EQ(columns[16], "HeObs02");

    BinaryCursor in(binary);
    EXPECT_EQ(in.Next<int32_t>(), expectedCount);
    std::vector<double> binaryValues;
    binaryValues.push_back(in.Next<int32_t>());
    binaryValues.push_back(in.Next<int32_t>());
    binaryValues.push_back(in.Next<double>());
    binaryValues.push_back(in.Next<double>());
    binaryValues.push_back(in.Next<int32_t>());
    for (int k = 5; k < expectedCount; k++) binaryValues.push_back(in.Next<double>());
    EXPECT_EQ(in.Next<double>(), RECORD_END_MARKER);
    EXPECT_TRUE(in.AtEnd());

    ASSERT_EQ(binaryValues.size(), textValues.size());
    for (size_t k = 0; k < textValues.size(); k++)
        EXPECT_NEAR(textValues[k], binaryValues[k], 1e-6) << "column " << k << " (" << columns[k] << ")";

    // The values are where the columns say: the resampled analysis shows the
    // age the chain holds (its copy, not a proposal's), the fixed one its
    // current age.
    EXPECT_EQ(textValues[0], 20);
    EXPECT_EQ(textValues[1], 1);
    EXPECT_EQ(textValues[4], 2);
    EXPECT_NEAR(textValues[15], 22.5, 1e-6);
    EXPECT_NEAR(textValues[19], 22.75, 1e-6);
}

TEST_F(KeptSampleRecords, OneSetTwoAnalysesWithoutVitriniteAnnouncesTwentyValues)
{
    ndata_sets = 1;
    NOVITRINITE = 1;
    const std::string binary = PredictionsOfOneSample(1);
    BinaryCursor in(binary);
    EXPECT_EQ(in.Next<int32_t>(), 20);
    // 20 values after the count: 3 int32 + 2 float64 leading, 15 float64, then the marker.
    for (int k = 0; k < 2; k++) in.Next<int32_t>();
    for (int k = 0; k < 2; k++) in.Next<double>();
    in.Next<int32_t>();
    for (int k = 0; k < 15; k++) in.Next<double>();
    EXPECT_EQ(in.Next<double>(), RECORD_END_MARKER);
    EXPECT_TRUE(in.AtEnd());
}

TEST_F(KeptSampleRecords, MomentsOfKeptSamplesAreTheirMeanAndSpread)
{
    const double ages[] = {50.0, 54.5, 61.25, 49.75};
    const double scales[] = {1.0, 3.5, 2.0, 8.25};
    for (int k = 0; k < 4; k++) {
        MeanFTAPred_C[0] = ages[k];
        MHealpha[0][0] = static_cast<float>(scales[k]);
        RecordKeptSample(10 * (k + 1));
    }
    EXPECT_EQ(Niter, 4);
    const double mean = (50.0 + 54.5 + 61.25 + 49.75) / 4;
    double squares = 0;
    for (double a : ages) squares += (a - mean) * (a - mean);
    EXPECT_NEAR(MeanFTAPred[0][0], mean, 1e-9);
    EXPECT_NEAR(MeanFTAPred[1][0], squares, 1e-9);
    const double scaleMean = (1.0 + 3.5 + 2.0 + 8.25) / 4;
    EXPECT_NEAR(MeanHealpha[0][0][0], scaleMean, 1e-6);
    // The fixed analysis 1 gathers no scale; the detrital set no He predictions.
    EXPECT_EQ(MeanHealpha[1][1][0], 0.0);
    EXPECT_EQ(MeanHeAPred[0][0][1], 0.0);
    // Every kept sample counts its number of points.
    EXPECT_EQ(jcount[1], 4);
}

// The mean of the age in use is the age a run's expected and mode models
// are given as observed: it is never a copy the chain did not keep.
TEST_F(KeptSampleRecords, MeanAgeInUseIsTheAnalysisAgeWhereTheChainDoesNotResampleIt)
{
    struct Case {
        const char* name;
        int hierarchical, eu, sampleHe, sampleHe43;
        double expected;  // MHe_obs_prior 20.5, current age 21.75, chain copy 22.5
    } cases[] = {
        {"resampled age: the chain's copy", 0, 0, 1, 0, 22.5},
        {"hierarchical, its age marked: the chain's copy", 1, 0, 1, 0, 22.5},
        {"its error marked: the observed age", 1, 0, 2, 0, 20.5},
        {"hierarchical with eU varied", 1, 1, 1, 0, 21.75},
        {"eU varied", 0, 1, 1, 0, 21.75},
        {"only the 4He/3He scale sampled", 0, 0, 0, 1, 21.75},
    };
    for (const Case& c : cases) {
        HIERACHICAL = c.hierarchical;
        MHeVaryeU[0][0] = c.eu ? 10.0f : 0.0f;  // the analysis asks for its eU to vary
        MySampleHe[0][0] = c.sampleHe;
        MySampleHe43[0] = c.sampleHe43;
        MeanHeAObs_C[0][0] = c.sampleHe == 1 && !c.eu ? 22.5 : 0.0;  // kept only where the chain follows the age
        MeanHeAObs[0][0][0] = MeanHeAObs[0][1][0] = 0.0;
        Niter = 0;
        for (int k = 1; k <= 3; k++) RecordKeptSample(10 * k);
        EXPECT_NEAR(MeanHeAObs[0][0][0], c.expected, 1e-5) << c.name;
    }
    MHeVaryeU[0][0] = 0.0f;
}

// Tail counts of set 0 owned by the test.
struct TailLists {
    std::vector<LengthTailSketch> bins{LENGTH_ENVELOPE_BINS};
    TailLists() { length_tails[0] = bins.data(); }
    ~TailLists() { length_tails[0] = nullptr; }
};

// Within the sketch's stated precision of the exact value.
void ExpectTailQuantile(float got, float exact, const char* what)
{
    EXPECT_NEAR(got, exact, LengthTailSketch::kRelativeError * exact) << what;
}

TEST_F(KeptSampleRecords, TailListsKeepTheExtremeLengthDensities)
{
    M = 100;
    ITHIN = 1;
    lenlimit = 2;  // floor(0.025 * 100 / 1)
    TailLists tails;
    NOTRACKS[1] = 1;

    const double bin7[] = {0.30, 0.10, 0.50, 0.05, 0.40, 0.20};
    for (int k = 0; k < 6; k++) {
        Mfdist1_C[0][7] = bin7[k];
        RecordKeptSample(k + 1);
    }
    EXPECT_EQ(tails.bins[7].count(), 6);
    ExpectTailQuantile(tails.bins[7].rankFromBottom(1), 0.05f, "the lowest");
    ExpectTailQuantile(tails.bins[7].rankFromBottom(lenlimit), 0.10f, "the 2.5 % quantile");
    ExpectTailQuantile(tails.bins[7].rankFromTop(lenlimit), 0.40f, "the 97.5 % quantile");
    ExpectTailQuantile(tails.bins[7].rankFromTop(1), 0.50f, "the highest");
    EXPECT_EQ(tails.bins[8].count(), 6) << "every bin counts every kept sample";
}

// A long chain whose predictions drift and repeat (new extremes keep
// arriving, ties among them): the tails' quantiles stay within the stated
// precision of the exact ones of the stream.
TEST_F(KeptSampleRecords, TailListsOfALongDriftingChainHoldTheTails)
{
    M = 1000;
    ITHIN = 1;
    lenlimit = 25;
    TailLists tails;
    NOTRACKS[1] = 1;

    std::vector<float> seen;
    for (int k = 0; k < M; k++) {
        const double drift = (k % 400) * 1e-3, wobble = 0.05 * std::sin(k * 0.7);
        Mfdist1_C[0][3] = std::round((0.2 + drift + wobble) * 500.0) / 500.0;
        seen.push_back(static_cast<float>(Mfdist1_C[0][3]));
        RecordKeptSample(k + 1);
    }
    std::vector<float> ascending = seen;
    std::sort(ascending.begin(), ascending.end());
    ExpectTailQuantile(tails.bins[3].rankFromBottom(lenlimit), ascending[lenlimit - 1], "the 2.5 % quantile");
    ExpectTailQuantile(tails.bins[3].rankFromTop(lenlimit), ascending[ascending.size() - lenlimit],
                       "the 97.5 % quantile");
    EXPECT_EQ(tails.bins[3].count(), M);
}

TEST_F(KeptSampleRecords, BestModelStoresTakeOnlyStrictlyBetterModels)
{
    struct Sample {
        double lik, logpost;
    };
    // Sample k carries the time k + 1 at its point 0 so the stores can be told apart.
    const Sample samples[] = {
        {-10.0, -1.0},                                   // 1: first kept sample replaces both starts
        {-5.0, -8.0},                                    // 2: better likelihood, worse posterior
        {-5.0, 0.0},                                     // 3: equal likelihood stays out; best posterior
        {std::numeric_limits<double>::quiet_NaN(), 0.0}, // 4: NaN never enters
        {-7.0, 2.0},                                     // 5: posterior -5 equals sample 3's: stays out
    };
    maxlik = maxlogpostP = -1.0e20;
    for (int k = 0; k < 5; k++) {
        timee[0] = k + 1;
        lik = samples[k].lik;
        logpost = samples[k].logpost;
        UpdateBestModelStores();
    }
    EXPECT_EQ(timemaxL[0], 2.0f);
    EXPECT_EQ(maxlik, -5.0);
    EXPECT_EQ(maxlogpost, -13.0);
    EXPECT_EQ(timemaxP[0], 3.0f);
    EXPECT_EQ(maxlikP, -5.0);
    EXPECT_EQ(maxlogpostP, -5.0);
    EXPECT_EQ(ntimenmaxL, N);
}

TEST_F(KeptSampleRecords, PredepRecordPutsTheChainValueFirst)
{
    ConstrainStratAge = 1;
    ndata_sets = 1;
    time_fixed[0][0] = 100.5f, temp_fixed[0][0] = 20.25f, pre_depn[0][0] = 150.0f, pre_depn[0][1] = 60.5f;
    time_fixed_store[0][0] = 90.5f, temp_fixed_store[0][0] = 20.25f, pre_depn_store[0][0] = 140.0f,
    pre_depn_store[0][1] = 60.5f;
    const std::string path = dir_.path("predep.txt");
    stream5 = fopen(path.c_str(), "w+");
    WritePredepRecord(30, 1);
    WritePredepRecord(40, 0);
    fclose(stream5);
    stream5 = nullptr;
    std::stringstream lines(ReadAll(path));
    std::string accepted, rejected;
    std::getline(lines, accepted);
    std::getline(lines, rejected);
    EXPECT_EQ(Numbers(accepted), (std::vector<double>{30, 0, 100.5, 90.5, 20.25, 20.25, 150, 140, 60.5, 60.5}));
    EXPECT_EQ(Numbers(rejected), (std::vector<double>{40, 0, 90.5, 100.5, 20.25, 20.25, 140, 150, 60.5, 60.5}));

    BinaryOutput = 1;
    const std::string binPath = dir_.path("predep.bin");
    stream5 = fopen(binPath.c_str(), "wb+");
    WritePredepRecord(30, 1);
    fclose(stream5);
    stream5 = nullptr;
    BinaryCursor in(ReadAll(binPath));
    std::vector<double> values{static_cast<double>(in.Next<int32_t>())};
    for (int k = 0; k < 9; k++) values.push_back(in.Next<float>());
    EXPECT_TRUE(in.AtEnd());
    EXPECT_EQ(values, Numbers(accepted));
}

TEST_F(KeptSampleRecords, StepHeatingAndLuminescenceRecordLayouts)
{
    MNHensteps[0] = 12;
    for (int k = 0; k <= 12; k++) RHe43total[0][k] = 0.5 * k;
    BinaryOutput = 1;
    const std::string hePath = dir_.path("43HeDiff.txt");
    Hestream1 = fopen(hePath.c_str(), "ab+");
    WriteHe43Record(25, 0);
    fclose(Hestream1);
    Hestream1 = nullptr;
    BinaryCursor he(ReadAll(hePath));
    EXPECT_EQ(he.Next<int32_t>(), 25);
    EXPECT_EQ(he.Next<int32_t>(), 0);
    EXPECT_EQ(he.Next<int32_t>(), 12);
    for (int k = 0; k <= 12; k++) EXPECT_EQ(he.Next<double>(), 0.5 * k);
    EXPECT_TRUE(he.AtEnd());

    NumberOSL[0] = 3;
    OSLageStore[0] = 12.5f;  // the last analysis's: each analysis's own stands in the line
    for (int a = 0; a < 3; a++) OSLPredictedStore[0][a] = 10.5 + a;
    for (int p = 0; p <= NOSLPAR; p++) oslstore[0][p] = p + 0.5;
    OSLMisfit[0] = 4.25;
    const std::string oslPath = dir_.path("OSLSummary.txt");
    oslfp = fopen(oslPath.c_str(), "a+");
    WriteOSLRecord(25, 0, 1);
    WriteOSLRecord(26, 0, 0);
    WriteOSLRecord(26, 1, 0);  // set without luminescence: nothing
    fclose(oslfp);
    oslfp = nullptr;
    std::stringstream lines(ReadAll(oslPath));
    std::string acc, rej, extra;
    std::getline(lines, acc);
    std::getline(lines, rej);
    EXPECT_FALSE(std::getline(lines, extra));
    EXPECT_EQ(acc.substr(acc.size() - 3), "Acc");
    EXPECT_EQ(rej.substr(rej.size() - 3), "Rej");
    const std::vector<double> v = Numbers(acc);  // stops at "Acc"
    ASSERT_EQ(v.size(), 3u + 3 + 8 + 1);
    EXPECT_EQ(v[2], 3);
    for (int k = 3; k < 6; k++) EXPECT_EQ(v[k], 10.5 + (k - 3));
    EXPECT_EQ(v[6], 0.5);
    EXPECT_EQ(v[14], 4.25);
}

TEST_F(KeptSampleRecords, HierarchicalRecordTextAndBinaryAgree)
{
    HIERACHICAL = 1;
    MFTalpha[0] = 1.5f, MFTalpha[1] = 2.5f;
    MHe43alpha[0] = 3.25f;
    MVRalpha[0] = 1.125f, MVRalpha[1] = 1.0f;
    std::string forms[2];
    for (int binary = 0; binary < 2; binary++) {
        BinaryOutput = binary;
        const std::string path = dir_.path(binary ? "hier.bin" : "hier.txt");
        stream6 = fopen(path.c_str(), binary ? "wb+" : "w+");
        RecordKeptSample(50);
        fclose(stream6);
        stream6 = nullptr;
        forms[binary] = ReadAll(path);
    }
    const std::vector<double> text = Numbers(forms[0]);
    BinaryCursor in(forms[1]);
    std::vector<double> binary{static_cast<double>(in.Next<int32_t>()), in.Next<double>()};
    // Set 0: index, FT scale, kinetic value, count, then two analyses with
    // the 4He/3He scale after analysis 0, then the vitrinite scale.
    binary.push_back(in.Next<int32_t>()), binary.push_back(in.Next<float>()), binary.push_back(in.Next<double>());
    binary.push_back(in.Next<int32_t>());
    for (int a = 0; a < 2; a++) {
        binary.push_back(in.Next<int32_t>()), binary.push_back(in.Next<float>());
        if (a == 0) binary.push_back(in.Next<int32_t>()), binary.push_back(in.Next<float>());
    }
    binary.push_back(in.Next<float>());
    // Detrital set 1 lists no analyses.
    binary.push_back(in.Next<int32_t>()), binary.push_back(in.Next<float>()), binary.push_back(in.Next<double>());
    binary.push_back(in.Next<int32_t>()), binary.push_back(in.Next<float>());
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(text.size(), binary.size());
    for (size_t k = 0; k < text.size(); k++) EXPECT_NEAR(text[k], binary[k], 1e-6) << "value " << k;
    EXPECT_EQ(text[8], -1);
    EXPECT_NEAR(text[9], 3.25, 1e-6);
}

TEST_F(KeptSampleRecords, PredictionsHeadTextAndBinaryHoldTheSameValues)
{
    M = 1000;
    ITHIN = 10;
    std::string forms[2];
    for (int binary = 0; binary < 2; binary++) {
        BinaryOutput = binary;
        const std::string path = dir_.path(binary ? "head.bin" : "head.txt");
        stream3 = fopen(path.c_str(), binary ? "wb+" : "w+");
        WriteSampleFileHeads();
        WriteKeptSampleCounts();
        fclose(stream3);
        stream3 = nullptr;
        forms[binary] = ReadAll(path);
    }
    const std::vector<double> text = Numbers(forms[0]);
    BinaryCursor in(forms[1]);
    std::vector<double> binary{static_cast<double>(in.Next<int32_t>()), static_cast<double>(in.Next<int32_t>())};
    for (int s = 0; s < 2; s++) {
        binary.push_back(in.Next<int32_t>());
        for (int k = 0; k < 4; k++) binary.push_back(in.Next<double>());
        binary.push_back(in.Next<int32_t>());
        for (int a = 0; a < (s == 0 ? 2 : 0); a++) binary.push_back(in.Next<float>()), binary.push_back(in.Next<float>());
        binary.push_back(in.Next<int32_t>()), binary.push_back(in.Next<int32_t>());
        binary.push_back(in.Next<float>()), binary.push_back(in.Next<float>());
    }
    binary.push_back(in.Next<int32_t>());
    EXPECT_TRUE(in.AtEnd());
    ASSERT_EQ(text.size(), binary.size());
    for (size_t k = 0; k < text.size(); k++) EXPECT_NEAR(text[k], binary[k], 1e-6) << "value " << k;
    EXPECT_EQ(text.front(), 2);
    EXPECT_EQ(text.back(), 100) << "the announced count is M / ITHIN";
}

TEST_F(KeptSampleRecords, ChainLineCarriesThePathAndTheSampledValues)
{
    guard_.Keep(SINGLE), guard_.Keep(DeltaT), guard_.Keep(Present_temp);
    SINGLE = 0;
    DeltaT = 0.0f;
    FixPresTemp = 0;
    Present_temp[1] = 12.5f;
    SampleFT = SampleHe = 1;
    kinpar[0] = 0;
    kinpar[1] = -1;
    temp[0] = 100.25;
    temp[1] = 10.0;
    offset[0] = 3.0f;
    const std::string path = dir_.path("CorvaneSummary.txt");
    stream = fopen(path.c_str(), "w+");
    RecordKeptSample(20);
    fclose(stream);
    stream = nullptr;

    // N, then the reference set's points (offsets zeroed without a profile
    // offset, the present-day one marking the last set's present-day
    // temperature + 1000), then the kinetic and He lines after every set.
    const std::string perSet = "Ki 0 1.750000\nHe 0 21.750000\nHe 1 22.750000\n";
    EXPECT_EQ(ReadAll(path), "1 80.500000 100.250000 0.000000 0.000000 10.000000 1012.500000 \n" + perSet + perSet);
    EXPECT_EQ(offset[1], 1012.5f) << "the mark stays in the chain's offsets";
}

// A profile with per-sample present-day temperatures: the chain line marks the
// present-day offset (last set's present-day temperature + 1000) in the
// chain's offsets, and the forward model's stored path of the lower reference
// set carries that mark at its present-day point. The expected history's
// offset average takes the offset the present-day temperatures give instead.
TEST_F(KeptSampleRecords, PresentDayMarkStaysOutOfTheOffsetAverage)
{
    for (auto* p : {&stimemax, &PreDepUpperlimit, &stempmax, &stempmaxplot, &offmax1, &DeltaT})
        guard_.Keep(*p);
    guard_.Keep(SINGLE), guard_.Keep(TOFFSET), guard_.Keep(ntime), guard_.Keep(Present_temp);
    guard_.Keep(output_tto_store);
    // A 1-Ma grid of 200 columns for two sets.
    stimemax = 199.0f, PreDepUpperlimit = 0.0f, stempmax = 140.0f, stempmaxplot = 0.0f, offmax1 = 30.0f;
    TOFFSET = 10, ntime = 3;
    AllocateRunGrids();
    ASSERT_NE(avoffset, nullptr);
    SINGLE = 0;
    DeltaT = 10.0f;
    FixPresTemp = 0;
    Present_temp[0] = 10.0f;
    Present_temp[1] = 25.0f;
    const float marked = Present_temp[1] + 1000.0f;
    for (int s = 0; s < 2; s++) {
        output_ntime_store[s] = 1;
        output_tto_store[0][s][0] = 2.0f, output_tto_store[0][s][1] = 0.0f;
        output_tto_store[1][s][0] = 40.0f, output_tto_store[1][s][1] = Present_temp[s];
        output_tto_store[2][s][0] = 14.0f, output_tto_store[2][s][1] = marked;
    }
    RecordKeptSample(20);
    RecordKeptSample(30);

    // By hand: the present-day offset is |10 - 25| = 15; 2 Ma holds the
    // point's 14, 1 Ma halfway between 14 and 15.
    EXPECT_FLOAT_EQ(avoffset[0], 15.0f);
    EXPECT_FLOAT_EQ(avoffset[1], 14.5f);
    EXPECT_FLOAT_EQ(avoffset[2], 14.0f);
    EXPECT_FLOAT_EQ(sdoffset[0], 0.0f);
    EXPECT_EQ(offset[N], marked) << "the chain still carries the mark for its readers";
    ReleaseRunGrids();
}

TEST_F(KeptSampleRecords, DetritalWeightsAreAveragedAndLoggedOncePerKeptSample)
{
    guard_.Keep(NHypsometry), guard_.Keep(DetritalWProb), guard_.Keep(streamHyp), guard_.Keep(NlinesHyp);
    guard_.Keep(DetritalWElevMean), guard_.Keep(DetritalWElevSD), guard_.Keep(DetritalWProbMax);
    guard_.Keep(Detrital_pdf_mean), guard_.Keep(Detrital_pdf_sd), guard_.Keep(DetritalAFT_pdf);
    guard_.Keep(DetritalWElevML), guard_.Keep(DetritalML_Like), guard_.Keep(Detrital_pdf_ML);
    HaveDetrital = 2;  // set 1 is the detrital one
    DoHyp = 1;
    NHypsometry = 3;
    NlinesHyp = 0;
    DetritalWProbMax = -1.0e10;
    for (int h = 0; h < MCMC_MAXHYPSO; h++) DetritalWElevMean[h] = DetritalWElevSD[h] = 0.0;
    for (int b = 0; b < DETRITAL_NPDF; b++) Detrital_pdf_mean[b] = Detrital_pdf_sd[b] = 0.0f;
    const std::string path = dir_.path("DetritalHypsoSamples.txt");
    streamHyp = fopen(path.c_str(), "w");
    const double weights[2][3] = {{0.5, 0.25, 0.25}, {0.125, 0.75, 0.125}};
    maxlik = maxlogpostP = -1.0e20;
    for (int k = 0; k < 2; k++) {
        for (int h = 0; h < 3; h++) DetritalWProb[h] = weights[k][h];
        DetritalAFT_pdf[100] = static_cast<float>(k + 1);
        lik = k == 0 ? -50.0 : -60.0;
        RecordKeptSample(10 * (k + 1));
    }
    fclose(streamHyp);
    streamHyp = nullptr;

    EXPECT_EQ(ReadAll(path), "0.500000 0.250000 0.250000 \n0.125000 0.750000 0.125000 \n");
    EXPECT_EQ(NlinesHyp, 2);
    EXPECT_DOUBLE_EQ(DetritalWElevMean[1], 0.5);
    EXPECT_DOUBLE_EQ(std::sqrt(DetritalWElevSD[1] / 2), 0.25);
    EXPECT_DOUBLE_EQ(DetritalWProbMax, 0.75);
    EXPECT_FLOAT_EQ(Detrital_pdf_mean[100], 1.5f);
    // The ML store keeps the first sample's detrital state.
    EXPECT_DOUBLE_EQ(DetritalWElevML[0], 0.5);
    EXPECT_DOUBLE_EQ(DetritalML_Like, -50.0);
    EXPECT_FLOAT_EQ(Detrital_pdf_ML[100], 1.0f);
}

}  // namespace
