#pragma once
// The sampler's progress hook on the window side. While a run iterates, the
// sampler calls it once per iteration: it moves the run's progress bar on,
// lets the windows process their pending events (repaints, the "Cancel run"
// button) and tells the sampler whether the run is to end.
//
// An iteration of the sampler takes a tenth of a millisecond or less, far
// less than one pass over the pending events or one repaint of the bar, so
// the hook processes events once the previous pass is kRunEventInterval
// milliseconds old (and at the first iteration), and moves the bar when the
// percentage it shows changes (painted with the next pass): the windows never
// wait longer than that, and the run spends its time in the sampler.

class QProgressDialog;

constexpr int kRunEventInterval = 100;

// The progress dialog of the run that is going on; null when none is open
// (it clears itself when its dialog is deleted).
extern QProgressDialog *pDialog;

// Makes `dialog` the run's progress dialog (null for none) and starts a run:
// the hook's first call processes events.
void setRunProgressDialog(QProgressDialog *dialog);

// The hook: shows iteration i in the dialog's bar (when its percentage
// changes), processes pending events
// when they are due and returns 1 when the run is to end (the dialog was
// cancelled, or the program is closing), else 0. Without a dialog it only
// processes events.
int ffDialog(int i);

// The iteration at which the hook ended the last run (its "Cancel run", or
// the program closing): the sampler completes that one and stops. 0 when the
// run went to its end; reset by setRunProgressDialog.
int runStoppedAtIteration();

// Ends the run that is going on at the hook's next call, as its "Cancel run"
// does, also for a run without a progress dialog (the program is to close
// once the run has stopped). Reset by setRunProgressDialog.
void stopRunAtNextIteration();
