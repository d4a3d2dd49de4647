#include "plot_factory_predictions.h"

#include "plot_factory.h"
#include "zovez_plotpred.h"
#include "zovez_plotpredhist.h"
#include "zovez_plotpredosl.h"
#include "zovez_plotpredvobs.h"
#include "zovez_plottt_offhist.h"

QwtPlot* createPredictionPlot(const PlotRequest& r)
{
    switch (r.passedCode) {
    case -30: return new ZOVEZ_plotPredvObsOSLv(r.window, r.filename, r.single, r.chain);
    case -4000: return new ZOVEZ_plotPredvObsOSL(r.window, r.filename, r.single, r.chain);
    default: break;
    }
    switch (r.plotCode) {
    case 3: return new ZOVEZ_plotPred(r.window, r.filename, r.single, r.chain);
    case -3: return new ZOVEZ_plotPredvObs(r.window, r.filename, r.single, r.chain);
    case 4: return r.passedCode == 4 ? new ZOVEZ_plotPredHist(r.window, r.filename, r.single, r.chain) : nullptr;
    case 7: return new ZOVEZ_plotOffHist(r.window, r.filename, r.single, r.chain);
    default: return nullptr;
    }
}
