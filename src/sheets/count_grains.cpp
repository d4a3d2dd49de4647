#include "count_grains.h"

#include "countsdialog_file.h"
#include "text_file_bytes.h"

namespace count_grains {

namespace {

bool readsAsZero(const QString &text)
{
    double value = 1.0;
    return parseDecimalText(text, &value) && value == 0.0;
}

} // namespace

bool isNoGrain(const RowCells &cells)
{
    const QString ns = cells.ns.trimmed(), ni = cells.ni.trimmed();
    if (ns.isEmpty() && ni.isEmpty())
        return true;
    return readsAsZero(ns) && readsAsZero(ni);
}

Grains read(const QVector<RowCells> &rows)
{
    Grains result;
    for (int row = 0; row < rows.size(); ++row) {
        const RowCells &cells = rows[row];
        if (isNoGrain(cells))
            continue;
        const QString composition = cells.composition.trimmed();
        const QString fault =
            counts_file::grainFault(row + 1, {cells.ns.trimmed(), cells.ni.trimmed(), composition});
        if (!fault.isEmpty()) {
            if (result.refusal.isEmpty())
                result.refusal = fault;
            ++result.refusedRows;
            continue;
        }
        Grain g;
        g.row = row;
        parseDecimalText(cells.ns, &g.ns);
        parseDecimalText(cells.ni, &g.ni);
        g.hasComposition = !composition.isEmpty();
        if (g.hasComposition)
            parseDecimalText(composition, &g.composition);
        result.grains << g;
    }
    return result;
}

} // namespace count_grains
