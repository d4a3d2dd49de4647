#include "run_outputs.h"

#include <QFile>
#include "checked_save_file.h"

#include "run_state.h"

RunOutputKinds runOutputKindsFromRunState(bool hierarchicalRun)
{
    RunOutputKinds k;
    k.stratAge = ConstrainStratAge != 0;
    k.initialLength = HaveLLo != 0;
    k.hierarchical = hierarchicalRun || eUvary != 0 || Ebvary != 0;
    k.he43 = HaveHe43 != 0;
    k.ar = HaveAr != 0;
    k.osl = HaveOSLData != 0;
    return k;
}

QVector<OutputCopy> outputCopies(const QString &dir, const RunOutputKinds &k)
{
    const auto exists = [&dir](const char *name) { return QFile::exists(dir + '/' + name); };
    const bool summary = exists("CorvaneSummary.txt");
    struct Entry {
        const char *source;
        const char *suffix;
        bool wanted;
    };
    const Entry entries[] = {
        {"CorvaneSummary.txt", ".txt", summary},
        {"Corvane_predictions.txt", "_pred.txt", summary},
        {"MCMC_tto_fix.txt", "_tto_fix.txt", summary},
        {"Corvane_predep.txt", "_predep.txt", summary && k.stratAge},
        {"Corvane_LLo.txt", "_LLo.txt", k.initialLength},
        {"OldestTrack.txt", "_OldestTrack.txt", true},
        {"Detrital.txt", "_Detrital.txt", true},
        {"DetritalHypPDF.txt", "_DetritalHypPDF.txt", true},
        {"Corvane_Hierachical.txt", "_Hierachical.txt", k.hierarchical},
        {"43HeDiff.txt", "_43HeDiff.txt", k.he43},
        {"HeZoned.txt", "_HeZoned.txt", true},
        {"4039ArDiff.txt", "_4039ArDiff.txt", k.ar},
        {"OSLSummary.txt", "_OSLSummary.txt", k.osl},
        {"OSL_out.txt", "_OSL_out.txt", k.osl},
        {"SyntheticData.txt", "_SyntheticData.txt", true},
    };
    QVector<OutputCopy> copies;
    for (const Entry &e : entries) {
        // A source that is not there has nothing to save; an earlier copy of
        // it in the output directory stays.
        if (e.wanted && exists(e.source))
            copies.append({e.source, e.suffix, QString(e.source) == QLatin1String("SyntheticData.txt")});
    }
    return copies;
}

bool copyReplacing(const QString &source, const QString &target, bool removeSource, QString *problem)
{
    if (!copyFileReplacing(source, target, problem)) return false;
    if (removeSource) QFile::remove(source);
    return true;
}

SaveResult saveOutputs(const QString &dir, const QString &base, const QVector<OutputCopy> &copies)
{
    SaveResult result;
    for (const OutputCopy &c : copies) {
        const QString target = base + c.suffix;
        QString problem;
        if (copyReplacing(dir + '/' + c.source, target, c.move, &problem)) {
            result.copied << target;
            if (c.source == QLatin1String("CorvaneSummary.txt")) result.summarySaved = true;
        } else {
            result.failedSources << c.source;
            result.problems << problem;
        }
    }
    return result;
}
