#pragma once
// Units shared by every forward model of the engine: one Kelvin offset and
// one year, so that no model converts a temperature or a duration its own way.

constexpr double KELVIN_OFFSET = 273.15;                  // 0 deg C in kelvin
constexpr double SECONDS_PER_YEAR = 365.25 * 86400.0;     // Julian year
constexpr double SECONDS_PER_MYR = SECONDS_PER_YEAR * 1.0e6;
