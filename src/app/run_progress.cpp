#include "run_progress.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QProgressBar>
#include <QProgressDialog>

#include "shell_globals.h"

QProgressDialog *pDialog = nullptr;

namespace {

QProgressBar *progressBar = nullptr; // the dialog's own bar
int shownPercent = -1;               // of the range, as the bar shows it
QElapsedTimer sinceEvents;
int stoppedAt = 0; // the iteration the hook ended the run at, 0 while it goes on
bool stopAsked = false;

// The bar moves when the percentage it shows changes (at every iteration of
// a run of up to 100), and at the end of the range.
void showProgress(int i)
{
    const qint64 range = qint64(progressBar->maximum()) - progressBar->minimum();
    const int percent = range > 0 ? int(100 * (qint64(i) - progressBar->minimum()) / range) : 100;
    if (percent == shownPercent && i != progressBar->maximum()) return;
    shownPercent = percent;
    // The bar is painted with the next pass over the events, not at once.
    progressBar->setUpdatesEnabled(false);
    progressBar->setValue(i);
    progressBar->setUpdatesEnabled(true);
}

} // namespace

void setRunProgressDialog(QProgressDialog *dialog)
{
    pDialog = dialog;
    progressBar = dialog ? dialog->findChild<QProgressBar *>() : nullptr;
    shownPercent = -1;
    stoppedAt = 0;
    stopAsked = false;
    sinceEvents.invalidate();
    if (dialog)
        QObject::connect(dialog, &QObject::destroyed, [dialog] {
            if (pDialog != dialog) return;
            pDialog = nullptr;
            progressBar = nullptr;
        });
}

int ffDialog(int i)
{
    // The bar itself, not the dialog's setValue, which would process every
    // pending event once more at each iteration.
    if (progressBar) showProgress(i);
    if (!sinceEvents.isValid() || sinceEvents.elapsed() >= kRunEventInterval) {
        QCoreApplication::processEvents();
        sinceEvents.start();
    }
    // The events just processed may have deleted the dialog.
    const bool cancelled = stopAsked || (pDialog && pDialog->wasCanceled());
    if (!cancelled && !QUITALL) return 0;
    if (stoppedAt == 0) stoppedAt = i;
    return 1;
}

int runStoppedAtIteration()
{
    return stoppedAt;
}

void stopRunAtNextIteration()
{
    stopAsked = true;
}
