#pragma once
// A sample's mean composition and its spread, from the compositions its
// grains hold: the one computation behind the count sheet's composition
// line, whether the compositions were typed, pasted or read from a count
// file, so that each way gives the run the same kinetic value.

#include <QString>
#include <QStringList>

#include <vector>

struct CompositionSummary
{
    int count = 0;     // grains holding a composition
    double mean = 0.0;
    double sd = 0.0;   // sample standard deviation; 0 for a single grain
};

CompositionSummary summariseCompositions(const std::vector<double> &values);

// The kind of a sheet working file's composition line ("mean spread"): an
// optional third field holding the kinetic code an import named (0 Dpar,
// 1 Cl apfu, 2 OH apfu, 3 Cl wt %, 4 rmr0, 5 effective Cl), so that the kind
// comes back with the sheet. -1 (and no field) when none was named; files
// without the field read as before.
int compositionKindOf(const QStringList &fields);
QString compositionKindField(int code);
