// Slots of the drawing window, the density time window, the view switches
// of the prediction, composition and detrital plots and the sampled-model
// colouring. Each of them works on members of its plot's class; they are
// connected now so the tool bar is complete, and do nothing until those
// classes join the program.

#include "zovez_p.h"

#include <QRectF>

void ZOVEZ_P::GetMeanPred() {}
void ZOVEZ_P::PlotDetrital() {}
void ZOVEZ_P::PlotDetritalLength() {}
void ZOVEZ_P::PlotDetritalTSD() {}
void ZOVEZ_P::selected(const QRectF&) {}
void ZOVEZ_P::selectedPlim(QRectF) {}
void ZOVEZ_P::GetTempProfile() {}
void ZOVEZ_P::RefreshTt() {}
void ZOVEZ_P::mystop() {}
void ZOVEZ_P::mysave() {}
void ZOVEZ_P::myquit() {}
void ZOVEZ_P::myopen() {}
void ZOVEZ_P::myOffsetCold() {}
void ZOVEZ_P::myOffsetHot() {}
void ZOVEZ_P::myGensyn() {}
void ZOVEZ_P::GetObsvPred() {}
void ZOVEZ_P::RefreshPred() {}
void ZOVEZ_P::RefresFromMeanPred() {}
void ZOVEZ_P::PlotLikeSample() {}
void ZOVEZ_P::PlotPostSample() {}
void ZOVEZ_P::Closure_Age() {}
