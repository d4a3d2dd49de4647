#pragma once

// Reading one model's per-sample prediction blocks from the run summary
// "CorvaneSummary.txt", as the sampler's forward model writes them when it
// runs a chosen history once more (maximum likelihood, maximum posterior,
// expected or mode model). The prediction plots (profile, observed against
// predicted, per-sample panel) each take what they draw from these blocks.
//
// A block, per sample, in the writer's order:
//   "Sample ID <s> Elevation <m> scale = <x> LL = <sample LL> <sample LL>"
//   stratigraphic flag, its box when set, the last point index, the points;
//   per composition group ("MultiComp ..." first when the sample has groups):
//     the vitrinite line "VR = ..." (first part only), "Oldest trk = ...",
//     the data line (14 numbers), the sampled line (7 values),
//     "He = <n> <misfit>" and n analyses (running-age notes, the analysis
//     line "HeR = ...", its sampled line, age and He profiles), the length
//     table (20 histogram lines, two empty lines, 200 distribution lines);
//   "MultiTotal" with the sample's totals after the last group;
//   step-heating, zoning, argon and luminescence blocks (not read here).
// The expected and mode models follow each other per sample in the
// "EXPECTED" section, each closed by "Like for expected|mode = <ll> <sum>".

#include <QString>
#include <QStringList>
#include <QVector>

namespace predsum {

enum class Model { MaxLikelihood, MaxPosterior, Expected, Mode };

// The model a plot's `Single` selects: -1 maximum likelihood, 0 maximum
// posterior, 1 to 98 the expected model, 99 and above the mode model (99
// reads as the expected model under the mode's title, see titleWord).
Model modelOf(int single);
// "Max Like", "Max Post" or "EXPECTED": the summary section of a model.
QString sectionHeading(Model model);
// The title word of `Single`: "Max. Likelihood", "Max Posterior", "Expected"
// (1 to 98 and below -1) or "Mode" (99 and above).
QString titleWord(int single);

constexpr int kHistogramBins = 20;
constexpr int kDistributionBins = 200;

struct LengthTable
{
    bool present = false;
    double bin[kHistogramBins] = {};   // bin number, 1 to 20
    double count[kHistogramBins] = {}; // observed tracks in the bin
    double length[kDistributionBins] = {};
    double predicted[kDistributionBins] = {};
    double lower[kDistributionBins] = {};
    double upper[kDistributionBins] = {};
};

struct HeAnalysis
{
    int line = 0;                 // line of the analysis in the summary
    QStringList words;            // the analysis line
    QStringList sampledWords;     // the line after it
    double radius = 0, predicted = 0, observed = 0;
    double error = 0;             // after the error scaling, when the line carries one
    double closure = 0;           // predicted closure time (Ma)
    int mineral = 0;              // 0 apatite, 1 zircon, 2 other, 3 K-Ar/Ar
    QString eU, corrected;        // as written
    bool eUScaled = false;        // the line holds "eU Scaling" instead of an error scaling
    double sampledObserved = 0, sampledObservedSpread = 0;
    double sampledPredicted = 0, sampledPredictedSpread = 0;
    int ignored = 0;              // non-zero: left out of the misfit
};

// One composition group of a sample, or the whole of a sample without groups.
struct GroupPart
{
    int line = 0;                 // line of its oldest-track line
    bool composition = false;     // opened by a "MultiComp" line
    int grains = 0, totalGrains = 0, lengths = 0, totalLengths = 0;
    double oldestMean = 0, oldestSpread = 0; // oldest-track age over the chain
    QStringList data;             // the data line
    QStringList sampled;          // the sampled line
    QVector<HeAnalysis> he;
    LengthTable table;

    double elevation() const;
    double predictedAge() const;
    double observedAge() const;    // negative: no fission-track age
    double ageError() const;       // 0 or below: no fission-track age
    double predictedLength() const;
    double observedLength() const; // signed: negative for c-axis projected lengths
    double lengthError() const;
    double predictedLengthSpread() const;
    double observedLengthSpread() const;
    double oldestTrack() const;
    double observedKinetic() const;
    double predictedKinetic() const;
    double kineticError() const;
    int exclusion() const;         // the sampled line's flag: fission-track data left out
};

struct SampleBlock
{
    int line = 0;                 // line of the block's header
    int index = 0;                // the sample, from 0 in the run's file order
    double elevation = 0;
    double sampleLikelihood = 0;  // the sample's own log-likelihood term
    QStringList vitrinite;        // the vitrinite line, empty when none
    int groups = 0;               // composition groups, 0 for a sample without
    QVector<GroupPart> parts;     // one per group, or one
    bool hasTotals = false;
    GroupPart totals;             // after "MultiTotal"
    bool hasModelLikelihood = false;
    double modelLikelihood = 0;   // "Like for ...": this sample's value
    double modelLikelihoodSum = 0; // and the running sum over the samples
};

struct ModelBlocks
{
    Model model = Model::MaxLikelihood;
    int headingLine = 0;
    double likelihood = 0, posterior = 0; // the model line (maximum likelihood and posterior)
    bool forward = false;                 // a single forward calculation
    bool hasForwardLikelihood = false;
    double forwardLikelihood = 0;         // "ActualLIKE = <ll>"
    QVector<SampleBlock> samples;

    // The log-likelihood that the plots show for the whole model.
    double shownLikelihood() const;
    const SampleBlock* sample(int index) const;
};

struct ReadError
{
    QString file;
    int line = 0; // 0: the file as a whole
    QString what;
    QString message() const; // "<file>, line <n>: <what>"
};

// Reads the blocks of `model` from the summary at `path`. False, with
// `error` naming the file and line, when the file is missing or cannot be
// read, the section is absent, or a block is cut short or holds something
// other than the writer's layout; `out` then holds the blocks read before.
bool readModel(const QString& path, Model model, ModelBlocks* out, ReadError* error);

// Shortens a number written with six decimals for display, keeping up to four
// digits of it: 1.234567 -> "1.234", 123.456789 -> "123.4", 1234.567890 ->
// "1234." (removes the position of the first '.' plus `extra` characters
// from the end; a word without '.' loses `extra` - 1 characters).
QString shortened(const QString& word, int extra = 2);

} // namespace predsum
