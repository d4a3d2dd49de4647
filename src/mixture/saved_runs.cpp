#include "saved_runs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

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

RunMixture mixtureOfOutput(const QString &stem, const QString &name)
{
    if (name.startsWith(QLatin1String("Tessalyn_Norm")))
        return RunMixture::Normal;
    if (name.startsWith(QLatin1String("Tessalyn_Skew")) || isExportName(name))
        return RunMixture::Skew;
    if (name == QLatin1String("TESSALYN_MAP") || name == QLatin1String("TESSALYN_LL") ||
        name == QLatin1String("TESSALYN_MON"))
        return mixtureOfModelFile(stem + name, name == QLatin1String("TESSALYN_MON"));
    if (name != QLatin1String("SampledAges.txt"))
        return RunMixture::Unknown;
    // Both samplers write the sampled ages alike; one save wrote them with
    // the models of the same run.
    for (const char *model : {"TESSALYN_MAP", "TESSALYN_LL"}) {
        const RunMixture m = mixtureOfModelFile(stem + model, false);
        if (m != RunMixture::Unknown)
            return m;
    }
    return RunMixture::Unknown;
}
