#pragma once
// The one reading of a count table into its grains, which the count sheet's
// statistics, mean composition, plots, saved file and OK all take. A row is
// no grain only when its count cells are empty or both 0 (a grain counted
// without tracks, which tells nothing of its age); any other text in them
// makes a grain, which reads or is refused naming its cell, never dropped.

#include <QString>
#include <QVector>

namespace count_grains {

// A table row's cells as typed: Ns, Ni (or a laser-ablation Ni) and the
// composition (empty: none).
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
};

struct Grains
{
    QVector<Grain> grains;  // the rows that read, in table order
    QString refusal;        // the first refused cell ("row 2, Ni: ..."), or empty
    int refusedRows = 0;    // rows whose counts are typed but do not read
};

// Empty count cells, or counts that both read as 0.
bool isNoGrain(const RowCells &cells);

Grains read(const QVector<RowCells> &rows);

} // namespace count_grains
