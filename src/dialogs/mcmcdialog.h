#pragma once
// The MCMC settings dialog: run lengths, proposal steps and the two proposal
// policies for the next run, with the acceptance rates of the last one. The
// main window reads the fields directly when a run starts, whether or not OK
// was pressed; OK saves them in "MCMC_run.txt" for the next dialog.

#include <QDialog>
#include <QString>

#include "mcmc_form_fields.h"

struct McmcSettingsGroup;

// The form's widgets are members under their own names (McmcFormWidgets).
class MCMCDialog : public QDialog, public McmcFormWidgets
{
    Q_OBJECT

public:
    // NFILES: data files of the run; TimeMaxTt: model time span of the data
    // (the base of the default steps); CRASH: the main window's crash flag,
    // not used here; ForwardPath: the working directory.
    MCMCDialog(QWidget *parent, int NFILES, double TimeMaxTt, bool CRASH, QString ForwardPath);

    // The settings live in the line edits; these members are kept for the
    // callers that expect them and stay 0.
    int Burnin = 0;
    int PostBurnin = 0;
    QString MyForwardPath;
    int Thinning = 0;
    int Nfiles = 0;
    float TimeSigma = 0, TempSigma = 0, OffsetSigma = 0, FTSigma = 0, HeSigma = 0, TSCALE = 0, OFFSCALE = 0,
          VRscale = 0;
    int GaussianProposal = 0; // 1 "Resample proposed", 0 "Reject proposed"
    int RejectComplex = 0;    // 1: reject more complex models that do not improve the fit
    // The dialog was last closed with Cancel (or Escape, or its frame): what
    // its fields show was not set.
    bool closedWithCancel = false;

public slots:
    void MytextChanged();      // enables OK exactly when the fields are acceptable
    bool WriteParams();        // OK: saves the settings file (false: not written, warned)
    void ParamsFilePrevious(); // fills the fields from the settings file
    void SetProposal();        // a policy button was clicked

private:
    void fillDefaults(double timeMaxTt);
    void thinningToolTip();
    bool loadSettingsFile();
    void showGroup(const McmcSettingsGroup &group);
    McmcFormFields fields();
};
