#pragma once

// The chain part of the step-heating file "43HeDiff.txt" as the 4He/3He plot
// shows it: the signed step numbers of one sample's set-up block and, per
// heating step, the mean and the 2.5 % and 97.5 % bounds of the values the
// sampler recorded along the chain.

#include <QVector>

class QIODevice;

namespace plotdiff {

struct He43Chain {
    bool found = false;     // the file holds a set-up block for the sample
    bool forward = true;    // no chain records follow the blocks
    int blocks = 0;         // set-up blocks in the file
    int records = 0;        // chain records of all samples
    int kept = 0;           // records of this sample that were summed
    int tail = 1;           // values kept in each tail buffer
    QVector<int> use;       // signed step numbers: positive when fitted
    QVector<double> mean;   // per step, empty when `forward`
    QVector<double> lower;  // 2.5 % bound per step
    QVector<double> upper;  // 97.5 % bound per step
};

// Most heating steps one plot draws (two points each).
constexpr int kMaxHe43Steps = 50;

// Reads the text form of the file from `device` for the 0-based `sample`.
// The fit's "Problem Timestep" and "Repeat" lines inside the blocks are passed
// over; a block or record shorter than announced is read as far as it goes.
He43Chain readHe43Chain(QIODevice* device, int sample);

// Tail size of the chain bounds: 2.5 % of the records per block, at least 1.
int he43TailSize(int records, int blocks);

} // namespace plotdiff
