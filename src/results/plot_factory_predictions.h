#pragma once

// The plots of the prediction and history views that createHostedPlot
// builds: the prediction profile (3), observed against predicted ages (-3),
// luminescence against elevation (-30) and against time (-4000), the
// per-sample panel (4) and the offset histograms (7). Null for other codes.

struct PlotRequest;
class QwtPlot;

QwtPlot* createPredictionPlot(const PlotRequest& request);
