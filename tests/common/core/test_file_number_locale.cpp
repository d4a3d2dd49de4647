// Under a desktop locale that writes decimal commas, the numbers' locale put
// back by KeepFileNumbersLocaleFree reads and writes every number of a file
// with a decimal point, through each C library routine the readers and
// writers use, while the desktop's character set stays.
#include "file_number_locale.h"
#include "text_reading.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// Sets the whole locale for one test and gives back the one before.
class DesktopLocale
{
public:
    explicit DesktopLocale(const char* name) : before_(std::setlocale(LC_ALL, nullptr))
    {
        taken_ = std::setlocale(LC_ALL, name) != nullptr;
    }
    ~DesktopLocale() { std::setlocale(LC_ALL, before_.c_str()); }
    bool taken() const { return taken_; }

private:
    std::string before_;
    bool taken_ = false;
};

std::string printed(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

} // namespace

class FileNumberLocale : public ::testing::TestWithParam<const char*> {};

TEST_P(FileNumberLocale, NumbersKeepTheDecimalPointAndTheCharacterSetStays)
{
    DesktopLocale desktop(GetParam());
    ASSERT_TRUE(desktop.taken()) << "the locale " << GetParam()
                                 << " is not installed on this machine: scripts/install-deps generates it";
    KeepFileNumbersLocaleFree();

    double parsed = 0;
    EXPECT_EQ(ParseDecimal("1250.5", &parsed), DECIMAL_NUMBER);
    EXPECT_EQ(parsed, 1250.5);
    EXPECT_EQ(std::strtod("0.45", nullptr), 0.45);
    EXPECT_EQ(std::atof("1e+06"), 1e6);
    double scanned = 0;
    EXPECT_EQ(std::sscanf("16.3", "%lf", &scanned), 1);
    EXPECT_EQ(scanned, 16.3);
    EXPECT_EQ(printed("%f", 0.5), "0.500000");
    EXPECT_EQ(printed("%g", 1200000.5), "1.2e+06");
    EXPECT_EQ(printed("%'.1f", 1234567.5), "1234567.5");  // no grouping either
    EXPECT_EQ(std::to_string(2.25), "2.250000");
    EXPECT_EQ(std::string(std::setlocale(LC_CTYPE, nullptr)), GetParam());
}

INSTANTIATE_TEST_SUITE_P(DecimalCommaDesktops, FileNumberLocale, ::testing::Values("de_DE.UTF-8", "fr_FR.UTF-8"));
