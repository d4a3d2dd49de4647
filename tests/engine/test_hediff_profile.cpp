// The "Pr" companion file: a measured intra-grain profile read into the run
// state, and the refusal of malformed or over-capacity files.
#include "hediff_profile.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string fixture(const char* name)
{
    return std::string(TEST_DATA_DIR) + "/profile/" + name;
}

struct ExpectedPoint {
    double radiusMetres, age, ageErr, uca, concRead, concErrRead;
};

// good.txt: concentrations 20, 40, 80, 50, so UCa is each divided by 80.
const ExpectedPoint kGood[] = {
    {0.0, 82.0, 4.0, 0.25, 20, 2},
    {15.5e-6, 80.5, 4.0, 0.5, 40, 3},
    {30e-6, 71.0, 3.5, 1.0, 80, 4},
    {45e-6, 52.25, 3.0, 0.625, 50, 5},
};
constexpr int kGoodPoints = 4;

void expectGoodProfile(int s)
{
    ASSERT_EQ(HaveProfile[s], 1);
    ASSERT_EQ(Nprofile[s], kGoodPoints);
    for (int k = 0; k < kGoodPoints; k++) {
        SCOPED_TRACE("point " + std::to_string(k));
        EXPECT_NEAR(Rprofile[s][k], kGood[k].radiusMetres, 1e-15);
        EXPECT_DOUBLE_EQ(ProfileAgeObs[s][k], kGood[k].age);
        EXPECT_DOUBLE_EQ(ProfileAgeErr[s][k], kGood[k].ageErr);
        EXPECT_DOUBLE_EQ(UCa[s][k], kGood[k].uca);
        EXPECT_DOUBLE_EQ(UCaSTORE[s][k], kGood[k].concRead);
        EXPECT_DOUBLE_EQ(UCaErr[s][k], kGood[k].concErrRead);
    }
}

class ProfileFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int s = 0; s < MAXSETS; s++) ClearProfileData(s);
    }
    void TearDown() override { SetUp(); }
};

TEST_F(ProfileFileTest, ReadsPointsInMetresWithConcentrationsScaledToOne)
{
    const std::string path = fixture("good.txt");
    ASSERT_EQ(Get_ProfileData(path.c_str(), 7), 0) << ProfileFileMessage;
    EXPECT_STREQ(ProfileFileMessage, "");
    expectGoodProfile(7);
    EXPECT_EQ(HaveProfile[6], 0);
    EXPECT_EQ(HaveProfile[8], 0);
}

TEST_F(ProfileFileTest, AcceptsTabsCarriageReturnsAndBlankLines)
{
    const std::string path = fixture("crlf.txt");
    ASSERT_EQ(Get_ProfileData(path.c_str(), 0), 0) << ProfileFileMessage;
    ASSERT_EQ(Nprofile[0], 2);
    EXPECT_NEAR(Rprofile[0][1], 20e-6, 1e-15);
    EXPECT_DOUBLE_EQ(UCa[0][0], 0.5);
    EXPECT_DOUBLE_EQ(UCa[0][1], 1.0);
    EXPECT_DOUBLE_EQ(UCaSTORE[0][1], 3.0);
    EXPECT_DOUBLE_EQ(UCaErr[0][1], 0.3);
}

// 30 points fill the file's capacity and leave the slot the He model appends
// past the outermost radius.
TEST_F(ProfileFileTest, ThirtyPointsFitAndLeaveTheAppendedSlotFree)
{
    const std::string path = fixture("points30.txt");
    ASSERT_EQ(Get_ProfileData(path.c_str(), MAXSETS - 1), 0) << ProfileFileMessage;
    const int s = MAXSETS - 1;
    ASSERT_EQ(Nprofile[s], 30);
    ASSERT_LT(Nprofile[s], MAXPROFILE);
    EXPECT_NEAR(Rprofile[s][29], 58e-6, 1e-15);
    EXPECT_DOUBLE_EQ(UCa[s][29], 1.0);                 // concentrations rise to 39
    EXPECT_DOUBLE_EQ(UCa[s][0], 10.0 / 39.0);
    EXPECT_DOUBLE_EQ(Rprofile[s][30], 0.0);
}

TEST_F(ProfileFileTest, ShorterProfileReplacesALongerOneCompletely)
{
    ASSERT_EQ(Get_ProfileData(fixture("points30.txt").c_str(), 2), 0) << ProfileFileMessage;
    ASSERT_EQ(Get_ProfileData(fixture("good.txt").c_str(), 2), 0) << ProfileFileMessage;
    expectGoodProfile(2);
    for (int k = kGoodPoints; k < MAXPROFILE; k++) {
        EXPECT_EQ(Rprofile[2][k], 0.0) << k;
        EXPECT_EQ(UCa[2][k], 0.0) << k;
        EXPECT_EQ(ProfileAgeObs[2][k], 0.0) << k;
    }
}

struct RefusalCase {
    const char* file;
    int line;            // 0: the message names the file only
    const char* reason;  // must appear in the message after the location
};

const RefusalCase kRefusals[] = {
    {"nonnumeric.txt", 3, "field 4 (concentration) is not a number: \"abc\""},
    {"decimal_comma.txt", 2, "field 4 (concentration) is not a number: \"2,5\""},
    {"points31.txt", 1, "31 profile points: 1 to 30 are allowed"},
    {"fractional_count.txt", 1, "the point count is not a whole number: \"2.5\""},
    {"descending.txt", 4, "radius 10 um is not above the previous point's 20 um"},
    {"equal_radii.txt", 4, "radius 10 um is not above the previous point's 10 um"},
    {"negative_radius.txt", 2, "field 1 (radius, um) is -5, it must be at least 0"},
    {"centre_only.txt", 2, "the outermost point lies at radius 0 um"},
    {"truncated.txt", 4, "the file ends after 2 of the 4 announced points"},
    {"extra_line.txt", 4, "more lines than the 2 announced points"},
    {"missing_field.txt", 2, "5 fields expected, 4 found"},
    {"zero_age_error.txt", 2, "field 3 (age error, Ma) is 0, it must be above 0"},
    {"empty.txt", 0, "the file holds no point count"},
    {"comments_only.txt", 0, "the file holds no point count"},
    {"zero_concentration.txt", 0, "every concentration is 0"},
    {"no_such_file.txt", 0, "cannot be opened"},
};

// A refused file names itself and the line to blame, and leaves the profile
// the set already had untouched.
TEST_F(ProfileFileTest, RefusesMalformedFilesAndKeepsThePreviousProfile)
{
    const int s = 3;
    for (const RefusalCase& c : kRefusals) {
        SCOPED_TRACE(c.file);
        ASSERT_EQ(Get_ProfileData(fixture("good.txt").c_str(), s), 0) << ProfileFileMessage;
        const std::string path = fixture(c.file);
        EXPECT_EQ(Get_ProfileData(path.c_str(), s), 1);
        const std::string where = c.line > 0 ? path + ", line " + std::to_string(c.line) + ": " : path + ": ";
        const std::string message = ProfileFileMessage;
        EXPECT_EQ(message.compare(0, where.size(), where), 0) << message;
        EXPECT_NE(message.find(c.reason), std::string::npos) << message;
        expectGoodProfile(s);
    }
}

TEST_F(ProfileFileTest, RefusesADataSetOutsideTheRunState)
{
    const std::string path = fixture("good.txt");
    for (int s : {-1, MAXSETS}) {
        EXPECT_EQ(Get_ProfileData(path.c_str(), s), 1) << s;
        EXPECT_NE(std::string(ProfileFileMessage).find("data set " + std::to_string(s) + " is outside"),
                  std::string::npos)
            << ProfileFileMessage;
    }
    EXPECT_EQ(Get_ProfileData(nullptr, 0), 1);
    EXPECT_EQ(HaveProfile[0], 0);
}

}  // namespace
