// The records written every iteration go out without printf, and must read
// exactly as printf's "%lf", "%lg" and "%d" would have written them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <limits>
#include <random>
#include <string>

#include "normal_shared.h"

namespace {

std::string written(void (*put)(FILE*, double), double v)
{
    FILE* f = std::tmpfile();
    put(f, v);
    std::rewind(f);
    char buf[512] = {0};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    return std::string(buf, n);
}

std::string printed(const char* form, double v)
{
    char buf[512];
    std::snprintf(buf, sizeof buf, form, v);
    return buf;
}

TEST(MixtureRecords, NumbersReadExactlyAsPrintfWritesThem)
{
    const double table[] = {0.0,
                            -0.0,
                            1.0,
                            -3.97238,
                            0.5e-6,  // a tie at the sixth decimal
                            1.5e-6,
                            2.5e-6,
                            0.0000004999999,
                            123456.5,
                            999999.5,
                            1e-5,
                            0.0001,
                            1e6,
                            -1e15,
                            1e300,
                            -1.7976931348623157e308,
                            4.9e-324,
                            std::numeric_limits<double>::infinity(),
                            -std::numeric_limits<double>::infinity(),
                            std::nan("")};
    for (double v : table) {
        EXPECT_EQ(written(put_lf, v), printed("%lf", v)) << v;
        EXPECT_EQ(written(put_lg, v), printed("%lg", v)) << v;
    }
    std::mt19937_64 gen(7);
    std::uniform_real_distribution<double> mantissa(-1.0, 1.0);
    std::uniform_int_distribution<int> exponent(-12, 12);
    for (int i = 0; i < 20000; i++) {
        const double v = mantissa(gen) * std::pow(10.0, exponent(gen));
        ASSERT_EQ(written(put_lf, v), printed("%lf", v)) << v;
        ASSERT_EQ(written(put_lg, v), printed("%lg", v)) << v;
    }
}

TEST(MixtureRecords, IntegersAndLinesReadAsPrintfWritesThem)
{
    FILE* f = std::tmpfile();
    const double ages[] = {0.25, 1.0 / 3.0, -2.0};
    write_sampled_ages_line(f, 12, 3, -41.123456789, 5, 0, 1.25, ages, 3);
    write_chain_line(f, -7, 2, -41.123456789, 1e-7, 1.0);
    put_d(f, -2147483647 - 1);
    put_text(f, "\t");
    put_d(nullptr, 3); // a file that could not be created is skipped
    std::rewind(f);
    char buf[512] = {0};
    const size_t n = std::fread(buf, 1, sizeof buf - 1, f);
    std::fclose(f);
    char expected[512];
    std::snprintf(expected, sizeof expected, "%d %d %lg %d %d %lf %lf %lf %lf \n%d %d %lf %lf %lf\n%d\t", 12, 3,
                  -41.123456789, 5, 0, 1.25, 0.25, 1.0 / 3.0, -2.0, -7, 2, -41.123456789, 1e-7, 1.0, -2147483647 - 1);
    EXPECT_EQ(std::string(buf, n), expected);
}

} // namespace
