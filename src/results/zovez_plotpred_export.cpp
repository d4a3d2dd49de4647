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

void PredictionExport::row(std::initializer_list<double> values, bool trailingTab)
{
    bool first = true;
    for (double value : values) {
        if (!first)
            m_out << "\t";
        m_out << value;
        first = false;
    }
    if (trailingTab)
        m_out << "\t";
    m_out << "\n";
}

void PredictionExport::grainRow(int sample, std::initializer_list<double> values)
{
    m_out << sample;
    for (double value : values)
        m_out << "\t" << value;
    m_out << "\n";
}

bool PredictionExport::commit(const QString& path)
{
    m_out.flush();
    return plottt::replaceFile(path, m_text);
}
