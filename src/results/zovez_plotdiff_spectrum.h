#pragma once

// The multi-domain spectrum file "4039ArDiff.txt" as the spectrum plot reads
// it: the observed steps of one sample, written at set-up, and the mean and
// 2.5 % / 97.5 % bounds of the step ages that the sampler recorded for it
// along the chain.

#include <QString>
#include <QVector>

class QIODevice;

namespace plotdiff {

struct SpectrumStep {
    double fraction = 0.0;   // cumulative released fraction at the step's end
    double age = 0.0;        // observed age (Ma)
    double error = 0.0;      // its error (Ma)
    int use = 1;             // 0 (or below): left out of the fit
};

struct SpectrumChain {
    bool found = false;       // the file holds an observed block of the sample
    bool forward = true;      // no chain records follow the blocks
    int blocks = 0;           // observed blocks (samples with spectra)
    int records = 0;          // chain records of all samples
    int kept = 0;             // records of this sample
    int tail = 1;             // values kept in each tail buffer
    QVector<SpectrumStep> steps;
    QVector<double> mean, lower, upper;   // per step, empty when `forward`
    int faultLine = 0;        // first line that is not what the sampler writes
    QString fault;            // what is wrong there
};

// Most heating steps one spectrum plot draws.
constexpr int kMaxSpectrumSteps = 200;

// Reads the text form of the file from `device` for the 0-based `sample`.
SpectrumChain readSpectrum(QIODevice* device, int sample);

// Reads the binary form (byte order of the writing computer). A fault is
// placed by its byte offset: `faultLine` is then that offset + 1 and
// `fault` names it.
SpectrumChain readBinarySpectrum(QIODevice* device, int sample, bool littleEndian);

} // namespace plotdiff
