#include "zovez_plottt_prior.h"
#include "text_file_bytes.h"

#include "zovez_plottt_io.h"

#include <QFile>
#include <cmath>

namespace plottt {

void PriorBox::outline(double x[5], double y[5]) const
{
    const double t = time, tw = timeHalfWidth, T = temperature, Tw = temperatureHalfWidth;
    const double xs[5] = {t + tw, t + tw, t - tw, t - tw, t + tw};
    const double ys[5] = {T + Tw, T - Tw, T - Tw, T + Tw, T + Tw};
    for (int i = 0; i < 5; ++i) {
        x[i] = xs[i];
        y[i] = ys[i];
    }
}

void PriorOverlay::bar(double x[2], double y[2]) const
{
    x[0] = x[1] = 0.0;
    y[0] = presentTemperature + presentHalfWidth;
    y[1] = presentTemperature - presentHalfWidth;
}

namespace {

PriorBox boxOfLine(const QStringList& words)
{
    PriorBox b;
    b.box = words.size() > 3;
    b.time = number(words, 0);
    b.temperature = number(words, 1);
    if (b.box) {
        b.timeHalfWidth = number(words, 1);
        b.temperature = number(words, 2);
        b.temperatureHalfWidth = number(words, 3);
    }
    b.negativeTemperatureWidth = b.temperatureHalfWidth < 0;
    b.timeHalfWidth = std::fabs(b.timeHalfWidth);
    b.temperatureHalfWidth = std::fabs(b.temperatureHalfWidth);
    return b;
}

} // namespace

PriorFileState readPriorOverlay(QWidget* parent, const QString& path, PriorOverlay& overlay)
{
    overlay = PriorOverlay();
    QFile file(path);
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        warnCannotOpenParameters(parent, file, why);
        return file.exists() ? PriorFileState::Unreadable : PriorFileState::Missing;
    }
    LineReader in(&file);
    QStringList words;
    if (!in.nextWords(words))
        return PriorFileState::Read;
    const int lines = integer(words, 0);
    for (int line = 2; line <= lines; ++line) {
        if (!in.nextWords(words))
            return PriorFileState::Read;
        overlay.boxes << boxOfLine(words);
    }
    if (!in.nextWords(words) || words.size() < 2)
        return PriorFileState::Read;
    const double halfWidth = number(words, 1);
    overlay.presentBar = halfWidth < 0;
    overlay.presentTemperature = number(words, 0);
    overlay.presentHalfWidth = std::fabs(halfWidth);
    return PriorFileState::Read;
}

} // namespace plottt
