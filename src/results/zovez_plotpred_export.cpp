#include "zovez_plotpred_export.h"

#include "zovez_plottt_io.h"

PredictionExport::PredictionExport() : m_out(&m_text) {}

void PredictionExport::header(const QString& runName, const QString& section, const QString& values)
{
    m_out << runName << " " << section << " " << values << "\n";
}

void PredictionExport::section(const QString& title, const QStringList& columns)
{
    m_out << title << "\n" << columns.join(QLatin1Char('\t')) << "\n";
}

PredictionExport::Cell PredictionExport::emptyCell()
{
    Cell cell(0.0);
    cell.empty = true;
    return cell;
}

void PredictionExport::field(const Cell& cell)
{
    if (!cell.empty)
        m_out << cell.value;
}

void PredictionExport::row(std::initializer_list<Cell> values, bool trailingTab)
{
    bool first = true;
    for (const Cell& value : values) {
        if (!first)
            m_out << "\t";
        field(value);
        first = false;
    }
    if (trailingTab)
        m_out << "\t";
    m_out << "\n";
}

void PredictionExport::grainRow(int sample, std::initializer_list<Cell> values)
{
    m_out << sample;
    for (const Cell& value : values) {
        m_out << "\t";
        field(value);
    }
    m_out << "\n";
}

bool PredictionExport::commit(const QString& path)
{
    m_out.flush();
    return plottt::replaceFile(path, m_text);
}
