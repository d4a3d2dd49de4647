#pragma once
// The post-run MCMC dialog: after a chain run it shows the settings the run
// used, the acceptance rate of each move and the share of proposals outside
// the prior, all read from "MCMC_run.txt" as the sampler left it. "Save for
// Rerun" keeps edited settings in the file and in the members below, and
// raises RERUN: from then on the main window's Run takes its settings from
// this dialog instead of the MCMC settings dialog.

#include <QDialog>
#include <QString>

#include "mcmc_form_fields.h"

class QPushButton;
struct McmcSettingsGroup;

// Proposals of the last run that fell outside the prior, over the run's
// length (burn-in plus post-burn-in); what "Outside Priors" shows.
extern double ForwardSkipRatio;

// The form's widgets are members under their own names (McmcFormWidgets
// and the two below).
class MCMCDialogPost : public QDialog, public McmcFormWidgets
{
    Q_OBJECT

public:
    // proposal, rejectcpmplex: the policy and the reject-complex choice of
    // the run that has just finished. The dialog is not shown here.
    MCMCDialogPost(QWidget *parent, int NFILES, QString ForwardPath, int proposal, int rejectcpmplex);

    QPushButton *ReRunpushButton = nullptr; // "Save for Rerun"
    QLabel *OutsidePriors = nullptr;        // share of proposals outside the prior

    QString MyForwardPath;
    // The settings of the next run: set by "Save for Rerun", 0 before it.
    int Burnin = 0;
    int Nfiles = 0;
    int PostBurnin = 0;
    int Thinning = 0;
    float TimeSigma = 0, TempSigma = 0, OffsetSigma = 0, TSCALE = 0, OFFSCALE = 0;
    float FTscale = 0, Hescale = 0, VRscale = 0;
    bool RERUN = false;       // true once "Save for Rerun" was pressed; never cleared
    int GaussianProposal = 0; // non-zero: resample a proposal outside the prior
    int RejectComplex = 0;    // 1: reject more complex models that do not improve the fit

public slots:
    void MytextChanged();      // enables "Save for Rerun" when the fields are acceptable
    void WriteParams();        // "Save for Rerun"
    void ParamsFilePrevious(); // fills the fields from the settings file

private:
    McmcFormFields fields();
    bool loadSettingsFile();
    void showGroup(const McmcSettingsGroup &group);
    void showOutsidePriorShare();
    void fillDefaults();
    void greyUnusedMoves();
    void holdOkUntilSaved();
    void takeSettingsFromFields();
};
