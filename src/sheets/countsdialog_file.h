#pragma once
// Layout of the count sheet's working file "MCMCCOUNTS.txt": number formats
// of the writer and a checked reading of the file into its parts.

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

namespace counts_file {

enum { MaxGrains = 500, MaxGroups = 20 };

QString formatDefault(double v); // printf %g
QString formatRhoD(double v);    // %#.6g, or %#.8g above 100000
QString formatFixed(double v);   // %f
QStringList splitFields(const QString &line);

struct Contents
{
    QString name;
    QStringList location;
    bool headerOnly = false; // only the two lines that every sheet shares
    int grains = 0;
    QString zeta, rhoD, nd;
    double kinAv = 0.0, kinSD = 0.0;
    QString kineticText; // the line's first two fields as the file writes them
    int kinPar = -1; // the kind an import named; -1: none
    bool compositions = false; // line 4 holds a composition mean and spread
    bool bounds = false;       // the group block holds composition bounds
    int groups = 0;
    double lower[MaxGroups] = {}, upper[MaxGroups] = {};
    int size[MaxGroups] = {};
    double groupAge[MaxGroups] = {}, groupChi[MaxGroups] = {};
    QString centralAge;
    QList<QStringList> rows; // grain lines split at single spaces
};

// What the run would refuse in a count sheet about to be saved with grains:
// the field ("zeta", "row 3, Ni") and why, or empty. zeta, rho-d and Nd are
// the texts typed; rows hold the Ns, Ni and composition texts (an empty
// composition is none) by the row number the sheet shows.
QString valueOutsideLimits(const QString &zeta, const QString &rhoD, const QString &nd,
                           const QMap<int, QStringList> &rows);

// What the run would refuse in one grain's Ns, Ni and composition texts (an
// empty composition is none), naming the cell by the row number the sheet
// shows ("row 3, Ni: ..."); empty when the grain reads.
QString grainFault(int row, const QStringList &fields);

// Reads the file's lines into *c. False, with the line and the fault in
// *error, for a file that lacks its sample name, ends before the lines that its
// counts announce, or announces more grains or groups than the sheet holds.
bool parse(const QStringList &lines, Contents *c, QString *error);

} // namespace counts_file
