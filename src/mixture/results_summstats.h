#pragma once

#include <QString>

class QTextEdit;
class QWidget;

// Writes the parameters of one model of a finished run into the main
// window's log: the maximum-likelihood model (Single -1), the maximum-
// posterior model (0), or the expected model of k components (k > 0) with
// 95 % credible intervals, from the monitored summary (Monitor 1) or the
// chain file of k. All the work happens in the constructor.
class Tessalyn_SummStats
{
public:
    Tessalyn_SummStats(QTextEdit* log, const QString& filename, int NORM, int Single, int Monitor);
    // Writes into the first text log among parent's children (the main
    // window's log).
    Tessalyn_SummStats(QWidget* parent, const QString& filename, int NORM, int Single, int Monitor);
};
