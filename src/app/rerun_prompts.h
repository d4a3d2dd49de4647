#pragma once
// The two questions of reopening a previous run: how the next chain starts
// (the rerun prompt), and where a data file went that is no longer where the
// run file says. Both are put through the program's prompt seam.

#include <QString>

class QWidget;

// The start of the next chain, as the sampler takes it (its restart mode):
// 1 the last model of the previous run, 2 its maximum-likelihood model,
// 0 a random model. The choice is kept until the next Run takes it.
class ReRunDialog
{
public:
    enum { RandomModel = 0, LastModel = 1, MaxLikelihoodModel = 2 };

    bool isOKed = false;
    bool CANCELLED = false;
    int runID = LastModel;

    // Puts the question, the last model preselected. False when the user
    // cancelled (Escape and the frame's close button cancel too).
    bool ask(QWidget *parent);
};

// Tells the user that the data file `missing` (its name, or its path) named
// in the run file is not there and asks for its new place, starting in
// `startDir`. Empty when the user cancelled.
QString locateMissingDataFile(QWidget *parent, const QString &missing, const QString &startDir);
