// Saving the data behind the shown plot, and the drawing window's
// "Ignore Input Data" toggle.

#include "zovez_p.h"
#include "text_file_bytes.h"
#include "user_prompts.h"

#include "zovez_p_shell.h"

#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include "checked_save_file.h"
#include <QToolButton>

namespace {

// The text export that the plot of a code writes into the temporary
// directory when it is built; empty for plots without one.
QString plotDataExport(int plotCode)
{
    switch (plotCode) {
    case 2: return TmpPath + "/Tt.txt";
    case 3: return TmpPath + "/PlotData.txt";
    default: return QString();
    }
}

} // namespace

void ZOVEZ_P::Output_to_file()
{
    const QString target =
        prompts().saveFileName(this, tr("Save Output"), currDir, tr("text file only (*.txt)"));
    const QString source = plotDataExport(PlotiD);
    if (source.isEmpty() || target.isEmpty())
        return;
    // A missing export is reported, not taken as a reason to end the program.
    QFile in(source);
    QString why;
    if (!openRunOutputForReading(&in, &why)) {
        prompts().warning(this, "Corvane", QString("Cannot read file %1:\n%2.").arg(source, why));
        return;
    }
    // The save dialog has already asked before replacing a file: replace it
    // whole, and only once the copy is complete.
    CheckedSaveFile out(target);
    if (!out.open(QIODevice::WriteOnly) || out.write(in.readAll()) < 0 || !out.commit())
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
