#include "working_files.h"

#include <QFile>

QStringList workingFileNames()
{
    return {
        "MCMCLENGTHS.txt", "MCMCCOUNTS.txt", "MCMCHE.txt", "MCMCHESTORE.txt", "Profile.txt",
        "MCMCHeZ.txt", "MCMCVR.txt", "MCMC_out.txt", "MCMC_run.txt", "TRACKMCMCFILES.txt",
        "CentralAges.txt", "Axis.txt", "Axis1.txt", "Axis2.txt", "OldestTrack.txt",
        "MTdata.txt", "MTdata1.txt", "MCMC_tto_fix.txt", "CorvaneSummary.txt", "Corvfile.txt",
        "Corvane_SyntheticData.txt", "CorvaneCHAIN.txt", "Corvane_predictions.txt",
        "MCMC_tto_fix.txt", "Corvane_predep.txt", "43HeDiff.txt", "4039ArDiff.txt", "4039ArDiff1.txt",
        "Corvane_Hierachical.txt", "Corvane_LLo.txt", "MTReRun.txt", "HeZoned.txt",
        "OSLSummary.txt", "OSL_out.txt", "PDF.txt", "Tt.txt", "PlotData.txt", "Radial.txt",
        "Detrital.txt", "DetritalHypPDF.txt", "DetritalResampler.txt",
    };
}

QStringList preRunFileNames()
{
    return {
        "CorvaneSummary.txt", "Corvfile.txt", "CorvaneCHAIN.txt", "Corvane_predictions.txt",
        "MCMC_tto_fix.txt", "Corvane_predep.txt", "Corvane_Hierachical.txt", "Corvane_LLo.txt",
        "Corvane_SyntheticData.txt", "4039ArDiff1.txt", "OSLSummary.txt", "OSL_out.txt", "Tt.txt",
        "PlotData.txt", "Detrital.txt",
    };
}

QStringList exitWorkingFileNames()
{
    return {
        "MCMCLENGTHS.txt", "MCMCCOUNTS.txt", "MCMCHE.txt", "MCMCHESTORE.txt", "Profile.txt",
        "MCMCHeZ.txt", "MCMCVR.txt", "MCMC_out.txt", "MCMC_run.txt", "TRACKMCMCFILES.txt",
        "CentralAges.txt", "Axis.txt", "Axis1.txt", "Axis2.txt", "MTdata.txt", "MTdata1.txt",
        "MTdataSyn.txt", "Corvane_SyntheticData.txt", "PlotData.txt", "CAge.txt", "Radial.txt",
    };
}

QStringList exitRunOutputNames()
{
    return {
        "CorvaneSummary.txt", "Corvfile.txt", "CorvaneCHAIN.txt", "Corvane_predictions.txt",
        "MCMC_tto_fix.txt", "Corvane_predep.txt", "Corvane_Hierachical.txt", "Corvane_LLo.txt",
        "43HeDiff.txt", "4039ArDiff.txt", "4039ArDiff1.txt", "HeZoned.txt", "PDF.txt", "Tt.txt",
        "OSLSummary.txt", "OSL_out.txt", "OldestTrack.txt", "Detrital.txt", "DetritalHypPDF.txt",
    };
}

void removeFiles(const QString &directory, const QStringList &names, const QStringList &keep)
{
    for (const QString &name : names) {
        if (keep.contains(name)) continue;
        const QString path = directory + '/' + name;
        if (QFile::exists(path)) QFile::remove(path);
    }
}

void deleteWorkingFiles(const QString &directory)
{
    removeFiles(directory, workingFileNames());
}

QString crashMarkerName(const QString &directory)
{
    return directory + QStringLiteral("/CorvaneCRASH");
}

bool writeCrashMarker(const QString &markerName)
{
    QFile marker(markerName);
    if (!marker.open(QIODevice::ReadWrite | QIODevice::Truncate)) return false;
    const bool written = marker.write("true\n", 5) == 5;
    marker.close();
    return written;
}
