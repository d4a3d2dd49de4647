#pragma once
// A profile whose samples give their own present-day temperatures has no
// present-day offset to sample: the run summary writes, in the offset field
// of a history's present-day point, 1000 plus the lowest sample's sampled
// present-day temperature. Every reader and writer of that field goes
// through these functions, so that they agree on which values are marks.

#include "input_limits.h"

constexpr double PRESENT_DAY_MARK = 1000.0;

// The mark of the coldest temperature there is: every marked value lies at
// or above it, so a present-day temperature below 0 C is read back too. No
// real offset between the samples of a profile comes near it.
constexpr double SMALLEST_PRESENT_DAY_MARK = PRESENT_DAY_MARK + LOWEST_TEMPERATURE_C;

inline double MarkPresentDayTemperature(double temperature) { return temperature + PRESENT_DAY_MARK; }

inline bool IsPresentDayMark(double offset) { return offset >= SMALLEST_PRESENT_DAY_MARK; }

// The lowest sample's present-day temperature a mark holds.
inline double PresentDayTemperatureOfMark(double offset) { return offset - PRESENT_DAY_MARK; }
