#include "run_data.h"

#include <QFile>
#include <QObject>

#include "run_state.h"
#include "set_up_fix.h"

QString RunDataSet::fileName(int i) const
{
    const QString &path = samples.at(i).path;
    return path.mid(path.lastIndexOf('/') + 1);
}

QString runFileListPath(const QString &dir)
{
    return dir + QStringLiteral("/TRACKMCMCFILES.txt");
}

bool readRunFileList(const QString &dir, QStringList *paths, QString *problem)
{
    paths->clear();
    QFile list(runFileListPath(dir));
    if (!list.open(QIODevice::ReadOnly)) {
        *problem = QObject::tr("Cannot read file %1:\n%2.").arg(list.fileName(), list.errorString());
        return false;
    }
    int lineNumber = 0;
    while (!list.atEnd()) {
        ++lineNumber;
        QString line = QString::fromLocal8Bit(list.readLine());
        while (line.endsWith('\n') || line.endsWith('\r')) line.chop(1);
        if (line.trimmed().isEmpty()) continue;
        if (paths->size() == MAXFILES) {
            *problem = QObject::tr("%1, line %2: a run has at most %3 data files.")
                           .arg(list.fileName())
                           .arg(lineNumber)
                           .arg(MAXFILES);
            return false;
        }
        paths->append(line);
    }
    return true;
}

void takeSampleValuesFromRunState(RunDataSet *data)
{
    for (int i = 0; i < data->count() && i < MAXSETS; ++i) {
        RunSample &s = data->samples[i];
        s.kinValueErr = float(kinetic_par_error[i]);
        s.sampleFT = kinetic_par_error[i] > 0 ? 1 : 0;
        s.nHe = MNHe[i];
        s.nVR = NVR[i];
        s.predep = (hasBoxLine[i] ? 1 : 0) + (hasPresentDayLine[i] ? 2 : 0);
        s.mtl = MMean_length ? float(MMean_length[i]) : 0.0f;
        s.centralAge = MFT_age ? float(MFT_age[i]) : 0.0f;
    }
}
