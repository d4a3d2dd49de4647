#include "he_monitor_contents.h"
#include "text_file_bytes.h"

#include <algorithm>

namespace monitor {

bool codesPerAnalysis(const QVector<HierarchicalSummary>& summaries)
{
    for (const HierarchicalSummary& s : summaries)
        for (int code : s.heVaried)
            if (code == 3 || code == 4)
                return true;
    return false;
}

HeQuantity heQuantity(int code, const HierarchicalSummary& sample, bool perAnalysisCodes, RunSwitches switches)
{
    switch (code) {
    case 2: return HeQuantity::ErrorScale;
    case 3: return HeQuantity::EU;
    case 4: return HeQuantity::Eb;
    case 1: break;
    default: return HeQuantity::Nothing;
    }
    // An analysis marked for resampling: its age, unless the file is of an
    // earlier run, which varied the same of every marked analysis and named
    // it by its switches as the monitors did then.
    if (perAnalysisCodes)
        return HeQuantity::Age;
    if (switches.eU)
        return HeQuantity::EU;
    if (switches.eb)
        return HeQuantity::Eb;
    return sample.hierarchical != 0 ? HeQuantity::ErrorScale : HeQuantity::Age;
}

HierarchicalShown hierarchicalShown(const HierarchicalSummary& sample, bool perAnalysisCodes, RunSwitches switches)
{
    HierarchicalShown shown;
    for (int a = 0; a < sample.heVaried.size(); ++a) {
        const int code = sample.heVaried.at(a);
        HeQuantity q = heQuantity(code, sample, perAnalysisCodes, switches);
        const double mean = sample.heMean.value(a), sd = sample.heSd.value(a);
        // An analysis coded for its eU or Eb was varied; one of an earlier
        // run is shown where its value moved (an error scale also above 0).
        // Its age alone is the He age monitor's.
        bool drawn = false;
        if (q == HeQuantity::EU || q == HeQuantity::Eb)
            drawn = code == 3 || code == 4 || sd > 0;
        else if (q == HeQuantity::ErrorScale)
            drawn = mean > 0 && sd > 0;
        shown.analyses.append(drawn ? q : HeQuantity::Nothing);
    }
    shown.he43 = sample.he43Mean > 0 && sample.he43Sd > 0;
    shown.vitrinite = sample.vrMean > 0 && sample.vrSd > 0;
    return shown;
}

QStringList HeMonitorContents::ageMonitorParts() const
{
    QStringList parts;
    if (ages)
        parts << QStringLiteral("He Age Sampling");
    if (vitriniteValues)
        parts << QStringLiteral("VR Error scale");
    return parts;
}

QStringList HeMonitorContents::hierarchicalMonitorParts() const
{
    QStringList parts;
    if (errorScales)
        parts << QStringLiteral("He Error scale");
    if (eU)
        parts << QStringLiteral("eU % variation");
    if (eb)
        parts << QStringLiteral("Eb (kJ/mol)");
    if (he43Scale)
        parts << QStringLiteral("He43 Error scale");
    if (vitriniteScale)
        parts << QStringLiteral("VR Error scale");
    return parts;
}

namespace {

HeMonitorContents contentsOf(const HierarchicalSummary& sample, bool perAnalysisCodes, RunSwitches switches)
{
    HeMonitorContents c;
    for (int code : sample.heVaried)
        c.ages = c.ages || heQuantity(code, sample, perAnalysisCodes, switches) == HeQuantity::Age;
    // The vitrinite value in use moved: it was resampled (not its error scale).
    c.vitriniteValues = sample.vrSampled != 0 && sample.vrValueSd > 0;
    const HierarchicalShown shown = hierarchicalShown(sample, perAnalysisCodes, switches);
    for (HeQuantity q : shown.analyses) {
        c.errorScales = c.errorScales || q == HeQuantity::ErrorScale;
        c.eU = c.eU || q == HeQuantity::EU;
        c.eb = c.eb || q == HeQuantity::Eb;
    }
    c.he43Scale = shown.he43;
    c.vitriniteScale = shown.vitrinite;
    return c;
}

} // namespace

QVector<HeMonitorContents> heMonitorContents(const QString& directory, bool littleEndian, const int* detrital,
                                             int samples, RunSwitches switches, QString* problem)
{
    QVector<HeMonitorContents> contents(std::max(0, samples));
    const QString hierarchical = directory + "/Corvane_Hierachical.txt";
    const HierarchicalFile file =
        readHierarchicalSummaries(hierarchical, runOutputWrittenBinary(hierarchical), littleEndian, detrital);
    if (!file.missing) {
        const bool perAnalysis = codesPerAnalysis(file.summaries);
        for (int s = 0; s < contents.size() && s < file.summaries.size(); ++s)
            contents[s] = contentsOf(file.summaries.at(s), perAnalysis, switches);
        *problem = file.problem;
        return contents;
    }
    const QString predictions = directory + "/Corvane_predictions.txt";
    const ResampledInUse inUse =
        readResampledInUse(predictions, runOutputWrittenBinary(predictions), littleEndian, detrital);
    for (int s = 0; s < contents.size() && s < inUse.ages.size(); ++s) {
        contents[s].ages = inUse.ages.at(s);
        contents[s].vitriniteValues = inUse.vitrinite.at(s);
    }
    *problem = inUse.problem;
    return contents;
}

} // namespace monitor
