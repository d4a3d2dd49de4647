// The history density grid: sizes from the prior, accumulation of kept
// histories, the end-of-run cut, credible interval and mode, the file block
// and the expected and mode paths.
#include "track_mcmc_summary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

struct PriorBox {
    float stimemax, predep, stempmax, stempmaxplot, offmax1;
    int toffset, ntime, sets;
};

class DensityGrid : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = {stimemax, PreDepUpperlimit, stempmax, stempmaxplot, offmax1,
                  TOFFSET,  ntime,            ndata_sets};
        savedNavProp_ = nav_prop;
        savedBinary_ = BinaryOutput;
        savedDeltaT_ = DeltaT;
        savedNzr2_ = nzr2;
        savedConstrain_ = ConstrainStratAge;
        savedDepth0_ = Depth[0];
        nav_prop = 0.5f;
        BinaryOutput = 0;
        DeltaT = 10.0f;
        nzr2 = 0;
        ConstrainStratAge = 0;
    }
    void TearDown() override
    {
        ReleaseRunGrids();
        stimemax = saved_.stimemax;
        PreDepUpperlimit = saved_.predep;
        stempmax = saved_.stempmax;
        stempmaxplot = saved_.stempmaxplot;
        offmax1 = saved_.offmax1;
        TOFFSET = saved_.toffset;
        ntime = saved_.ntime;
        ndata_sets = saved_.sets;
        nav_prop = savedNavProp_;
        BinaryOutput = savedBinary_;
        DeltaT = savedDeltaT_;
        nzr2 = savedNzr2_;
        ConstrainStratAge = savedConstrain_;
        Depth[0] = savedDepth0_;
    }
    void Allocate(const PriorBox& box)
    {
        stimemax = box.stimemax;
        PreDepUpperlimit = box.predep;
        stempmax = box.stempmax;
        stempmaxplot = box.stempmaxplot;
        offmax1 = box.offmax1;
        TOFFSET = box.toffset;
        ntime = box.ntime;
        ndata_sets = box.sets;
        AllocateRunGrids();
        ASSERT_NE(temphist, nullptr);
    }
    // A 1-Ma grid of 200 columns, rows -10..150 deg C, two data sets.
    void AllocateDefault() { Allocate({199.0f, 0.0f, 140.0f, 0.0f, 9.0f, 10, 3, 2}); }

    // Adds a history to set kk (kmax given), points in decreasing time.
    static void Add(int kk, int kmax, std::vector<float> t, std::vector<float> T,
                    std::vector<float> off = {})
    {
        if (off.empty()) off.assign(t.size(), 0.0f);
        get_averageTTP(kk, kmax, avoffset, sdoffset, naverage, static_cast<int>(t.size()) - 1,
                       t.data(), T.data(), off.data());
    }
    static int Row(int celsius) { return celsius + TOFFSET; }
    static int TotalRow() { return TOFFSET + ntempoff + 1; }

private:
    PriorBox saved_{};
    float savedNavProp_ = 0.5f;
    int savedBinary_ = 0;
    float savedDeltaT_ = 0.0f;
    int savedNzr2_ = 0;
    int savedConstrain_ = 0;
    float savedDepth0_ = 0.0f;
};

// ---- Sizes ----------------------------------------------------------------------

struct SizeCase {
    PriorBox box;
    int iav;
    double scale;
    int ntempoff;
    float predepAfter;
};

TEST_F(DensityGrid, SizesFollowThePriorSpanAndTemperatureExtent)
{
    const SizeCase cases[] = {
        // 40 Ma: a short span cut into 100 columns of 0.4 Ma.
        {{40.0f, 0.0f, 120.0f, 0.0f, 0.0f, 0, 3, 1}, 100, 0.4, 121, 40.0f},
        // 500 Ma: 1-Ma columns, rint(1 + 500).
        {{500.0f, 0.0f, 120.0f, 0.0f, 0.0f, 0, 3, 1}, 501, 1.0, 121, 500.0f},
        // An older pre-depositional bound sets the span and the scale.
        {{40.0f, 60.0f, 120.0f, 0.0f, 0.0f, 0, 3, 1}, 100, 0.6, 121, 60.0f},
        // The plotting extent raises ntempoff; offsets add rint(1 + offmax1).
        {{300.0f, 0.0f, 100.0f, 150.4f, 2.4f, 3, 3, 2}, 301, 1.0, 150, 300.0f},
        {{300.0f, 0.0f, 100.0f, 50.0f, 2.6f, 3, 3, 2}, 301, 1.0, 104, 300.0f},
        // More history points than columns widen the span.
        {{120.0f, 0.0f, 100.0f, 0.0f, 0.0f, 0, 130, 1}, 131, 1.0, 101, 120.0f},
    };
    for (const SizeCase& c : cases) {
        Allocate(c.box);
        EXPECT_EQ(iav, c.iav) << c.box.stimemax;
        EXPECT_EQ(jav, c.iav);
        EXPECT_NEAR(iav_scale, c.scale, 1e-12) << c.box.stimemax;
        EXPECT_EQ(ntempoff, c.ntempoff) << c.box.stempmaxplot;
        EXPECT_FLOAT_EQ(PreDepUpperlimit, c.predepAfter);
        EXPECT_EQ(GridRowCount, TOFFSET + ntempoff + 3);
        EXPECT_EQ(GridColumnCount, iav + 10);
        EXPECT_EQ(GridSetCount, ndata_sets + 1);
        EXPECT_EQ(IAV, iav);
        EXPECT_EQ(NTEMPOFF, ntempoff);
    }
}

// Offsets widened by the sample elevations (gradient mode) can ask for a
// grid the prior reader did not see: past 1 GiB of counts the run goes on
// without one rather than exhausting the memory.
TEST_F(DensityGrid, AGridPastTheMemoryARunMayTakeIsNotAllocated)
{
    stimemax = 4600.0f;
    PreDepUpperlimit = 0.0f;
    stempmax = 2000.0f;
    stempmaxplot = 0.0f;
    offmax1 = 1.0e6f;
    TOFFSET = 273;
    ntime = 3;
    ndata_sets = 2;
    testing::internal::CaptureStdout();
    AllocateRunGrids();
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(temphist, nullptr);
    EXPECT_EQ(GridSetCount, 0);
    EXPECT_NE(printed.find("more than the 268435456 a run may take"), std::string::npos) << printed;
    // Nothing is counted into the missing grid.
    std::vector<float> t = {100.0f, 0.0f}, T = {50.0f, 10.0f}, off = {0.0f, 0.0f};
    get_averageTTP(0, 1, avoffset, sdoffset, naverage, 1, t.data(), T.data(), off.data());
}

// ---- Accumulation ----------------------------------------------------------------

TEST_F(DensityGrid, TwoPointHistoryFillsEveryColumnByLinearInterpolation)
{
    AllocateDefault();
    Add(0, 1, {4.0f, 0.0f}, {100.0f, 20.0f});
    Add(0, 1, {4.0f, 0.0f}, {60.0f, 20.0f});
    // Columns 4..0 of the two histories: 100 80 60 40 20 and 60 50 40 30 20.
    const double mean[] = {20.0, 35.0, 50.0, 65.0, 80.0};
    const double var[] = {0.0, 25.0, 100.0, 225.0, 400.0};
    for (int i = 0; i <= 4; i++) {
        EXPECT_EQ(naverage[0][i], 2) << i;
        EXPECT_DOUBLE_EQ(avtemp[0][i], mean[i]) << i;
        EXPECT_NEAR(sdtemp[0][i], var[i], 1e-9) << i;
        EXPECT_EQ(temphist[0][TotalRow()][i], 2) << i;
    }
    EXPECT_EQ(naverage[0][5], 0);
    EXPECT_EQ(temphist[0][Row(100)][4], 1);
    EXPECT_EQ(temphist[0][Row(60)][4], 1);
    EXPECT_EQ(temphist[0][Row(40)][2], 1);
    EXPECT_EQ(temphist[0][Row(20)][0], 2);
    EXPECT_EQ(naverage[1][0], 0);  // other sets untouched
}

TEST_F(DensityGrid, ThreeHistoriesInOneColumnGiveMeanAndPopulationVariance)
{
    AllocateDefault();
    for (float T : {10.0f, 20.0f, 30.0f}) Add(0, 1, {0.0f}, {T});
    EXPECT_EQ(naverage[0][0], 3);
    EXPECT_DOUBLE_EQ(avtemp[0][0], 20.0);
    EXPECT_NEAR(sdtemp[0][0], 200.0 / 3.0, 1e-9);
    EXPECT_EQ(temphist[0][TotalRow()][0], 3);
    for (int T : {10, 20, 30}) EXPECT_EQ(temphist[0][Row(T)][0], 1) << T;
}

TEST_F(DensityGrid, HalvesRoundToTheEvenCellAndRow)
{
    AllocateDefault();
    // 2.5 Ma goes to column 2, 3.5 Ma to column 4.
    Add(0, 1, {2.5f, 0.0f}, {50.0f, 50.0f});
    EXPECT_EQ(naverage[0][2], 1);
    EXPECT_EQ(naverage[0][3], 0);
    Add(1, 1, {3.5f, 0.0f}, {50.0f, 50.0f});
    EXPECT_EQ(naverage[1][4], 1);
    EXPECT_EQ(naverage[1][5], 0);
    // 23.5 deg C to row +24, 22.5 to row +22.
    Add(0, 1, {0.0f}, {23.5f});
    Add(0, 1, {0.0f}, {22.5f});
    EXPECT_EQ(temphist[0][Row(24)][0], 1);
    EXPECT_EQ(temphist[0][Row(22)][0], 1);
}

TEST_F(DensityGrid, PointsInOneCellGiveTheCellTheLastPointsTemperature)
{
    AllocateDefault();
    // Points at 3.2 and 2.9 Ma both fall in column 3: the first segment adds
    // nothing and column 3 takes the temperature of the 2.9-Ma point.
    Add(0, 1, {3.2f, 2.9f, 0.0f}, {90.0f, 70.0f, 10.0f});
    EXPECT_EQ(naverage[0][3], 1);
    EXPECT_DOUBLE_EQ(avtemp[0][3], 70.0);
    EXPECT_DOUBLE_EQ(avtemp[0][2], 50.0);
    EXPECT_DOUBLE_EQ(avtemp[0][1], 30.0);
    EXPECT_DOUBLE_EQ(avtemp[0][0], 10.0);
}

TEST_F(DensityGrid, EveryHistoryAddsOneCountToEachColumnItReaches)
{
    AllocateDefault();
    const std::vector<std::vector<float>> times = {
        {12.0f, 7.3f, 2.0f, 0.0f}, {9.6f, 0.0f}, {30.0f, 11.0f, 0.4f, 0.0f}, {0.0f}};
    for (const auto& t : times) {
        std::vector<float> T(t.size());
        for (size_t k = 0; k < t.size(); k++) T[k] = 15.0f + 3.3f * t[k];
        Add(0, 1, t, T);
    }
    for (int i = 0; i < GridColumnCount; i++) {
        int expected = 0;
        for (const auto& t : times) expected += (i <= std::nearbyint(t[0])) ? 1 : 0;
        int rows = 0;
        for (int r = 0; r <= TOFFSET + ntempoff; r++) rows += temphist[0][r][i];
        EXPECT_EQ(naverage[0][i], expected) << i;
        EXPECT_EQ(temphist[0][TotalRow()][i], expected) << i;
        EXPECT_EQ(rows, expected) << i;
    }
}

TEST_F(DensityGrid, TemperaturesOutsideTheGridCountInTheEdgeRows)
{
    AllocateDefault();
    Add(0, 1, {0.0f}, {-40.0f});
    Add(0, 1, {0.0f}, {900.0f});
    EXPECT_EQ(temphist[0][0][0], 1);
    EXPECT_EQ(temphist[0][TOFFSET + ntempoff][0], 1);
    EXPECT_EQ(temphist[0][TotalRow()][0], 2);
}

TEST_F(DensityGrid, HistoryOlderThanTheGridCountsOnlyInsideIt)
{
    AllocateDefault();
    Add(0, 1, {5000.0f, 0.0f}, {100.0f, 0.0f});
    EXPECT_EQ(naverage[0][GridColumnCount - 1], 1);
    EXPECT_EQ(naverage[0][0], 1);
}

TEST_F(DensityGrid, OffsetsAreAveragedOnlyForTheLastSetOfAProfile)
{
    AllocateDefault();
    Add(0, 1, {2.0f, 0.0f}, {40.0f, 10.0f}, {4.0f, 2.0f});
    for (int i = 0; i < GridColumnCount; i++) EXPECT_EQ(avoffset[i], 0.0f) << i;
    Add(1, 1, {2.0f, 0.0f}, {40.0f, 10.0f}, {4.0f, 2.0f});
    Add(1, 1, {2.0f, 0.0f}, {40.0f, 10.0f}, {8.0f, 2.0f});
    EXPECT_FLOAT_EQ(avoffset[2], 6.0f);
    EXPECT_FLOAT_EQ(sdoffset[2], 4.0f);
    EXPECT_FLOAT_EQ(avoffset[1], 4.0f);  // 3 and 5 at the middle column
    EXPECT_FLOAT_EQ(avoffset[0], 2.0f);
    EXPECT_FLOAT_EQ(sdoffset[0], 0.0f);
}

TEST_F(DensityGrid, SingleSetRunKeepsTheOffsetTablesZero)
{
    AllocateDefault();
    Add(0, 0, {2.0f, 0.0f}, {40.0f, 10.0f}, {4.0f, 2.0f});
    for (int i = 0; i < GridColumnCount; i++) EXPECT_EQ(avoffset[i], 0.0f) << i;
}

TEST_F(DensityGrid, SetIndexOutsideTheRunIsReported)
{
    AllocateDefault();
    struct Case {
        int kk, kmax;
        bool reported, counted;
    } cases[] = {{-1, 1, true, false}, {2, 1, true, true}, {1, 0, true, true},
                 {5, 1, true, false}, {1, 1, false, true}};
    for (const Case& c : cases) {
        int before = (c.kk >= 0 && c.kk < GridSetCount) ? naverage[c.kk][0] : 0;
        testing::internal::CaptureStdout();
        Add(c.kk, c.kmax, {1.0f, 0.0f}, {30.0f, 20.0f}, {1.0f, 1.0f});
        std::string out = testing::internal::GetCapturedStdout();
        char expected[64];
        snprintf(expected, sizeof expected, "IN AVER %d kmax = %d \n", c.kk, c.kmax);
        EXPECT_EQ(out, c.reported ? std::string(expected) : std::string()) << c.kk;
        if (c.kk >= 0 && c.kk < GridSetCount) {
            EXPECT_EQ(naverage[c.kk][0], before + (c.counted ? 1 : 0)) << c.kk;
        }
        // Only the call with kk == kmax > 0 (the last case) averages offsets,
        // with the set's own count: set 1 now holds two histories, so the
        // offset 1 enters as the second value of a zero mean.
        EXPECT_FLOAT_EQ(avoffset[0], c.kk == 1 && c.kmax == 1 ? 0.5f : 0.0f) << c.kk;
    }
}

// ---- Cut, credible interval and mode -----------------------------------------------

TEST_F(DensityGrid, CutKeepsColumnsReachedByHalfTheHistories)
{
    AllocateDefault();
    // Oldest columns 10, 8, 6, 4: four histories, threshold 2.
    for (float t0 : {10.0f, 8.0f, 6.0f, 4.0f}) Add(0, 1, {t0, 0.0f}, {50.0f, 10.0f});
    EXPECT_EQ(CutGridTimeSpan(0), 8);
    EXPECT_EQ(iav, 8);
    // One history: threshold 0, every column up to jav + 5 passes.
    Add(1, 1, {3.0f, 0.0f}, {50.0f, 10.0f});
    EXPECT_EQ(CutGridTimeSpan(1), jav + 5);
    // nav_prop 0: threshold 1, the columns the history reaches.
    nav_prop = 0.0f;
    EXPECT_EQ(CutGridTimeSpan(1), 3);
}

struct ColumnCase {
    const char* name;
    std::vector<std::pair<int, int>> rows;  // (deg C, count)
    double mean;
    int mode, lower, upper;
};

TEST_F(DensityGrid, ColumnCredibleIntervalAndMode)
{
    const ColumnCase cases[] = {
        // 40 counts in one row: both bounds one row below it.
        {"all in one row", {{30, 40}}, 30.0, 30, 29, 29},
        // 39 counts: lower count 0, CI_lower keeps floor(mean) - TOFFSET (10).
        {"39 counts", {{30, 39}}, 30.4, 30, 30 - 10, 29},
        // 41 counts spread: lower count 1, upper 40 (reached at 30 deg C).
        {"spread", {{10, 1}, {20, 20}, {30, 19}, {40, 1}}, 25.0, 20, 9, 29},
        // Equal largest counts: the colder row is the mode; 10 counts give a
        // lower count of 0, so CI_lower keeps floor(mean) - TOFFSET.
        {"tie", {{12, 5}, {18, 5}}, 15.0, 12, 15 - 10, 17},
        // Negative temperatures below the grid's zero row.
        {"cold", {{-8, 40}}, -8.0, -8, -9, -9},
    };
    int column = 1;
    for (const ColumnCase& c : cases) {
        AllocateDefault();
        for (auto [T, count] : c.rows)
            for (int k = 0; k < count; k++) Add(0, 1, {static_cast<float>(column), 0.0f},
                                               {static_cast<float>(T), static_cast<float>(T)});
        int mode, lower, upper;
        SummariseGridColumn(0, column, c.mean, &mode, &lower, &upper, nullptr);
        EXPECT_EQ(mode, c.mode) << c.name;
        EXPECT_EQ(lower, c.lower) << c.name;
        EXPECT_EQ(upper, c.upper) << c.name;
        ReleaseRunGrids();
    }
}

std::string ReadAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

TEST_F(DensityGrid, TextBlockHoldsHeadersAndOneLinePerColumn)
{
    Allocate({40.0f, 0.0f, 6.0f, 0.0f, 0.0f, 2, 1, 1});  // rows -2..7, scale 0.4
    Depth[0] = 1250.0f;
    Add(0, 0, {0.8f, 0.0f}, {5.0f, 1.0f});  // columns 2, 1, 0: 5, 3, 1 deg C
    RunDirectory dir("sc2_grid");
    std::string path = dir.path("MCMC_tto_fix.txt");
    FILE* out = fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    nav_prop = 0.0f;
    int last = BuildExpectedHistory(0, out);
    fclose(out);
    EXPECT_EQ(last, 2);
    const std::string expected =
        "Sample 0 Elevation 1250.000000\n"
        "2 9 0.400000 2\n"
        "0 0 0 1 0 0 0 0 0 1\n"
        "0 0 0 0 0 1 0 0 0 1\n"
        "0 0 0 0 0 0 0 1 0 1\n";
    EXPECT_EQ(ReadAll(path), expected);
    // Expected path, oldest first.
    EXPECT_DOUBLE_EQ(avrtime[0], 0.4 * 2);
    EXPECT_DOUBLE_EQ(avrtemp[0], 5.0);
    EXPECT_DOUBLE_EQ(avrtemp[2], 1.0);
    EXPECT_EQ(tempmode[1], 3);
}

TEST_F(DensityGrid, BinaryBlockHoldsTheSameValues)
{
    Allocate({40.0f, 0.0f, 6.0f, 0.0f, 0.0f, 2, 1, 1});
    Depth[0] = 1250.7f;
    Add(0, 0, {0.4f, 0.0f}, {5.0f, 1.0f});
    BinaryOutput = 1;
    nav_prop = 0.0f;
    RunDirectory dir("sc2_gridb");
    std::string path = dir.path("MCMC_tto_fix.txt");
    FILE* out = fopen(path.c_str(), "wb+");
    ASSERT_NE(out, nullptr);
    int last = BuildExpectedHistory(0, out);
    fclose(out);
    ASSERT_EQ(last, 1);
    std::string bytes = ReadAll(path);
    ASSERT_EQ(bytes.size(), 4 * 4 + 4 + 4 + 8 + 4 + 2 * (9 + 1) * 4u);
    auto i32 = [&](size_t at) {
        int32_t v;
        memcpy(&v, bytes.data() + at, 4);
        return v;
    };
    EXPECT_EQ(i32(0), -100);
    EXPECT_EQ(i32(4), 0);
    EXPECT_EQ(i32(8), -100);
    EXPECT_EQ(i32(12), 1250);
    EXPECT_EQ(i32(16), 1);
    EXPECT_EQ(i32(20), 9);
    double scale;
    memcpy(&scale, bytes.data() + 24, 8);
    EXPECT_DOUBLE_EQ(scale, iav_scale);
    EXPECT_EQ(i32(32), 2);
    // Column 0: a count in row 1 + 2 = 3, then the sum 1.
    EXPECT_EQ(i32(36 + 3 * 4), 1);
    EXPECT_EQ(i32(36 + 9 * 4), 1);
}

// ---- Expected and mode paths -------------------------------------------------------

TEST_F(DensityGrid, ExpectedModelOfIdenticalHistoriesIsThatHistory)
{
    AllocateDefault();
    const std::vector<float> t = {6.0f, 2.0f, 0.0f};
    const std::vector<float> T = {120.0f, 60.0f, 14.0f};
    for (int k = 0; k < 7; k++) Add(0, 1, t, T);
    int last = BuildExpectedHistory(0, nullptr);
    ASSERT_EQ(last, 6);
    // Points oldest first: the history at every 1-Ma column.
    const double expected[] = {120.0, 105.0, 90.0, 75.0, 60.0, 37.0, 14.0};
    for (int p = 0; p <= last; p++) {
        EXPECT_DOUBLE_EQ(avrtime[p], 6.0 - p) << p;
        EXPECT_DOUBLE_EQ(avrtemp[p], expected[p]) << p;
        EXPECT_DOUBLE_EQ(sdrtemp[p], 0.0) << p;
        EXPECT_EQ(tempmode[p], static_cast<int>(expected[p])) << p;
    }
    // The mode path follows it on straight stretches; the smoothing rounds
    // the kink at 2 Ma: (-270 + 900 + 1020 + 444 - 42) / 35 = 58.
    std::vector<double> path(avrtemp, avrtemp + last + 1);
    SmoothModePath(tempmode, last, 0, path.data());
    const double mode[] = {120.0, 105.0, 90.0, 75.0, 58.0, 37.0, 14.0};
    for (int p = 0; p <= last; p++) EXPECT_DOUBLE_EQ(path[p], mode[p]) << p;
}

// The repeated oldest point is added to the path, which still ends at the
// present day: the expected and mode models reach the present.
TEST_F(DensityGrid, StratigraphicConstraintRepeatsTheOldestPoint)
{
    AllocateDefault();
    ConstrainStratAge = 1;
    for (int k = 0; k < 3; k++) Add(0, 1, {3.0f, 0.0f}, {40.0f, 10.0f});
    int last = BuildExpectedHistory(0, nullptr);
    ASSERT_EQ(last, 4);
    const double time[] = {3.0, 3.0, 2.0, 1.0, 0.0}, temperature[] = {40.0, 40.0, 30.0, 20.0, 10.0};
    for (int p = 0; p <= last; p++) {
        EXPECT_DOUBLE_EQ(avrtime[p], time[p]) << p;
        EXPECT_DOUBLE_EQ(avrtemp[p], temperature[p]) << p;
    }
}

TEST_F(DensityGrid, ExpectedLinesCarryOffsetsOnlyForTheReferenceSets)
{
    AllocateDefault();
    for (int k = 0; k < 2; k++) {
        Add(0, 1, {1.0f, 0.0f}, {30.0f, 10.0f});
        Add(1, 1, {1.0f, 0.0f}, {30.0f, 10.0f}, {3.0f, 1.0f});
    }
    nzr2 = 0;
    RunDirectory dir("sc2_exp");
    std::string path = dir.path("summary.txt");
    FILE* out = fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    int last1 = BuildExpectedHistory(1, nullptr);
    WriteExpectedHistory(out, 1, last1);
    fclose(out);
    std::string text = ReadAll(path);
    std::istringstream lines(text);
    std::string header, first;
    std::getline(lines, header);
    std::getline(lines, first);
    std::istringstream fields(first);
    std::vector<std::string> values;
    for (std::string v; fields >> v;) values.push_back(v);
    ASSERT_EQ(values.size(), 10u) << first;
    EXPECT_EQ(values[9], "0.000000");
    EXPECT_EQ(values[8], "2");
    EXPECT_EQ(values[1], "30.000000");
}

// A profile deposited in a box: each kept history of the lower set starts
// with a pre-depositional point and the deposition point, which carry no
// offset (NaN), then the chain's points. Only the chain's offsets are
// averaged; times before every deposition get no offset-average line, and the
// expected lines show 0 there as for a run without offsets.
TEST_F(DensityGrid, OffsetAverageTakesOnlyTheChainsOffsets)
{
    AllocateDefault();
    const float none = std::nanf("");
    const std::vector<std::vector<float>> times = {{6.0f, 4.0f, 2.0f, 0.0f}, {6.0f, 3.0f, 1.0f, 0.0f}};
    const std::vector<std::vector<float>> offsets = {{none, none, 12.0f, 16.0f}, {none, none, 20.0f, 10.0f}};
    for (size_t h = 0; h < times.size(); h++) {
        Add(0, 1, times[h], {90.0f, 20.0f, 30.0f, 10.0f});
        Add(1, 1, times[h], {90.0f, 20.0f, 30.0f, 10.0f}, offsets[h]);
    }
    // By hand, per column (Ma): 0 holds 16 and 10, 1 holds 14 (halfway from
    // 12 to 16) and 20, 2 holds 12 alone; 3 to 6 hold nothing.
    EXPECT_EQ(noffset[0], 2);
    EXPECT_EQ(noffset[1], 2);
    EXPECT_EQ(noffset[2], 1);
    for (int i = 3; i <= 6; i++) EXPECT_EQ(noffset[i], 0) << i;
    EXPECT_FLOAT_EQ(avoffset[0], 13.0f);
    EXPECT_FLOAT_EQ(avoffset[1], 17.0f);
    EXPECT_FLOAT_EQ(avoffset[2], 12.0f);

    nzr2 = 1;
    const int last = BuildExpectedHistory(0, nullptr);
    ASSERT_EQ(last, 6);
    RunDirectory dir("sc2_offav");
    const std::string path = dir.path("summary.txt");
    FILE* out = fopen(path.c_str(), "w+");
    ASSERT_NE(out, nullptr);
    WriteOffsetAverage(out);
    WriteExpectedHistory(out, 0, last);
    fclose(out);
    // The section lists the columns between the oldest and the present; of
    // 5 to 1 Ma only 2 and 1 Ma have offsets. sd at 1 Ma: sqrt(9 * 2 / 1).
    const std::string text = ReadAll(path);
    EXPECT_NE(text.find("\nOffset average\n2\n"
                        "2.000000 12.000000 0.000000\n"
                        "1.000000 17.000000 4.242640\n"
                        "Offset average end\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.find("nan"), std::string::npos) << text;
    std::istringstream lines(text.substr(text.find("Offset average end")));
    std::map<std::string, std::string> offsetAt;
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        std::vector<std::string> values;
        for (std::string v; fields >> v;) values.push_back(v);
        if (values.size() == 11u) offsetAt[values[0]] = values[9];
    }
    const std::map<std::string, std::string> expected = {
        {"6.000000", "0.000000"}, {"5.000000", "0.000000"},  {"4.000000", "0.000000"}, {"3.000000", "0.000000"},
        {"2.000000", "12.000000"}, {"1.000000", "17.000000"}, {"0.000000", "13.000000"}};
    EXPECT_EQ(offsetAt, expected);
}

struct SmoothCase {
    std::vector<int> mode;
    int keepMean;
    std::vector<double> path;
};

TEST(ModePath, FivePointSmoothingInIntegerArithmetic)
{
    const SmoothCase cases[] = {
        // (-30 + 120 + 340 + 120 - 30) / 35 = 520 / 35 -> 14.
        {{10, 10, 20, 10, 10}, 0, {10, 10, 14, 10, 10}},
        // With the stratigraphic constraint point 0 keeps the mean (99 here).
        {{10, 10, 20, 10, 10}, 1, {99, 10, 14, 10, 10}},
        // Negative quotients truncate toward zero: -580 / 35 = -16.57 -> -16.
        {{0, -10, -20, -10, 0}, 0, {0, -10, -16, -10, 0}},
        // Short paths: only end points, nothing addressed before point 0.
        {{7}, 0, {7}},
        {{7, 9}, 0, {7, 9}},
    };
    for (const SmoothCase& c : cases) {
        int last = static_cast<int>(c.mode.size()) - 1;
        std::vector<double> path(c.mode.size(), 99.0);
        SmoothModePath(c.mode.data(), last, c.keepMean, path.data());
        for (int p = 0; p <= last; p++) EXPECT_DOUBLE_EQ(path[p], c.path[p]) << p;
    }
}

// ---- Hypsometry conversions ----------------------------------------------------------

TEST(HypsometryConversion, CumulativeWeightBelowEachElevation)
{
    const struct {
        std::vector<double> w;
        std::vector<float> h;
    } cases[] = {
        {{0.2, 0.3, 0.5}, {0.0f, 0.2f, 0.5f}},
        {{1.0}, {0.0f}},
        {{0.25, 0.25, 0.25, 0.25}, {0.0f, 0.25f, 0.5f, 0.75f}},
    };
    for (const auto& c : cases) {
        int n = static_cast<int>(c.w.size());
        std::vector<double> wd = c.w;
        std::vector<float> wf(c.w.begin(), c.w.end());
        std::vector<float> hd(n, -1.0f), hf(n, -1.0f);
        Convert_Weight_to_Hypsometry(n, wd.data(), hd.data());
        Convert_Weight_to_HypsometryF(n, wf.data(), hf.data());
        for (int j = 0; j < n; j++) {
            EXPECT_FLOAT_EQ(hd[j], c.h[j]) << j;
            EXPECT_FLOAT_EQ(hf[j], c.h[j]) << j;
        }
    }
}

TEST(HypsometryConversion, DoublePrecisionSumRoundsToFloatAtEachNode)
{
    // Many tiny weights: the float member accumulates float rounding, the
    // double member widens the previous float value before adding.
    std::vector<double> wd(2001, 1e-4);
    std::vector<float> wf(wd.begin(), wd.end());
    std::vector<float> hd(wd.size()), hf(wd.size());
    Convert_Weight_to_Hypsometry(static_cast<int>(wd.size()), wd.data(), hd.data());
    Convert_Weight_to_HypsometryF(static_cast<int>(wf.size()), wf.data(), hf.data());
    float expectD = 0.0f, expectF = 0.0f;
    for (size_t j = 1; j < wd.size(); j++) {
        expectD = static_cast<float>(static_cast<double>(expectD) + wd[j - 1]);
        expectF = expectF + wf[j - 1];
    }
    EXPECT_EQ(hd.back(), expectD);
    EXPECT_EQ(hf.back(), expectF);
    EXPECT_NEAR(hd.back(), 0.2f, 1e-4f);
}

TEST(SegfaultGuard, HandlerReturnsWithoutEffect)
{
    mycatch(11);  // nothing to observe but that it returns
    SUCCEED();
}

}  // namespace
