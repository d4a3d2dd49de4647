#pragma once
// Reading of outside count files into the count sheet: HeFTy count exports
// (external detector, or laser ablation with or without a zeta s.e. line),
// TrackKey grain files (".GRA") and EarthChem data files ("-earthchem").
// Reading is separate from the sheet so that a file's contents can be
// checked before anything in the sheet changes.

#include <QString>
#include <QStringList>
#include <QVector>

namespace count_import {

enum Kind { HeFTyKind = 1, TrackKeyKind = 2, EarthChemKind = 3 };
enum { MaxGrains = 500, MaxLaGrains = 200 };

struct Grain
{
    int line = 0; // where the grain stands in the file
    double ns = 0.0;
    double ni = 0.0;
    QString nsText, niText; // as read
    bool hasComposition = false;
    double composition = 0.0;
    QString compositionText;
    bool laserAblation = false; // ni is the age (or equivalent count); errors below
    double niErr = 0.0;
    double age = 0.0;
    double ageError = 0.0;
};

struct Result
{
    int kind = HeFTyKind;
    char variant = 0;          // 'E', 'L', 'M' for HeFTy files
    bool complete = false;     // false: an EarthChem file holding no counts
    QString runName;           // HeFTy: the first line
    QString sampleName;        // shown in the sample-name field
    bool hasCalibration = false;
    double zeta = 0.0, rhoD = 0.0, nd = 0.0;
    int calibrationLine = 0;   // the rho-d line
    bool hasElevation = false;
    double elevation = 0.0;
    bool hasStratUpper = false, hasStratLower = false;
    float stratUpper = -1.0f, stratLower = -1.0f;
    int inUCL = -1;            // -1: unchanged
    int kinPar = -2;           // -2: unchanged
    bool compositions = false; // some grain carries a composition
    bool marrick = false;      // a HeFTy "zeta s.e." line
    QVector<Grain> grains;
    QString openedFileName;
    int fileOpened = 1;
    // Columns of the grain table that are not read, named once for the user;
    // empty when every column is read.
    QString notice;
    // What makes the file unreadable ("line N: why"), a value no sample can
    // have or grains missing: the whole file is refused and nothing of it
    // reaches the sheet.
    QString refusal;
};

int kindOf(const QString &fileName);

// An outside file's line as blank-separated fields, white space reduced: in
// a tab-separated line an empty cell stays an empty field in its column (two
// blanks in a row), and the cells past the last one filled are no fields.
QString fieldsOfLine(const QString &line);

// A file's lines as it has them (decodeOutsideText: in the lab's encoding,
// lone carriage returns ending lines too); none for bytes that are no text.
QStringList fileLines(const QByteArray &bytes);
// A line cleaned up: tabs to blanks, white space reduced (an empty cell
// between tabs stays an empty field: two blanks), commas to tabs (TrackKey;
// the other kinds keep theirs for the fields to judge).
QString cleanLine(const QString &line, int kind);
// The clean-up copy's lines: the file's lines cleaned up.
QStringList cleanLines(const QByteArray &bytes, int kind);

// Token k of a cleaned line (split at single blanks), and its number.
QString token(const QStringList &tokens, int k);
double number(const QStringList &tokens, int k);

// Reads the file's lines (fileLines). A grain table's columns are what its
// header names; a row of another width than its header is refused. Counts
// must be whole numbers of tracks (at most MOST_TRACKS_PER_GRAIN in a
// grain), zeta and rho-d positive, every number decimal and finite;
// otherwise Result::refusal says which line.
Result parse(const QStringList &lines, int kind, const QString &fileName);

} // namespace count_import
