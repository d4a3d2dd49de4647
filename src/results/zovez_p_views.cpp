// Slots of the drawing window and the view switches of the composition and
// detrital plots. Each of them works on members of its plot's class; they
// are connected now so the tool bar is complete, and do nothing until those
// classes join the program.

#include "zovez_p.h"

#include <QRectF>

void ZOVEZ_P::PlotDetrital() {}
void ZOVEZ_P::PlotDetritalLength() {}
void ZOVEZ_P::PlotDetritalTSD() {}
void ZOVEZ_P::selectedComp(const QRectF&) {}
void ZOVEZ_P::mystop() {}
void ZOVEZ_P::mysave() {}
void ZOVEZ_P::myquit() {}
void ZOVEZ_P::myopen() {}
void ZOVEZ_P::myOffsetCold() {}
void ZOVEZ_P::myOffsetHot() {}
void ZOVEZ_P::myGensyn() {}
void ZOVEZ_P::GetAgevAge() {}
void ZOVEZ_P::GetAgevComp() {}
