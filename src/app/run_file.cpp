#include "run_file.h"
#include "text_file_bytes.h"

#include <cmath>

#include <QFile>

namespace {

QString general(double value)
{
    return QString::number(value, 'g', 6);
}

void appendLine(QByteArray &out, const QString &line)
{
    out += line.toLocal8Bit();
    out += '\n';
}

} // namespace

QString runSettingsLine(const RunSettings &s, const float acc[9])
{
    QStringList fields = {QString::number(s.burnin), QString::number(s.postburn), QString::number(s.thinning),
                          QString::number(s.proposal), QString::number(s.rejectComplex)};
    const float widths[8] = {s.sigtime, s.sigtemp, s.sigoff, s.TSCALE, s.OFFSCALE, s.FTscale, s.MHescale, s.VRscale};
    for (float w : widths) fields << QString::number(double(w), 'f', 3);
    // A move the chain never proposed has no rate (0/0 in acc): the file
    // gets 0, as the run summary does.
    for (int i = 0; i < 9; ++i) fields << QString::number(std::isnan(acc[i]) ? 0.0 : double(acc[i]), 'f', 5);
    return fields.join(' ');
}

QByteArray runFileText(const RunFileContent &c)
{
    QByteArray out;
    appendLine(out, QString::number(c.paths.size()));
    for (int i = 0; i < c.paths.size(); ++i)
        appendLine(out, c.paths.at(i) + '\t' + QString::number(c.dummy.value(i)));
    appendLine(out, QString::number(c.predictIgnoredAtEnd));
    appendLine(out, runSettingsLine(c.settings, c.acc));
    appendLine(out, QStringLiteral("Reference %1 %2").arg(c.nzr1).arg(c.nzr2));
    if (c.continuedRestart != 0)
        appendLine(out, QStringLiteral("Continued %1 %2").arg(c.continuedRestart).arg(c.continuedFrom));
    for (const QString &line : c.priorLines) appendLine(out, line);
    for (const QString &line : c.restartLines) appendLine(out, line);
    appendLine(out, c.runTimeText);
    return out;
}

QStringList fileLines(const QString &path)
{
    QFile file(path);
    QString why;
    if (!openTextFileForReading(&file, &why)) return {};
    QStringList lines;
    while (!file.atEnd()) {
        QString line = QString::fromLocal8Bit(file.readLine());
        if (line.endsWith('\n')) line.chop(1);
        if (line.endsWith('\r')) line.chop(1);
        lines << line;
    }
    return lines;
}

QByteArray summaryHeaderText(const QString &runName, const QVector<SummarySample> &samples)
{
    QByteArray out;
    appendLine(out, runName);
    appendLine(out, QString::number(samples.size()));
    for (const SummarySample &s : samples)
        appendLine(out, s.path + " : " + general(s.depth) + " : " + QString::number(s.dummy));
    for (const SummarySample &s : samples)
        appendLine(out, QStringList{general(s.kinValueErr), QString::number(s.nHe), QString::number(s.predep),
                                    QString::number(s.nVR), QString::number(s.sampleFT), QString::number(s.sampleVR)}
                            .join(' '));
    return out;
}

QString runTimeText(double seconds)
{
    return QStringLiteral("Time for run ") + general(seconds) + QStringLiteral(" seconds\n");
}
