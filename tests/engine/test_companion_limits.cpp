// The companion readers refuse values no measurement can have, with the file
// and the line: values past them gave the forward models infinite misfits or
// "nan" (found by damaging the fixtures; see test_reader_fuzz.cpp).
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "Argon.h"
#include "hediff_profile.h"
#include "hediff_stepheat.h"
#include "osl.h"
#include "run_state.h"
#include "set_up_fix.h"
#include "globals_guard.h"
#include "temp_dir.h"

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

struct Reader {
    int (*read)(const char* path, int sample);
    const char* message;
    const char* fixture;  // under tests/data
};

const Reader kLuminescence{Get_OSLData, OSLFileMessage, "osl/good.txt"};
const Reader kProfile{Get_ProfileData, ProfileFileMessage, "profile/good.txt"};
const Reader kArgon{Get_ArData, ArgonFileMessage, "argon/good_ar.txt"};
const Reader kStepHeating{ReadHe43File, SetupMessage, "he43/Rock43.txt"};

struct LimitCase {
    const char* what;
    const Reader* reader;
    const char* from;  // text of the fixture replaced ...
    const char* to;    // ... by this
    int line;
    const char* says;
};

const LimitCase kCases[] = {
    // Luminescence: trapped fractions and the decimal logarithms the model raises 10 to.
    {"fraction above 1", &kLuminescence, "0.62 0.05", "1.5 0.05", 3, "observed trapped fraction of analysis 1 is 1.5"},
    {"negative fraction", &kLuminescence, "0.58 0.04", "-0.1 0.04", 4, "outside 0 to 1"},
    {"fraction error of 1e-9", &kLuminescence, "0.62 0.05", "0.62 1e-9", 3, "error of analysis 1 is 1e-09, below 1e-06"},
    {"log10 rho' of 1e39", &kLuminescence, "1.0 -5.5", "1.0 1e39", 6, "parameter 7 is a decimal logarithm"},
    {"log10 s with a variance of 1e308", &kLuminescence, "0.02  0.25  0.0", "0.02  1e308  0.0", 11,
     "parameter 5 is a decimal logarithm"},
    // Luminescence kinetics no sample has: dose rate, trap depth, kinetic order.
    {"dose rate of -3 Gy/ka", &kLuminescence, "3.0 300.0 1.0 1.6", "-3 300.0 1.0 1.6", 6,
     "the dose rate -3 Gy/ka lies outside 0 (not included) to 1000 Gy/ka"},
    {"dose rate of 1e30 Gy/ka", &kLuminescence, "3.0 300.0 1.0 1.6", "1e30 300.0 1.0 1.6", 6,
     "the dose rate 1e+30 Gy/ka lies outside"},
    {"trap depth of -1.6 eV", &kLuminescence, "3.0 300.0 1.0 1.6", "3.0 300.0 1.0 -1.6", 6,
     "the trap depth E -1.6 eV lies outside 0 (not included) to 10 eV"},
    {"kinetic order 0", &kLuminescence, "12.0 1.0 -5.5", "12.0 0 -5.5", 6,
     "the kinetic order b 0 lies outside 0 (not included) to 10"},
    // Intra-grain profile: ages and errors the He likelihood can square.
    {"profile age of 1e39 Ma", &kProfile, "0       82.0", "0       1e39", 5, "observed age, Ma) is beyond 4600 Ma"},
    {"profile age error of 1e-45 Ma", &kProfile, "15.5\t80.5\t4.0", "15.5\t80.5\t1e-45", 6,
     "age error, Ma) is 1e-45, outside 1e-06 to 4600 Ma"},
    // Multi-domain step heating: step ages, errors and domain fractions.
    {"step age of 1e308 Ma", &kArgon, "700 600 0.30 47.2", "700 600 0.30 1e308", 14, "age of step 4 is 1e+308 Ma"},
    {"used step error of 1e-9 Ma", &kArgon, "700 600 0.30 47.2 0.8", "700 600 0.30 47.2 1e-9", 14,
     "age error of step 4 is 1e-09 Ma, outside"},
    {"volume fraction of 1e308", &kArgon, "3.16e19 46.0 0.3", "3.16e19 46.0 1e308", 5,
     "volume fraction of domain 1 is 1e+308, above 1"},
    // 4He/3He step heating: a laboratory schedule and ratios near the bulk ratio.
    {"step at -250 C", &kStepHeating, "1      30       250", "1      30       -250", 7,
     "temperature, deg C) is -250, it must be at least 0"},
    {"step of 1e308 minutes", &kStepHeating, "1      30       300", "1      1e308       300", 8,
     "duration, minutes) is 1e+308, longer than 1e+06 minutes"},
    {"ratio of 1e308", &kStepHeating, "1.20     0.06", "1e308     0.06", 11, "4He/3He over bulk) is 1e+308"},
    {"ratio error of 1e-320", &kStepHeating, "0.10     0.02", "0.10     1e-320", 7, "4He/3He error) is "},
    {"ratio error of 1e-9", &kStepHeating, "0.10     0.02", "0.10     1e-9", 7, "is 1e-09: 0, or at least 1e-06"},
    {"grain radius of 1e308 um", &kStepHeating, "62.5\t1.5", "1e308\t1.5", 3, "grain radius, um) is 1e+308"},
};

TEST(CompanionLimits, ValuesNoMeasurementHasAreRefusedWithFileAndLine)
{
    GlobalsGuard guard;
    for (int* flag : {&HaveAr, &He43MDD, &HaveHe43, &HaveOSLData}) guard.Keep(*flag);
    RunDirectory run("companion_limits");
    for (const LimitCase& c : kCases) {
        SCOPED_TRACE(c.what);
        std::string text = readText(std::string(TEST_DATA_DIR) + "/" + c.reader->fixture);
        const size_t at = text.find(c.from);
        ASSERT_NE(at, std::string::npos) << c.from;
        text.replace(at, std::string(c.from).size(), c.to);
        const std::string path = run.path("companion.txt");
        std::ofstream(path, std::ios::binary) << text;
        testing::internal::CaptureStdout();
        EXPECT_EQ(c.reader->read(path.c_str(), 4), 1);
        testing::internal::GetCapturedStdout();
        const std::string message = c.reader->message;
        EXPECT_EQ(message.rfind(path + ", line " + std::to_string(c.line) + ": ", 0), 0u) << message;
        EXPECT_NE(message.find(c.says), std::string::npos) << message;
    }
    // The fixtures themselves are read.
    for (const Reader* reader : {&kLuminescence, &kProfile, &kArgon, &kStepHeating}) {
        const std::string path = std::string(TEST_DATA_DIR) + "/" + reader->fixture;
        testing::internal::CaptureStdout();
        EXPECT_EQ(reader->read(path.c_str(), 4), 0) << reader->message;
        testing::internal::GetCapturedStdout();
    }
    freeAllSetupMemory();  // the step rows the readers allocated
}

}  // namespace
