#pragma once
// The two questions of reopening a previous run: how the next chain starts
// (the rerun prompt), and where a data file went that is no longer where the
// run file says (the missing-file notice). Both are modeless dialogs that
// record the answer and that their caller polls through the prompt seam;
// Escape and the frame's close button cancel.

#include <QDialog>

#if __has_include("ui_rerundialog.h")
#include "ui_rerundialog.h"
#include "ui_rerunfilesnotfound.h"
#endif

// The start of the next chain, as the sampler takes it (its restart mode):
// 1 the last model of the previous run, 2 its maximum-likelihood model,
// 0 a random model. The choice is kept until the next Run takes it.
class ReRunDialog : public QDialog, public Ui::ReRunDialog
{
    Q_OBJECT

public:
    enum { RandomModel = 0, LastModel = 1, MaxLikelihoodModel = 2 };

    explicit ReRunDialog(QWidget *parent);

    bool CANCELLED = false;
    bool isOKed = false;
    int runID = LastModel;

    bool answered() const { return isOKed || CANCELLED; }

public slots:
    void setOK();
    void setCancel();
    void update();
    void reject() override;
};

// Names a data file of the run file that is not where the run file says;
// the caller writes the file's name into label2.
class RerunFilesNotFound : public QDialog, public Ui::RerunFilesNotFound
{
    Q_OBJECT

public:
    explicit RerunFilesNotFound(QWidget *parent);

    bool isOKed = false;
    bool isCancelled = false;

    bool answered() const { return isOKed || isCancelled; }

public slots:
    void update();
    void reject() override;
};

// Puts the rerun prompt and waits for its answer. The prompt, or nullptr
// when the user cancelled or the program is closing (`quitting` non-zero);
// the caller owns it.
ReRunDialog *askHowTheChainStarts(QWidget *parent, const int &quitting);

// Tells the user that the data file `missing` (its name, or its path) named
// in the run file is not there and asks for its new place, starting in
// `startDir`. Empty when the user cancelled.
QString locateMissingDataFile(QWidget *parent, const QString &missing, const QString &startDir,
                              const int &quitting);
