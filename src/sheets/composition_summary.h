#pragma once
// A sample's mean composition and its spread, from the compositions its
// grains hold: the one computation behind the count sheet's composition
// line, whether the compositions were typed, pasted or read from a count
// file, so that each way gives the run the same kinetic value.

#include <vector>

struct CompositionSummary
{
    int count = 0;     // grains holding a composition
    double mean = 0.0;
    double sd = 0.0;   // sample standard deviation; 0 for a single grain
};

CompositionSummary summariseCompositions(const std::vector<double> &values);
