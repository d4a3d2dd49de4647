#pragma once

// The run summary's block of one sample under one model, as the spectrum
// and intra-grain profile plots read it: the sample's line with its
// log-likelihood, and the observed and predicted values of its fission-track
// and (U-Th-Sm)/He data as the text lines of a plot show them.

#include <QString>
#include <QStringList>

#include "zovez_plotdiff_items.h"

namespace plotdiff {

// Reads on to the sample's line of the model's section: the line
// "Sample ID <sample> Elevation ... LL = <running> <own>" of the maximum-
// likelihood (-1), maximum-posterior (0), expected (1 to 99) or mode (100
// and above) model. The mode model of a sample follows its expected model,
// after the sample's "MODE" line. False (with the fault noted) when the
// section or the line is missing.
bool findModelSample(RecordFile& in, int single, int sample, QStringList& words);

// Which fission-track lines a plot shows of a sample with the data they
// show: the spectrum plot shows the length line only for a positive
// predicted length and the kinetic line only for a sampled, positive kinetic
// value; the 4He/3He plot shows both whenever the sample has lengths.
enum class TrackLines { WhenPredicted, WhenObserved };

// The fission-track text lines ("FTA O:...", "MTL O: ...", "Kin O:...") of a
// sample, from the words of its line after "Oldest ..." and of the chain
// statistics line after that. The age line needs an oldest track, the other
// two an observed mean length (-1 when there is none).
QStringList fissionTrackLines(const QStringList& data, const QStringList& stats, TrackLines rule);

// The text line "HeO: ..." of a (U-Th-Sm)/He analysis, from the words of its
// "HeR = ..." line and of the chain statistics line after it.
QString heliumLine(const QStringList& analysis, const QStringList& stats);

// The observed-value text lines of a sample, read from its "Oldest" line to
// the line whose word 0 is `stopWord` (which is read too).
struct SampleLabels {
    QString elevation;       // cut, for the title
    QStringList lines;       // fission-track lines, then one per He analysis
};

// At most `maxAnalyses` He analyses get a line. False when the block is
// shorter than the summary writes it.
bool readSampleLabels(RecordFile& in, const QString& stopWord, int maxAnalyses, SampleLabels& labels);

} // namespace plotdiff
