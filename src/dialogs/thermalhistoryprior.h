#pragma once
// The prior form of the thermal-history prior file "MTdata.txt" as the prior
// dialog reads and writes it: a whole file is parsed and checked before any
// field of the dialog changes, so a damaged file is reported with its line and
// leaves the dialog as it was.

#include <QString>
#include <QStringList>
#include <QVector>

// Box lines of the dialog: the general line and at most five constraint lines.
constexpr int PRIOR_DIALOG_BOXES = 5;
constexpr int PRIOR_MIN_COUNT = 2;
constexpr int PRIOR_MAX_COUNT = PRIOR_MIN_COUNT + PRIOR_DIALOG_BOXES;

// The field texts of a prior file, line by line, blanks and tabs normalised.
struct PriorFileContents {
    int count = PRIOR_MIN_COUNT;     // line 1: 2 + the number of constraint lines
    QStringList general;             // line 2: 4 (older layout), 6 or 7 fields
    QVector<QStringList> boxes;      // count - 2 lines of 4 fields
    QStringList presentDay;          // 2 fields
    QStringList offsets;             // 5 fields: switch, mean, range, present mean, present range
    int offsetMode = 0;              // last line: 1 gradients (deg C/km), 0 offsets (deg C)
};

enum class PriorRead { Loaded, OpenFailed, Malformed };

// Reads path into contents. OpenFailed leaves the device's error in *error;
// Malformed puts there "line N: what is wrong". contents is only complete
// after Loaded.
PriorRead readPriorFile(const QString &path, PriorFileContents &contents, QString *error);

// The same check of a prior's lines that stand from line firstLine of some
// file (a run file records the prior it ran with): false with "line N: what
// is wrong" in *error, N counted in that file.
bool parsePriorLines(const QStringList &lines, int firstLine, PriorFileContents &contents, QString *error);

// The fourth field of a constraint line: a minus sign before the range's
// magnitude, which marks the line as a fixed constraint for the sampler
// (a typed "-10" gives "-10", not "--10").
QString constraintRangeField(const QString &rangeText);

// The second field of the present-day line: the range as typed when it is a
// free range (0.001 or more), else a minus sign before its magnitude, which
// fixes the present-day temperature at the mean.
QString presentDayRangeField(const QString &rangeText);

// The rate tolerance as the file holds it: the text's single-precision value
// with at most 6 significant digits ("2.50" gives "2.5", "" or "FH" gives "0").
QString toleranceField(const QString &toleranceText);

// Whether the file holds a thermal history of single points rather than a
// prior: a count line, then as many lines of time and temperature (and, for
// a profile, an offset), as the drawing window and a forward run leave it;
// or such a history as a run summary lists it and a summary opened for
// plotting gives it back: each point a box without time or temperature
// range, then the present day without range.
bool holdsDrawnHistory(const QString &path);
