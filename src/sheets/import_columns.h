#pragma once
// The columns of other programs' files that this program reads: the HeFTy
// and EarthChem count and length files the sheets import, and the HeFTy
// exports that Convert HeFTy turns into sample files. A file's column is
// what its header names, never where it stands. Each format declares the
// columns it reads by name (with the spellings and units accepted), as the
// sheets declare theirs; the header maps each column of the file to one of
// them, and every data row is read through that map:
// - a column the format does not know is not read, and is named once;
// - a column the format needs that the header does not name, a name given
//   twice, or two columns of one quantity (Dpar beside Cl) refuse the file
//   naming the header's line;
// - a row of another width than its header refuses the file naming the
//   row's line: a value is never taken from a neighbouring column. In a
//   tab-separated row an empty cell is an empty field in its column, and
//   empty cells past the header's width are no fields.

#include <QString>
#include <QStringList>
#include <QVector>

namespace import_columns {

// What a column holds.
enum class Quantity {
    Ns,            // spontaneous tracks counted
    Ni,            // induced tracks counted
    Area,          // area counted or ablated
    Ratio,         // laser ablation: 238U/43Ca ratio or U (ppm)
    RatioError,    // its error
    Age,           // a grain's age (Ma)
    AgeErrorBelow, // its error below (-s)
    AgeErrorAbove, // its error above (+s)
    Length,        // a track's length (um)
    Angle,         // its angle to the c axis (degrees)
    Kinetic,       // a kinetic value; its kind is the column's name
    Position       // where a track was measured (x, y, A): known, kept by no sheet
};

// The kind of a kinetic value, numbered as sample files number it.
enum KineticKind { NoKind = -1, Dpar = 0, ClApfu = 1, OhApfu = 2, ClWtPercent = 3, Rmr0 = 4, EffectiveCl = 5 };

enum class Use { Required, Optional, NotRead };

struct Reads
{
    Quantity quantity;
    Use use;
};

// A file format's columns: the quantities it reads, those it needs, those it
// knows and passes over. rowName names its data rows in messages ("grain row").
struct Format
{
    QString rowName;
    QVector<Reads> columns;
};

// The formats of the files read.
Format countColumns();       // external-detector counts (HeFTy, EarthChem): Ns, Ni, kinetic value
Format laserCountColumns();  // laser-ablation counts for the count sheet: Ns, area, ratio, its error, kinetic value
Format laserAgeColumns();    // laser-ablation grains for Convert HeFTy: Ns, age, its errors, kinetic value
Format trackColumns();       // a length sheet's tracks: length, angle, kinetic value
Format convertedTrackColumns(); // Convert HeFTy's tracks: length and angle, kinetic value

// The kind a column name gives a kinetic value ("Cl (wt%)": ClWtPercent), NoKind for another name.
int kineticKindOf(const QString &name);
// A kinetic kind as headers name it ("Cl (wt%)").
QString kineticName(int kind);

// A line's fields: split at tabs when it holds one (an empty cell is an
// empty field, blanks around a cell are dropped), else at runs of blanks.
QStringList lineFields(const QString &line);

// How a lab file's fields are separated: by tabs or blanks (as HeFTy and
// EarthChem write them), or by semicolons or commas (a spreadsheet's CSV,
// semicolons where the desktop writes decimal commas).
enum class Separator { TabsOrBlanks, Semicolons, Commas };

// The separator of a file's lines: tabs or blanks when any line holds a
// tab; else semicolons, or else commas, when a line split at them names two
// or more columns known here (a header "Ns;Ni;Dpar"); else tabs or blanks
// (a blank-separated file's decimal commas part no fields).
Separator separatorOf(const QStringList &lines);
// The lines with their separator turned into tabs, so that every rule of
// the tab-separated files holds for them: a semicolon file keeps its
// decimal commas inside its fields, a comma-separated file has none.
QStringList tabSeparated(const QStringList &lines, Separator separator);
// What a refusal of a file so read adds, naming its separator; empty for
// tabs or blanks.
QString separatorNote(Separator separator);

// A header mapped onto a format.
class Header
{
public:
    int line = 0;           // the header's line in the file, from 1
    QStringList names;      // the file's columns as the header names them
    QStringList notRead;    // the names of columns this format does not know, in file order
    QString refusal;        // why the header reads no file ("line 6: ..."), or empty

    bool ok() const { return refusal.isEmpty(); }
    int width() const { return int(names.size()); }
    // The file column holding q, or -1 when the header names none.
    int column(Quantity q) const;
    bool has(Quantity q) const { return column(q) >= 0; }
    // The kind of the kinetic column (NoKind: no such column).
    int kineticKind = NoKind;
    // The name the header gives q's column (for messages), or q's own.
    QString nameOf(Quantity q) const;

    // The fields of a data row at file line lineNumber, one per column;
    // false with *refusal ("line 9: 3 fields, ...") when it has another width.
    bool rowFields(const QString &rowLine, int lineNumber, QStringList *fields, QString *refusal) const;
    // A row's field of q, empty when the header names no such column.
    QString field(const QStringList &fields, Quantity q) const;

    // The columns passed over as unknown, named for the user once
    // ("line 6: the column "note" is not read: ..."); empty when none.
    QString notReadNotice() const;

private:
    QVector<int> m_columnOf; // per quantity
    QString m_rowName;
    friend Header readHeader(const QString &, int, const Format &);
};

// Maps a header line (at file line lineNumber) onto a format.
Header readHeader(const QString &headerLine, int lineNumber, const Format &format);

// What a sheet's import brings: grains (the count sheet) or tracks (the
// length sheet), from a table below its header, a file that has no such
// table, or the bins of a binned length file.
enum class Brought { Grains, Tracks };
enum class BroughtFrom { Table, NoTable, Bins };

// The one rule of every file a sheet imports, in every format: a file that
// brings no grain or track (a header and no row: what EarthChem gives for a
// sample without lengths, an export cut short) is refused naming why, and
// the sheet keeps what it holds. Why, for `count` rows read; empty when there
// are some.
QString nothingBroughtRefusal(Brought what, int count, BroughtFrom from = BroughtFrom::Table);

// A measured value as lab files write it: a lone comma, as a decimal-comma
// desktop writes it, stands for the point; commas anywhere else (two of
// them, or beside a point) make no decimal number. False when it is none.
bool decimalText(QString text, double *v);

} // namespace import_columns
