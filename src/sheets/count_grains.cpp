#include "count_grains.h"

#include "input_limits.h"

#include <QObject>
#include <algorithm>

namespace count_grains {

namespace {

sheet::Column countColumn(const QString &name)
{
    return {name, sheet::ColumnKind::Count, 0.0, MOST_TRACKS_PER_GRAIN, true, true, true};
}

sheet::Column compositionColumn()
{
    return {QObject::tr("Comp"), sheet::ColumnKind::Decimal, -LARGEST_COMPOSITION, LARGEST_COMPOSITION, true, true,
            false};
}

// One grain shows at most MOST_TRACKS_PER_GRAIN tracks, Ns and Ni together.
QString tooManyTracks(const sheet::Record &record, const Layout &layout)
{
    const double ns = record.value(0), ni = record.value(1);
    if (ns + ni <= MOST_TRACKS_PER_GRAIN)
        return QString();
    return QObject::tr("row %1, %2: %3 lies outside 0 to %4")
        .arg(record.row + 1)
        .arg(layout.columns[1].name, record.fields[1].text)
        .arg(MOST_TRACKS_PER_GRAIN - ns, 0, 'g', 6);
}

Grain grainOf(const sheet::Record &record, const Layout &layout)
{
    Grain g;
    g.row = record.row;
    g.ns = record.value(0);
    g.ni = record.value(1);
    g.nsText = record.fields[0].text;
    g.niText = record.fields[1].text;
    g.hasComposition = record.has(layout.composition);
    if (g.hasComposition) {
        g.composition = record.value(layout.composition);
        g.compositionText = record.fields[layout.composition].text;
    }
    if (layout.ageError >= 0 && record.has(layout.ageError))
        g.ageError = record.value(layout.ageError);
    return g;
}

// A laser-ablation grain without spontaneous tracks is dated by its age's
// error, which it must give; where its age stands, the import of a file
// with the zeta s.e. leaves the equivalent count its ratio's precision gives
// ((P/sP)^2: 10000 for a ratio known to 1 %), which the conversion keeps. A grain with spontaneous tracks keeps its age within its
// column's bound, above 0: an age of 0 would ask for endless induced tracks.
QString ageFault(const sheet::Record &record, const Layout &layout)
{
    if (layout.ageError < 0)
        return QString();
    if (record.value(0) == 0.0) {
        if (record.value(layout.ageError) > 0.0)
            return QString();
        const sheet::Column &error = layout.columns[layout.ageError];
        return QObject::tr("row %1, %2: %3: a grain without spontaneous tracks is dated by its age's error, "
                           "which must be above 0")
            .arg(record.row + 1)
            .arg(error.name, record.has(layout.ageError) ? record.fields[layout.ageError].text : QObject::tr("none"));
    }
    const sheet::Column &age = layout.columns[1];
    const QString fault = sheet::cellFault(age, record.row, record.fields[1].text, nullptr);
    if (fault.isEmpty() || record.value(1) > age.lo)
        return fault;
    return QObject::tr("row %1, %2: %3 lies outside %4 (excluded) to %5 Ma: a grain with spontaneous tracks is "
                       "older than %4")
        .arg(record.row + 1)
        .arg(age.name, record.fields[1].text)
        .arg(age.lo)
        .arg(age.hi);
}

QVector<sheet::Column> readColumns(const Layout &layout)
{
    QVector<sheet::Column> columns = layout.columns;
    // Read wide: ageFault judges the age by the grain's tracks.
    if (layout.ageError >= 0) {
        columns[1].hi = std::max(columns[1].hi, MOST_TRACKS_PER_GRAIN);
        columns[1].loIncluded = true;
    }
    return columns;
}

} // namespace

Layout countLayout(bool niEquivalents)
{
    Layout layout;
    sheet::Column ni = countColumn(QObject::tr("Ni"));
    if (niEquivalents)
        ni.kind = sheet::ColumnKind::Decimal;
    layout.columns = {countColumn(QObject::tr("Ns")), ni, compositionColumn()};
    layout.composition = 2;
    return layout;
}

Layout laserLayout()
{
    Layout layout;
    const sheet::Column age{QObject::tr("ICPMS Age (Ma)"), sheet::ColumnKind::Decimal, 0.0, OLDEST_TIME_MA, false,
                            true, true};
    const sheet::Column error{QObject::tr("Age Error (Ma)"), sheet::ColumnKind::Decimal, 0.0, OLDEST_TIME_MA, true,
                              true, false};
    layout.columns = {countColumn(QObject::tr("Ns")), age, error, compositionColumn()};
    layout.composition = 3;
    layout.ageError = 2;
    return layout;
}

Layout withCompositionRequired(Layout layout)
{
    layout.columns[layout.composition].required = true;
    return layout;
}

Grains read(const QVector<QStringList> &rows, const Layout &layout)
{
    const sheet::Records records = sheet::readRecords(rows, readColumns(layout));
    Grains result;
    result.refusal = records.refusal;
    result.refusedRows = records.refusedRows;
    for (const sheet::Record &record : records.records) {
        // Counted without tracks: no age to tell. A laser-ablation grain
        // without spontaneous tracks (its age 0) is dated by its age's error.
        const bool dated = layout.ageError >= 0 && record.has(layout.ageError);
        if (record.value(0) == 0.0 && record.value(1) == 0.0 && !dated)
            continue;
        QString fault = ageFault(record, layout);
        if (fault.isEmpty())
            fault = tooManyTracks(record, layout);
        if (!fault.isEmpty()) {
            if (result.refusal.isEmpty())
                result.refusal = fault;
            ++result.refusedRows;
            continue;
        }
        result.grains << grainOf(record, layout);
    }
    return result;
}

Grains read(const QVector<RowCells> &rows)
{
    QVector<QStringList> texts;
    for (const RowCells &cells : rows)
        texts << QStringList{cells.ns, cells.ni, cells.composition};
    return read(texts, countLayout());
}

} // namespace count_grains
