// Saving the data behind the shown plot, and the drawing window's
// "Ignore Input Data" toggle.

#include "zovez_p.h"
#include "user_prompts.h"

#include "zovez_p_shell.h"
#include "zovez_plotpred.h"
#include "zovez_plottt.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include "checked_save_file.h"
#include <QToolButton>

namespace {

// The data the window's plot shows, as that plot wrote them to its export
// when it was built. The export file itself is shared: every Tt or
// prediction plot built since (another window's, or one of a run re-plotted
// since) has written its own over it. Empty for plots without an export, and
// for a plot that could not show any data.
QString shownPlotData(int plotCode, QwtPlot* histories, QwtPlot* predictions)
{
    if (plotCode == 2)
        if (auto* plot = qobject_cast<ZOVEZ_plotTt*>(histories))
            return plot->dataExport;
    if (plotCode == 3)
        if (auto* plot = qobject_cast<ZOVEZ_plotPred*>(predictions))
            return plot->dataExport;
    return QString();
}

} // namespace

void ZOVEZ_P::Output_to_file()
{
    if (PlotiD != 2 && PlotiD != 3)
        return;
    const QString data = shownPlotData(PlotiD, d_plotTt, d_plotPred);
    if (data.isEmpty()) {
        prompts().warning(this, "Corvane",
                          QString("Nothing to save: the plot of %1 shows no data.").arg(MyFileName));
        return;
    }
    const QString target =
        prompts().saveFileName(this, tr("Save Output"), currDir, tr("text file only (*.txt)"));
    if (target.isEmpty())
        return;
    // The save dialog has already asked before replacing a file: replace it
    // whole, and only once the copy is complete.
    const QByteArray bytes = data.toUtf8();
    CheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit())
        prompts().warning(this, "Corvane", QString("Cannot write file %1:\n%2.").arg(target, out.errorString()));
}

void ZOVEZ_P::SetNoData()
{
    if (NoPlotData != 0) {
        NoPlotData = 0;
        btnNoData->setText("Ignore Input Data");
    } else {
        NoPlotData = 1;
        btnNoData->setText("Plot Input Data");
    }
}
