#pragma once
// The one reading of a count table into its grains, which the count sheet's
// statistics, mean composition, plots, saved file and OK all take. The
// table's columns are declared once per layout and read through the sheets'
// column rule (sheet_columns.h): a row whose declared cells are all empty is
// no grain, nor is a grain counted without tracks (both counts 0, which tells
// nothing of its age); any other row is a grain that reads or is refused
// naming its row, column and text, never dropped or turned into another
// number.

#include "sheet_columns.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace count_grains {

// The declared columns of a table layout and where the grain's values stand
// among them.
struct Layout
{
    QVector<sheet::Column> columns;
    int composition = 2; // the declared column of the composition
    int ageError = -1;   // the declared column of a laser-ablation age's error; -1: none
};

// External-detector counts: Ns and Ni tracks counted (digits only, whole
// numbers), the composition optional. niEquivalents: Ni holds laser-ablation
// equivalents, decimals that the conversion made.
Layout countLayout(bool niEquivalents = false);
// Laser-ablation ages typed beside Ns: the age (read where Ni stands), its
// error and the composition.
Layout laserLayout();

// The layout with its composition required: a grain without one cannot be
// placed in a composition group.
Layout withCompositionRequired(Layout layout);

// A table row's cells as typed: Ns, Ni and the composition (empty: none).
struct RowCells
{
    QString ns, ni, composition;
};

struct Grain
{
    int row = 0; // the table row, from 0
    double ns = 0.0, ni = 0.0;
    bool hasComposition = false;
    double composition = 0.0;
    QString nsText, niText, compositionText; // as typed, blanks at the ends removed
    double ageError = 0.0; // the laser-ablation age's error (Ma); 0 where the layout or the grain has none
};

struct Grains
{
    QVector<Grain> grains;  // the rows that read, in table order
    QString refusal;        // the first refused cell ("row 2, Ni: ..."), or empty
    int refusedRows = 0;    // rows with text that do not read
};

// The grains of rows given as their declared cells' texts.
Grains read(const QVector<QStringList> &rows, const Layout &layout);
// The grains of rows of external-detector counts.
Grains read(const QVector<RowCells> &rows);

} // namespace count_grains
