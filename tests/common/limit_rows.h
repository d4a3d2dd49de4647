#pragma once
// The one table of the limits every reader holds (src/common/core/input_limits.h),
// crossed with every reader of a sample's values: each row is a quantity of
// the limits table with values just inside (read) and just outside
// (refused naming the file and line, or the field typed into), and the
// readers that carry the quantity. Both crossing tests take their rows from
// here: the Qt-free one (Corvane's sample file reader with its He analyses,
// Tessalyn's grain file reader, Corvane reading Tessalyn's export) and the
// window one (each count-import format, the HeFTy conversion, the count and
// He sheets). A new limit gets its row here; a new reader its column, and
// its readers' bit in the rows it carries.
//
// A reader that is not in a row's set does not carry that quantity (the He
// sheet has no zeta, a HeFTy count export no elevation): that is written
// in the row, not left out by a test.

#include <cctype>
#include <string>
#include <vector>

namespace limit_table {

// The columns.
enum Reader : unsigned {
    EngineSampleFile = 1u << 0,  // Corvane's sample file, He analyses included
    TessalynGrainFile = 1u << 1, // Tessalyn's grain file
    TessalynExport = 1u << 2,    // Corvane reading the component file Tessalyn exports
    HeftyCountExport = 1u << 3,  // count import: HeFTy external-detector export
    HeftyLaserExport = 1u << 4,  // count import: HeFTy laser-ablation export
    HeftyLaserZetaSe = 1u << 5,  // count import: HeFTy laser-ablation export with a zeta s.e. line
    TrackKeyGra = 1u << 6,       // count import: TrackKey grain file (.GRA)
    EarthChemFile = 1u << 7,     // count import: EarthChem data file
    HeftyConversion = 1u << 8,   // "Convert HeFTy to Corvane data file(s)"
    CountSheet = 1u << 9,        // typed into the count sheet
    HeSheet = 1u << 10,          // typed into the He sheet
};

// The engine-side columns and the window-side ones.
constexpr unsigned QtFreeReaders = EngineSampleFile | TessalynGrainFile | TessalynExport;
constexpr unsigned CountImports = HeftyCountExport | HeftyLaserExport | HeftyLaserZetaSe | TrackKeyGra | EarthChemFile;
constexpr unsigned WindowReaders = CountImports | HeftyConversion | CountSheet | HeSheet;

// Readers of a sample's fission-track counts and its calibration.
constexpr unsigned CountCalibrationReaders =
    QtFreeReaders | HeftyCountExport | TrackKeyGra | EarthChemFile | HeftyConversion | CountSheet;
// The same, where the value is a file's text (a field typed into takes
// digits only, so these rows are no sheet's).
constexpr unsigned CountFileReaders = CountCalibrationReaders & ~unsigned(CountSheet);

enum class Quantity {
    Elevation,
    ConstraintLines,
    Zeta,
    RhoD,
    Nd,
    Ns,
    Ni,
    Dpar,
    GrainComposition,
    TrackLength,
    CAxisAngle,
    StratigraphicAge,
    HeAge,
    HeAgeError,
    Uranium,
    Thorium,
    Samarium,
    GrainRadius,
};

// A value another quantity of the row takes, so that the row's values meet
// only the bound the row is about.
struct Setting {
    Quantity quantity;
    const char *value;
};

struct LimitRow {
    const char *name;
    Quantity quantity; // the value the row varies
    std::vector<const char *> inside, outside;
    unsigned readers; // the columns that carry the quantity
    std::vector<Setting> base = {};
    // Refused where the reader dates the grains (a value worked out from
    // several), not where the varied value stands.
    bool dated = false;
};

inline const std::vector<LimitRow> &limitRows()
{
    static const std::vector<LimitRow> rows = {
        // LARGEST_ELEVATION_M: a depth is a negative elevation.
        {"elevation (m)", Quantity::Elevation, {"50000", "-50000", "0"}, {"50001", "-1e6", "1e30", "50000.001"},
         QtFreeReaders | EarthChemFile | CountSheet | HeSheet},
        // MOST_CONSTRAINT_LINES: up to five boxes and the present day.
        {"constraint lines", Quantity::ConstraintLines, {"2", "6"}, {"-5", "99999", "7"}, QtFreeReaders},
        // LARGEST_ZETA.
        {"zeta", Quantity::Zeta, {"10000", "1"}, {"10000.01", "1e30"},
         CountCalibrationReaders | HeftyLaserExport | HeftyLaserZetaSe},
        // LARGEST_RHO_D, with a zeta of 1 (yr cm2) so that the grains date
        // within the age of the Earth.
        {"rho-d", Quantity::RhoD, {"100000000"}, {"100000001", "1e30"}, CountCalibrationReaders,
         {{Quantity::Zeta, "1"}}},
        // FEWEST_DOSIMETER_TRACKS, MOST_DOSIMETER_TRACKS.
        {"Nd", Quantity::Nd, {"1", "10000000"}, {"0.5", "10000001"}, CountCalibrationReaders},
        // A count written with points between thousands is no count of 5.
        {"Nd written with a point", Quantity::Nd, {"5000.000", "5.0"}, {"5.000", "1.000.000"}, CountFileReaders},
        // MOST_TRACKS_PER_GRAIN: Ns + Ni of one grain.
        {"tracks of one grain (Ns + Ni)", Quantity::Ni, {"90000"}, {"90001", "1e30"}, CountCalibrationReaders,
         {{Quantity::Ns, "10000"}}},
        {"Ni written with a point", Quantity::Ni, {"20.000000", "20"}, {"1.000", "20.000"}, CountFileReaders},
        // OLDEST_TIME_MA: zeta 1e4 and rho-d 1e8 date Ns/Ni 10/20 to some
        // 23,700 Ma.
        {"counts dated past the Earth's age", Quantity::RhoD, {"1000000"}, {"100000000"}, CountCalibrationReaders,
         {{Quantity::Zeta, "10000"}}, true},
        // KineticParameterRange(0): a grain's Dpar (um).
        {"Dpar (um)", Quantity::Dpar, {"10", "0.5"}, {"10.01", "-0.5", "1e30"},
         HeftyCountExport | HeftyLaserExport | TrackKeyGra | EarthChemFile | HeftyConversion},
        // The same bound for a grain's composition in a sample or grain file,
        // of the kind the file names (Dpar here); negative marks none.
        {"grain composition in a file (Dpar, um)", Quantity::GrainComposition, {"10", "0.5", "-0.5"},
         {"10.01", "1e30"}, QtFreeReaders},
        // LONGEST_TRACK_UM, LARGEST_C_AXIS_ANGLE.
        {"track length (um)", Quantity::TrackLength, {"25", "0.5"}, {"25.01", "-1", "1e30"},
         EngineSampleFile | HeftyConversion},
        {"c-axis angle (degrees)", Quantity::CAxisAngle, {"90", "0"}, {"90.01", "-1", "1e30"},
         EngineSampleFile | HeftyConversion},
        // OLDEST_TIME_MA for a stratigraphic age.
        {"stratigraphic age (Ma)", Quantity::StratigraphicAge, {"4600", "0"}, {"4600.01", "-1", "1e30"},
         EarthChemFile | HeftyConversion},
        // OLDEST_TIME_MA, SMALLEST_AGE_ERROR_MA for a He age.
        {"He age (Ma)", Quantity::HeAge, {"4600", "0.01"}, {"4600.001", "5000", "1e30"}, EngineSampleFile | HeSheet},
        {"He age error (Ma)", Quantity::HeAgeError, {"0.000001", "4600"}, {"0.0000001", "4600.001", "1e30"},
         EngineSampleFile | HeSheet},
        // MOST_PPM for each parent.
        {"U (ppm)", Quantity::Uranium, {"1000000", "0"}, {"1000001", "1e30"}, EngineSampleFile | HeSheet},
        {"Th (ppm)", Quantity::Thorium, {"1000000", "0"}, {"1000001", "1e30"}, EngineSampleFile | HeSheet},
        {"Sm (ppm)", Quantity::Samarium, {"1000000", "0"}, {"1000001", "1e30"}, EngineSampleFile | HeSheet},
        // SMALLEST_GRAIN_RADIUS_UM, LARGEST_GRAIN_RADIUS_UM: a spherical grain.
        {"He grain radius (um)", Quantity::GrainRadius, {"1", "10000"}, {"0.99", "10000.1", "1e30"},
         EngineSampleFile | HeSheet},
    };
    return rows;
}

// The rows that any of the readers carries.
inline std::vector<LimitRow> rowsReadBy(unsigned readers)
{
    std::vector<LimitRow> rows;
    for (const LimitRow &row : limitRows())
        if (row.readers & readers)
            rows.push_back(row);
    return rows;
}

// The value of quantity q in the row's files: the row's base setting, or
// the reader's own sound value.
inline std::string baseValue(const LimitRow &row, Quantity q, const std::string &sound)
{
    for (const Setting &s : row.base)
        if (s.quantity == q)
            return s.value;
    return sound;
}

// A row's name as a test name.
inline std::string rowTestName(const LimitRow &row)
{
    std::string name;
    for (const char *p = row.name; *p; p++)
        name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
    return name;
}

} // namespace limit_table
