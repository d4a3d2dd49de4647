#pragma once
#include <cmath>

// Physical limits of what the input files may say. The readers refuse a value
// outside them with the file and line: such a value is a typing slip, and the
// run would otherwise size its arrays by it or carry an impossible value into
// the forward models.

constexpr double OLDEST_TIME_MA = 4600.0;      // the age of the Earth
constexpr double LOWEST_TEMPERATURE_C = -273.15;  // absolute zero
constexpr double HIGHEST_TEMPERATURE_C = 2000.0;  // far above any rock that keeps a date
// A temperature difference (offset) or gradient (deg C/km) can span at most
// the whole temperature range.
constexpr double WIDEST_OFFSET_C = HIGHEST_TEMPERATURE_C - LOWEST_TEMPERATURE_C;
// A value computed from a centre and a range (for example 1000.1 + 999.9) may
// pass a limit by a rounding error: that much is not counted.
constexpr double LIMIT_ROUNDING = 1e-9;

// A box of the thermal-history prior, centre +- half-range on each axis (the
// range's sign only marks a fixed box), lies within these limits; a time
// box may reach below 0 Ma (the sampler moves it up), so only its centre
// must not. The sampler and the prior dialog judge a prior file alike.
inline double AbsoluteValue(double v) { return v < 0 ? -v : v; }
inline bool TemperatureBoxReachesBelowZeroKelvin(double centre, double half)
{
    return centre - AbsoluteValue(half) < LOWEST_TEMPERATURE_C - LIMIT_ROUNDING;
}
inline bool TemperatureBoxReachesTooHot(double centre, double half)
{
    return centre + AbsoluteValue(half) > HIGHEST_TEMPERATURE_C + LIMIT_ROUNDING;
}
inline bool TimeBoxReachesBeyondTheEarth(double centre, double half)
{
    return centre + AbsoluteValue(half) > OLDEST_TIME_MA + LIMIT_ROUNDING;
}
// A sample's deposition box (a constraint line of its file) dates when the
// sample reached the surface: unlike a prior box it may not reach past the
// present, where the run would draw a deposition still to come and drop the
// box from that history. Its temperature may pass 0 C (a cold surface) down
// to absolute zero.
inline bool DepositionBoxReachesPastThePresent(double time, double range)
{
    return AbsoluteValue(range) > AbsoluteValue(time) + LIMIT_ROUNDING;
}
inline bool OffsetTooWide(double mean, double range)
{
    return AbsoluteValue(mean) + AbsoluteValue(range) > WIDEST_OFFSET_C + LIMIT_ROUNDING;
}

// Reference samples of a profile less than 0.1 m apart in elevation (the
// spans are kept in km) stand at one height: there is no temperature offset
// between them to sample, and no offset history to show.
constexpr double LEAST_PROFILE_HEIGHT_KM = 1e-4;
inline bool ProfileHasHeight(double elevationDiffKm)
{
    return AbsoluteValue(elevationDiffKm) >= LEAST_PROFILE_HEIGHT_KM;
}

// An age error divides the misfit, which the models square in single
// precision: an error below a year (or an age past the age of the Earth)
// would make it infinite.
constexpr double SMALLEST_AGE_ERROR_MA = 1e-6;
// A single grain's date (Tessalyn's grain files) is never known to better
// than a thousand years.
constexpr double SMALLEST_GRAIN_AGE_ERROR_MA = 1e-3;

// Vitrinite reflectance (%Ro): meta-anthracite stays below about 12 %Ro, so
// an observation or a reflectance law past 100 %Ro is a slip of the pen (and
// a law of exp(a + b Fr) can otherwise pass the range of single precision).
constexpr double HIGHEST_REFLECTANCE = 100.0;
constexpr double SMALLEST_REFLECTANCE_ERROR = 1e-6;

// zeta (yr cm2) x rho-d (tracks/cm2) of a fission-track count, some 1e8 yr.
constexpr double SMALLEST_ZETA_RHOD = 1.0;

// The counting constants one by one. zeta is some hundreds of yr cm2 for the
// external detector and some tens for laser ablation; the dosimeter shows
// some 1e5 to 1e6 tracks/cm2 (its tracks overlap beyond about 1e7, and the
// laser-ablation calibration searches up to 1e8); Nd, the tracks counted on
// it, some thousands. Thirty times a zeta, or a dosimeter past the
// laser-ablation search, is a typing slip: grains counted under it date
// older than the Earth. The count sheet's fields, its imports and the run
// hold these same bounds.
constexpr double LARGEST_ZETA = 1e4;
constexpr double LARGEST_RHO_D = 1e8;
constexpr double MOST_DOSIMETER_TRACKS = 1e7;
// Nd is tracks counted: fewer than one is none, and divides every age error.
constexpr double FEWEST_DOSIMETER_TRACKS = 1.0;

// A sample's elevation (m; a depth below the surface is negative): the
// deepest borehole reaches some 12 km and the highest summit 9 km, so past
// 50 km it is a slip (feet taken for metres, a coordinate in its place). The
// count sheet's Z field and the count imports hold this bound.
constexpr double LARGEST_ELEVATION_M = 50000.0;
inline bool ElevationFits(double metres) { return AbsoluteValue(metres) <= LARGEST_ELEVATION_M; }

// Constraint lines a sample file holds: up to five deposition boxes and the
// present-day temperature.
constexpr int MOST_CONSTRAINT_LINES = 6;

// Counted grains and track lengths one sample file holds.
constexpr int MOST_COUNTED_GRAINS = 500;
constexpr int MOST_TRACK_LENGTHS = 2000;

// A laser-ablation spot (um2) lies on one grain, well below a square
// centimetre; its uranium signal, a ratio to calcium or a content in ppm, is
// at most MOST_PPM.
constexpr double LARGEST_LASER_SPOT_UM2 = 1e8;

// A composition (a grain's or a track's kinetic value, a composition-bin
// bound) is a Dpar, Cl, OH, rmr0 or effective Cl value: some units at most
// (the sheets write -100 for none). A magnitude past 100 is a slip.
constexpr double LARGEST_COMPOSITION = 100.0;
inline bool CompositionFits(double v) { return AbsoluteValue(v) <= LARGEST_COMPOSITION; }

// The field after the mean track length and after the length standard
// deviation: their errors (um), or, in Tessalyn's component files, the
// relative dispersion and the chi-square probability (%). Neither is scored;
// past 100 it is neither.
constexpr double LARGEST_SUMMARY_SPREAD = 100.0;
// Except after the mean track length of a Tessalyn component file: there a
// widely spread component's dispersion passes 100 %, and a component of one
// grain carries its age error or 95 % upper limit (Ma).
constexpr double LARGEST_MEAN_LENGTH_SPREAD = OLDEST_TIME_MA;

// A dated grain is some tens of microns across, well above a micron and well
// below a centimetre.
constexpr double SMALLEST_GRAIN_RADIUS_UM = 1.0;
constexpr double LARGEST_GRAIN_RADIUS_UM = 1e4;

// Tracks counted in one grain (Ns + Ni): a few thousand at most in practice.
// The count generators draw binomial deviates of this size in single
// precision, which loses its way (and never returns) far beyond it.
constexpr double MOST_TRACKS_PER_GRAIN = 1e5;

constexpr double LONGEST_TRACK_UM = 25.0;      // an unannealed fission track is about 16 um
constexpr double LARGEST_C_AXIS_ANGLE = 90.0;  // degrees

// The largest magnitude the run keeps: values are stored in single precision,
// where anything beyond reads as infinity.
constexpr double LARGEST_STORED_VALUE = 3.4028234663852886e38;  // FLT_MAX

// The history density grid (data sets + 1) x temperature rows x time columns
// of 4-byte counts that a run may take.
constexpr double GRID_MAX_CELLS = 268435456.0;  // 2^28: 1 GiB

// An error scale multiplies a datum's error: it is positive, and a factor of
// a million already leaves the datum without weight.
constexpr double LARGEST_ERROR_SCALE = 1e6;

// A concentration in ppm lies between none and the whole grain.
constexpr double MOST_PPM = 1e6;
// The He sheet's bound on He as its field and file take it (ncc per gram).
constexpr double MOST_HE_NCC_PER_GRAM = 1e15;

// What a measured kinetic parameter can be, by its code (0 Dpar um, 1 Cl
// apfu, 2 OH apfu, 3 Cl wt %, 4 rmr0, 5 effective Cl apfu). The anion site
// holds 2 apfu, which a pure chlorapatite's 6.8 wt % Cl fills; rmr0 below 1
// keeps (r - rmr0) / (1 - rmr0) finite; a Dpar past 10 um (measured values
// lie near 1 to 5) is a slip, one of 0 the sign of a sample without one. Effective Cl is a fitted quantity that may
// leave 0 to 2 apfu, so it only keeps within a unit of them.
struct KineticRange {
    double lo, hi;
    bool loOpen, hiOpen;
    const char* name;
    const char* unit;
};

inline KineticRange KineticParameterRange(int code)
{
    switch (code) {
    case 0: return {0.0, 10.0, false, false, "Dpar", "um"};
    case 1: return {0.0, 2.0, false, false, "Cl", "apfu"};
    case 2: return {0.0, 2.0, false, false, "OH", "apfu"};
    case 3: return {0.0, 7.0, false, false, "Cl", "wt %"};
    case 4: return {0.0, 1.0, false, true, "rmr0", ""};
    default: return {-1.0, 3.0, false, false, "effective Cl", "apfu"};
    }
}

inline bool KineticParameterFits(int code, double v)
{
    const KineticRange r = KineticParameterRange(code);
    return (r.loOpen ? v > r.lo : v >= r.lo) && (r.hiOpen ? v < r.hi : v <= r.hi);
}

// A zone of a zoned grain, or a point of a measured intra-grain profile,
// lies within its grain: no farther from the centre than the grain's
// corners, half the diagonal of its length, width and thickness (um; no
// thickness: a square section), or, for a grain given by its radius alone
// (no width), than that radius.
inline double OutermostGrainRadiusUm(double radius, double length, double width, double thickness)
{
    if (width == 0) return AbsoluteValue(radius);
    const double t = thickness > 0 ? thickness : width;
    return 0.5 * std::sqrt(length * length + width * width + t * t);
}

// The trapping energy Eb (kJ/mol) of a G2015 damage model that the run
// samples lies within the analysis's own range, given lower bound first:
// the chain's moves keep Eb within the range, so a start outside it would
// never be drawn back into it. The sample reader and the G2015 dialog hold
// the same rule.
inline bool EbRangeInOrder(double lower, double upper) { return lower <= upper; }
inline bool EbWithinItsRange(double eb, double lower, double upper) { return eb >= lower && eb <= upper; }

// An analysis's eU variation (%, its mineral line): the chain varies its eU
// within +- that share of the measured eU, which past 100 % would run
// negative. The He sheet's field and the sample reader hold this bound.
constexpr double LARGEST_EU_VARIATION_PERCENT = 100.0;
inline bool EUVariationFits(double percent) { return percent >= 0 && percent <= LARGEST_EU_VARIATION_PERCENT; }

// The He move varies one value of each analysis marked for resampling: its
// error scale when its error alone is marked; else, with its age marked, its
// eU variation, its G2015 Eb (a negative G2015 damage code) or its age. An
// error mark beside an eU variation or a sampled Eb asks for two: the He
// sheet holds it at OK and the sample reader refuses it.
inline bool HeSampledEb(int damageCode) { return damageCode <= -4 && damageCode >= -6; }
inline bool HeErrorMarkBesideVariation(bool ageMarked, bool errorMarked, double eUVariationPercent, int damageCode)
{
    return errorMarked && !ageMarked && (eUVariationPercent > 0 || HeSampledEb(damageCode));
}

// The He diffusion kinetics of an analysis as the He sheet and its G2015
// form take them: the frequency factor D0 (m2/s, some 1e-7 to 20 for the
// models in use) and the activation energy Ea (J/mol, some 1e5); and the
// trapping energy Eb (kJ/mol, some tens) of a G2015 damage model, which like
// an activation energy is a positive energy below 1000 kJ/mol. Past these
// bounds a value is a typing slip or a unit taken for another (Eb in J/mol).
constexpr double SMALLEST_HE_D0_M2_S = 1e-8;
constexpr double LARGEST_HE_D0_M2_S = 1e6;
constexpr double SMALLEST_HE_ACTIVATION_ENERGY_J_MOL = 0.1;
constexpr double LARGEST_HE_ACTIVATION_ENERGY_J_MOL = 1e6;
constexpr double LARGEST_TRAPPING_ENERGY_KJ_MOL = LARGEST_HE_ACTIVATION_ENERGY_J_MOL / 1000.0;
inline bool TrappingEnergyFits(double ebKJPerMol) { return ebKJPerMol >= 0 && ebKJPerMol <= LARGEST_TRAPPING_ENERGY_KJ_MOL; }

// The alpha-ejection stopping distance: some 5 to 35 um in apatite and
// zircon; 0 leaves the grain uncorrected.
constexpr double LONGEST_EJECTION_UM = 100.0;

// What the window forms and readers hold to beyond the sample file's own
// limits, so that none takes a value the run refuses later (naming its
// working copy instead of the user's file) or one no rock can have.
//
// The prior's general line: the largest heating or cooling rate (C/Ma) and
// the tolerance of that check (C) are magnitudes, the no-reheating field a
// flag. A negative rate or tolerance would forbid every history, a flag of 7
// would read as reheating forbidden.
inline bool PriorRateFits(double rate) { return rate >= 0 && rate <= LARGEST_STORED_VALUE; }
inline bool PriorRateToleranceFits(double tolerance)
{
    return tolerance >= 0 && tolerance <= LARGEST_STORED_VALUE;
}
inline bool NoReheatingFlagFits(long flag) { return flag == 0 || flag == 1; }

// A depth down a well or below the surface (m): the deepest borehole reaches
// some 12 km (a top at 1e30 m dated every sample above it to the present
// day). A sample's depth becomes its elevation in the sample file, so it
// holds the elevation's bound.
constexpr double DEEPEST_SAMPLE_M = LARGEST_ELEVATION_M;

// The smallest positive magnitude single precision keeps in full (FLT_MIN):
// a diffusivity D0 below it is stored as 0 or loses its digits, and the
// models' 1 / D0 passes the largest value they keep.
constexpr double SMALLEST_STORED_POSITIVE = 1.1754943508222875e-38;

// The kinetic means of a luminescence sample (its "OS" file). Natural dose
// rates are some 0.1 to 10 Gy/ka: a negative one empties no trap but fills
// it backwards, and a thousand is a slip. Trap depths are some 1 to 2 eV:
// above 0, and a trap deeper than 10 eV never empties in any rock. The
// kinetic order of the thermal loss lies near 1 to 3: 0 drains a trap at one
// rate however little it holds (below empty), and past 10 it is a slip.
constexpr double LARGEST_DOSE_RATE_GY_PER_KA = 1000.0;
constexpr double DEEPEST_TRAP_EV = 10.0;
constexpr double HIGHEST_KINETIC_ORDER = 10.0;
