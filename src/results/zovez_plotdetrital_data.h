#pragma once

// The detrital output file "Detrital.txt" as the detrital and hypsometry
// plots read it: the river sample's observed grains, the likelihoods of the
// run's models, the predicted age and length distributions on their grids,
// and the inferred catchment hypsometry (weights and cumulative
// distribution over elevation).

#include <QString>
#include <QVector>

#include "zovez_plotdiff_items.h"

namespace plotdetrital {

// Model columns of the distribution tables: 1 maximum likelihood (-1),
// 2 maximum posterior (0), 7 expected (1 to 99 and below -1), 8 mode (100 and above).
int distributionColumn(int single);

// The title word of a model: "Max Like", "Max Post" or "Average".
QString titleWord(int single);

// One predicted distribution on its grid; every column as read.
struct Distribution {
    int rows = 0;
    QVector<double> x, model, mean, upper, lower, observed;
};

struct DetritalRecords {
    QVector<double> aftAges, lengths, aheAges, zheAges;   // observed grains
    double likelihood = 0.0, likelihoodTotal = 0.0;        // the chosen model's
    Distribution aft, length, ahe, zhe;
};

// Reads the observed grains, the likelihoods and the four distribution
// tables for the model `single`. False (with the fault noted) when the file
// is shorter than the sampler writes it or a table row lacks its columns.
bool readDetritalRecords(plotdiff::RecordFile& in, int single, DetritalRecords& d);

// The catchment hypsometry: the weights of the elevations and the
// cumulative distribution, each with the chosen model's, the input and the
// central estimate with its lower and upper band.
struct HypsometryRecords {
    QVector<double> elevation, inputW, modelW, lowerW, centralW, upperW;      // rows 1..R, as read
    QVector<double> elevationP, input, model, lower, central, upper;         // distribution rows
    double likelihood = 0.0, likelihoodNoDetrital = 0.0;
};

// Model columns of the hypsometry tables: weights 2, 3, 10 (expected), 9
// (mode, 99 and above); distribution 2, 3, 9, 8.
bool readHypsometryRecords(plotdiff::RecordFile& in, int single, HypsometryRecords& h);

} // namespace plotdetrital
