#include "saved_runs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "checked_file.h"

namespace {

// More components than a model holds: a file with more lines before its
// "Alpha" line is not a model file.
const int kMostComponents = 50;

} // namespace

const QStringList &sharedOutputNames()
{
    static const QStringList names = {"TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON", "SampledAges.txt"};
    return names;
}

const QStringList &runOutputNames()
{
    static const QStringList names = [] {
        QStringList all = {"TESSALYN_LL", "TESSALYN_MAP", "TESSALYN_MON"};
        for (const char *prefix : {"Tessalyn_Skew_", "Tessalyn_Norm_"})
            for (int k = 1; k <= 50; k++)
                all << QString("%1%2.txt").arg(prefix).arg(k, 2, 10, QChar('0'));
        all << "Tessalyn_Norm.txt" << "Tessalyn_Norm_cred.txt" << "Tessalyn_Norm_props.txt" << "Tessalyn_Skew.txt"
            << "Tessalyn_Skew_cred.txt" << "Tessalyn_Skew_props.txt" << "SampledAges.txt";
        for (bool normal : {true, false})
            for (const QString &shared : sharedOutputNames())
                all << ownNameOf(shared, normal);
        return all;
    }();
    return names;
}

const QString &partialRunPrefix()
{
    static const QString prefix = QStringLiteral("Partial_");
    return prefix;
}

QString ownNameOf(const QString &shared, bool normal)
{
    QString name = shared;
    if (name.startsWith(QLatin1String("TESSALYN_")))
        name = name.mid(9);
    return (normal ? QStringLiteral("Tessalyn_Norm_") : QStringLiteral("Tessalyn_Skew_")) + name;
}

bool isExportName(const QString &name)
{
    static const QRegularExpression exportName("^(SCorv\\.txt|MP_[0-9]+\\.corvane|_[0-9]+_[0-9]+\\.corvane)$");
    return exportName.match(name).hasMatch();
}

QStringList exportNamesAt(const QString &stem)
{
    const QFileInfo at(stem + "x");
    const QString base = at.fileName().chopped(1);
    QStringList names;
    const QStringList found =
        at.dir().entryList({base + "SCorv.txt", base + "MP_*.corvane", base + "_*_*.corvane"}, QDir::Files, QDir::Name);
    for (const QString &file : found) {
        const QString name = file.mid(base.size());
        if (isExportName(name))
            names << name;
    }
    return names;
}

RunMixture mixtureOfModelFile(const QString &path, bool expectedModel)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return RunMixture::Unknown;
    bool ok = false;
    const int k = QString::fromLatin1(file.readLine(200)).split(' ', Qt::SkipEmptyParts).value(0).toInt(&ok);
    if (!ok || k < 1 || k > kMostComponents)
        return RunMixture::Unknown;
    int before = 1; // lines before "Alpha", the first included
    while (!file.atEnd() && before <= 3 * kMostComponents + 2) {
        if (QString::fromLatin1(file.readLine(2000)).trimmed() == QLatin1String("Alpha")) {
            if (before == k + 2)
                return RunMixture::Normal;
            if (before == (expectedModel ? 2 : 3) * k + 2)
                return RunMixture::Skew;
            return RunMixture::Unknown;
        }
        ++before;
    }
    return RunMixture::Unknown;
}

namespace {

// The mixture told by the layout of a model file, and for the sampled ages
// (both samplers write them alike) by the models one save wrote with them.
RunMixture mixtureOfSharedLayout(const QString &stem, const QString &name)
{
    if (name != QLatin1String("SampledAges.txt"))
        return mixtureOfModelFile(stem + name, name == QLatin1String("TESSALYN_MON"));
    for (const char *model : {"TESSALYN_MAP", "TESSALYN_LL"}) {
        const RunMixture m = mixtureOfModelFile(stem + model, false);
        if (m != RunMixture::Unknown)
            return m;
    }
    return RunMixture::Unknown;
}

// Every save writes a shared output under its mixture's own name as well:
// a cancelled run's set, whose sampler stopped before it wrote its models,
// is told by that copy.
RunMixture mixtureOfOwnCopy(const QString &stem, const QString &name)
{
    const QString own = ownCopyOf(stem, name);
    if (own.isEmpty())
        return RunMixture::Unknown;
    return own == stem + ownNameOf(name, true) ? RunMixture::Normal : RunMixture::Skew;
}

} // namespace

QString ownCopyOf(const QString &stem, const QString &shared)
{
    const FileIdentity plain = IdentifyFile(QFile::encodeName(stem + shared).toStdString());
    if (!plain.exists)
        return QString();
    for (bool normal : {true, false}) {
        const QString own = stem + ownNameOf(shared, normal);
        const FileIdentity copy = IdentifyFile(QFile::encodeName(own).toStdString());
        if (copy.exists && copy.size == plain.size && copy.digest == plain.digest)
            return own;
    }
    return QString();
}

RunMixture mixtureOfOutput(const QString &stem, const QString &name)
{
    // A cancelled run's saved set is told apart as a complete one is, among
    // the files of its own prefix.
    if (name.startsWith(partialRunPrefix()))
        return mixtureOfOutput(stem + partialRunPrefix(), name.mid(partialRunPrefix().size()));
    if (name.startsWith(QLatin1String("Tessalyn_Norm")))
        return RunMixture::Normal;
    if (name.startsWith(QLatin1String("Tessalyn_Skew")) || isExportName(name))
        return RunMixture::Skew;
    if (!sharedOutputNames().contains(name))
        return RunMixture::Unknown;
    const RunMixture byLayout = mixtureOfSharedLayout(stem, name);
    return byLayout != RunMixture::Unknown ? byLayout : mixtureOfOwnCopy(stem, name);
}

QString cancelledRunLogLine(const QString &stoppedAt)
{
    return QStringLiteral("Run cancelled: %1; this run's files are partial.").arg(stoppedAt);
}

bool isCancelledRunLogLine(const QString &line)
{
    return !stoppedAtIn(line).isEmpty();
}

QString stoppedAtIn(const QString &line)
{
    static const QLatin1String start("Run cancelled: "), end("; this run's files are partial.");
    const QString trimmed = line.trimmed();
    if (!line.startsWith(start) || !trimmed.endsWith(end) || trimmed.size() <= start.size() + end.size())
        return QString();
    return trimmed.mid(start.size(), trimmed.size() - start.size() - end.size());
}
