#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "sorting.h"

namespace {

// Keys for every sort: two elements both ways, reversed, already sorted,
// negatives, ties.
const std::vector<std::vector<double>> KEY_CASES = {
    {2.0, 1.0},
    {1.0, 2.0},
    {5.0, 4.0, 3.0, 2.0, 1.0},
    {1.0, 2.0, 3.0, 4.0, 5.0, 6.0},
    {-3.5, 2.0, -10.0, 0.0, 7.25, -1.0, -0.5},
    {3.0, 1.0, 3.0, 2.0, 1.0, 3.0},
    {4.0, 4.0},
    {9.0, -2.0, 9.0, 0.5, -2.0, 9.0, 7.0, 7.0, 1.0, 0.0, -2.0},
};

const int OUTSIDE = -1;   // carried value outside elements 1..n
const double FENCE = 777.0; // key outside elements 1..n

std::string describe(const std::vector<double>& keys)
{
    std::string s = "keys:";
    for (double k : keys)
        s += " " + std::to_string(k);
    return s;
}

// Elements 1..n hold the keys; elements 0 and n+1 are fences that a 1-based
// sort must leave alone.
template <class Key>
std::vector<Key> framed_keys(const std::vector<double>& keys)
{
    std::vector<Key> v(keys.size() + 2, Key(FENCE));
    for (size_t i = 0; i < keys.size(); i++)
        v[i + 1] = Key(keys[i]);
    return v;
}

// Companion array: element i holds its own index i, the fences OUTSIDE.
template <class T>
std::vector<T> framed_origins(size_t n)
{
    std::vector<T> v(n + 2, T(OUTSIDE));
    for (size_t i = 1; i <= n; i++)
        v[i] = T(i);
    return v;
}

template <class T>
std::vector<int> as_origins(const std::vector<T>& carried)
{
    std::vector<int> v;
    for (T x : carried)
        v.push_back(int(x));
    return v;
}

// Checks that elements 1..n hold the keys in order and the fences are intact.
template <class Key>
void expect_sorted(const std::vector<double>& keys, const std::vector<Key>& ra, bool descending)
{
    const size_t n = keys.size();
    SCOPED_TRACE(describe(keys));
    EXPECT_EQ(ra[0], Key(FENCE));
    EXPECT_EQ(ra[n + 1], Key(FENCE));
    std::vector<Key> expected;
    for (double k : keys)
        expected.push_back(Key(k));
    if (descending)
        std::sort(expected.begin(), expected.end(), [](Key a, Key b) { return a > b; });
    else
        std::sort(expected.begin(), expected.end());
    for (size_t i = 1; i <= n; i++)
        EXPECT_EQ(ra[i], expected[i - 1]) << "position " << i;
}

// Checks that every carried origin still names the key now beside it, and
// that each origin appears once.
template <class Key>
void expect_partners(const std::vector<double>& keys, const std::vector<Key>& ra, const std::vector<int>& origin)
{
    const size_t n = keys.size();
    SCOPED_TRACE(describe(keys));
    EXPECT_EQ(origin[0], OUTSIDE);
    EXPECT_EQ(origin[n + 1], OUTSIDE);
    std::vector<int> seen(n + 1, 0);
    for (size_t i = 1; i <= n; i++) {
        const int o = origin[i];
        ASSERT_GE(o, 1);
        ASSERT_LE(o, int(n));
        seen[o]++;
        EXPECT_EQ(ra[i], Key(keys[o - 1])) << "partner lost its key at position " << i;
    }
    for (size_t o = 1; o <= n; o++)
        EXPECT_EQ(seen[o], 1) << "origin " << o;
}

template <class Key>
void expect_sorted_with_partners(const std::vector<double>& keys, const std::vector<Key>& ra,
                                 const std::vector<int>& origin, bool descending)
{
    expect_sorted(keys, ra, descending);
    expect_partners(keys, ra, origin);
}

TEST(SortingSort4D, DescendingCarryingThreeArrays)
{
    for (const auto& keys : KEY_CASES) {
        const size_t n = keys.size();
        auto ra = framed_keys<double>(keys);
        auto rb = framed_origins<double>(n);
        auto rc = framed_origins<float>(n);
        auto itt = framed_origins<int>(n);
        sort4D(int(n), ra.data(), rb.data(), rc.data(), itt.data());
        expect_sorted_with_partners(keys, ra, as_origins(rb), true);
        EXPECT_EQ(as_origins(rc), as_origins(rb));
        EXPECT_EQ(itt, as_origins(rb));
    }
}

TEST(SortingSort4D, HistoryEndsWithPresentDay)
{
    // The sampler's history points 0..N seen from one element before, as
    // the sampler passes them (n = N + 1); element 0 here stands for the
    // memory before the history.
    double timee[] = {FENCE, 0.0, 120.0, 35.0, 80.0};
    double temp[] = {FENCE, 10.0, 150.0, 60.0, 95.0};
    float offset[] = {-1.0f, 0.0f, 1.0f, 2.0f, 3.0f};
    int ttfixed[] = {-1, 0, 1, 0, 1};
    sort4D(4, timee, temp, offset, ttfixed);
    const double wantTime[] = {FENCE, 120.0, 80.0, 35.0, 0.0};
    const double wantTemp[] = {FENCE, 150.0, 95.0, 60.0, 10.0};
    const float wantOffset[] = {-1.0f, 1.0f, 3.0f, 2.0f, 0.0f};
    const int wantFixed[] = {-1, 1, 1, 0, 0};
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(timee[i], wantTime[i]) << i;
        EXPECT_EQ(temp[i], wantTemp[i]) << i;
        EXPECT_EQ(offset[i], wantOffset[i]) << i;
        EXPECT_EQ(ttfixed[i], wantFixed[i]) << i;
    }
}

TEST(SortingSort2, DescendingCarryingInts)
{
    for (const auto& keys : KEY_CASES) {
        auto ra = framed_keys<double>(keys);
        auto rb = framed_origins<int>(keys.size());
        sort2(int(keys.size()), ra.data(), rb.data());
        expect_sorted_with_partners(keys, ra, rb, true);
    }
}

TEST(SortingSort2R, DescendingCarryingDoubles)
{
    for (const auto& keys : KEY_CASES) {
        auto ra = framed_keys<double>(keys);
        auto rb = framed_origins<double>(keys.size());
        sort2R(int(keys.size()), ra.data(), rb.data());
        expect_sorted_with_partners(keys, ra, as_origins(rb), true);
    }
}

TEST(SortingSort3D, DescendingCarryingTwoArrays)
{
    for (const auto& keys : KEY_CASES) {
        auto ra = framed_keys<double>(keys);
        auto rb = framed_origins<double>(keys.size());
        auto rc = framed_origins<double>(keys.size());
        testing::internal::CaptureStdout();
        sort3D(int(keys.size()), ra.data(), rb.data(), rc.data());
        testing::internal::GetCapturedStdout();
        expect_sorted_with_partners(keys, ra, as_origins(rb), true);
        EXPECT_EQ(rc, rb);
    }
}

TEST(SortingSort4R, DescendingCarryingThreeArrays)
{
    for (const auto& keys : KEY_CASES) {
        auto ra = framed_keys<double>(keys);
        auto rb = framed_origins<double>(keys.size());
        auto rc = framed_origins<double>(keys.size());
        auto rd = framed_origins<double>(keys.size());
        sort4R(int(keys.size()), ra.data(), rb.data(), rc.data(), rd.data());
        expect_sorted_with_partners(keys, ra, as_origins(rb), true);
        EXPECT_EQ(rc, rb);
        EXPECT_EQ(rd, rb);
    }
}

TEST(SortingSort3D, PrintsTheInputBeforeSorting)
{
    double ra[] = {0.0, 2.5, -1.0, 3.0};
    double rb[] = {0.0, 10.0, 20.0, 30.0};
    double rc[] = {0.0, 0.125, 1.5, -7.0};
    testing::internal::CaptureStdout();
    sort3D(3, ra, rb, rc);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "In 1 2.500000 10.000000 0.125000\n"
              "In 2 -1.000000 20.000000 1.500000\n"
              "In 3 3.000000 30.000000 -7.000000\n");
    EXPECT_EQ(ra[1], 3.0);
    EXPECT_EQ(rc[1], -7.0);
}

TEST(SortingSort, AscendingDoubles)
{
    for (const auto& keys : KEY_CASES) {
        auto ra = framed_keys<double>(keys);
        sort(int(keys.size()), ra.data());
        expect_sorted(keys, ra, false);
    }
}

TEST(SortingSortF, AscendingFloats)
{
    for (const auto& keys : KEY_CASES) {
        auto ra = framed_keys<float>(keys);
        sortF(int(keys.size()), ra.data());
        expect_sorted(keys, ra, false);
    }
}

TEST(SortingHeapSorts, FewerThanTwoElementsAreLeftAlone)
{
    for (int n : {0, 1, -3}) {
        double ra[] = {5.0, 1.0, 9.0};
        double rb[] = {6.0, 2.0, 8.0};
        double rc[] = {7.0, 3.0, 4.0};
        float rf[] = {5.0f, 1.0f, 9.0f};
        int ri[] = {1, 2, 3};
        sort4D(n, ra, rb, rf, ri);
        sort2(n, ra, ri);
        sort2R(n, ra, rb);
        testing::internal::CaptureStdout();
        sort3D(n, ra, rb, rc);
        testing::internal::GetCapturedStdout();
        sort(n, ra);
        sortF(n, rf);
        EXPECT_EQ(std::vector<double>(ra, ra + 3), (std::vector<double>{5.0, 1.0, 9.0})) << n;
        EXPECT_EQ(std::vector<double>(rb, rb + 3), (std::vector<double>{6.0, 2.0, 8.0})) << n;
        EXPECT_EQ(std::vector<float>(rf, rf + 3), (std::vector<float>{5.0f, 1.0f, 9.0f})) << n;
        EXPECT_EQ(std::vector<int>(ri, ri + 3), (std::vector<int>{1, 2, 3})) << n;
    }
}

TEST(SortingPiksrt, AscendingFromElementZero)
{
    for (const auto& keys : KEY_CASES) {
        std::vector<float> arr;
        for (double k : keys)
            arr.push_back(float(k));
        std::vector<float> want = arr;
        std::stable_sort(want.begin(), want.end());
        arr.push_back(float(FENCE));
        piksrt(int(keys.size()), arr.data());
        EXPECT_EQ(arr.back(), float(FENCE)) << describe(keys);
        arr.pop_back();
        EXPECT_EQ(arr, want) << describe(keys);
    }
}

TEST(SortingPiksrt, EqualValuesKeepTheirOrder)
{
    // +0 and -0 compare equal but can be told apart by their sign bit.
    float arr[] = {0.0f, 1.0f, -0.0f, -1.0f, 0.0f, -0.0f};
    piksrt(6, arr);
    EXPECT_EQ(arr[0], -1.0f);
    EXPECT_EQ(arr[5], 1.0f);
    const bool wantNegative[] = {false, true, false, true};
    for (int i = 0; i < 4; i++)
        EXPECT_EQ(std::signbit(arr[i + 1]), wantNegative[i]) << i;
}

TEST(SortingPiksrt, FewerThanTwoElementsAreLeftAlone)
{
    float arr[] = {3.0f, 1.0f};
    piksrt(1, arr);
    piksrt(0, arr);
    EXPECT_EQ(arr[0], 3.0f);
    EXPECT_EQ(arr[1], 1.0f);
}

} // namespace
