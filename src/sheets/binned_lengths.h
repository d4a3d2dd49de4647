#pragma once
// Individual track lengths drawn from a histogram of 20 one-micron classes
// so that they reproduce a given mean track length (MTL) and standard
// deviation (SD): repeated draws, uniform within each class, of which the
// one closest to both targets is kept.

#include <vector>

class SheetRandom;

const int LengthClasses = 20;

struct BinnedDrawRule
{
    int limit = 1000;        // draws at most
    double startMean = 0.0;  // a draw is kept when both its distances are
    double startSD = 0.0;    //   below these and below those of the kept one
    // Spread of a draw: population variance (divisor n) kept with its
    // differences in single precision, else the sample SD (divisor n - 1).
    bool populationVariance = false;
};

struct BinnedDraw
{
    std::vector<double> lengths; // class 0 first; zeros when no draw was kept
    double mean = 0.0, sd = 0.0; // of the kept draw
    int draws = 0;               // draws made
};

// Draws stop early once a draw lies within 0.01 of targetMean and 0.005 of
// targetSD.
BinnedDraw drawBinnedLengths(const int counts[LengthClasses], double targetMean, double targetSD,
                             const BinnedDrawRule &rule, SheetRandom &random);
