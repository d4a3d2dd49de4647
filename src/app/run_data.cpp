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
