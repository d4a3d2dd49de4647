#pragma once
// The run-name dialog: asks for the title of a run ("Enter Run Title") and
// holds the name that the run summary, the run file, the saved outputs and
// the plot windows take. It is modeless; the Run reads RunName anew at every
// run, and waits for the answer while the dialog still asks.

// Code outside the window library (its tests) includes the generated form by
// its path from the source tree before this header.
#if __has_include("ui_run_name_dialog.h")
#include "ui_run_name_dialog.h"
#endif

#include <QDialog>
#include <QString>

#include <functional>

#include "run_state.h" // MAXFILES

class RunNameDialog : public QDialog, public Ui::RunNameDialog
{
    Q_OBJECT

public:
    // Nfiles names of MyFilenames are the run's data files; a negative
    // Nfiles stands for -Nfiles files and pre-fills the entry with the name
    // held just after them (the name of a previous run being reopened).
    RunNameDialog(QWidget *parent, int Nfiles, const QString *MyFilenames, QWidget *MyParent);

    int CANCELLED = 1;  // 1 until OK is pressed
    QString RunName;    // empty until OK, unless the owner sets it
    int Mfiles = 0;
    QString Fname[MAXFILES]; // the data files' names without their directories
    QWidget *MyParent1 = nullptr;

public slots:
    // OK: takes the entry (empty gives "Corvane"); a name that would make
    // the saved outputs overwrite a data file gets "_Run" appended, with a
    // warning. A name holding a path separator or ".." is refused, and so is
    // one whose outputs' names would be longer than a file name may be.
    void update();

    // Shown centred on the main window (MyParent1) when that is shown: its
    // own parent, the file-input dialog, is hidden when a run is reopened,
    // and a dialog over a hidden parent opens wherever the system puts it.
    void setVisible(bool visible) override;

private:
    // Why the outputs cannot be saved under name (too long a file name), or
    // an empty text when they can.
    static QString tooLongRefusal(const QString &name);
    void refuseName(const QString &why);
};

// Whether a run may start under the name the dialog holds. While the dialog
// still asks (shown, not answered), the run waits for the answer with the
// dialog in front: OK gives the typed name, Cancel the name a run without one
// takes. False when the program closes meanwhile, when the dialog goes (new
// data opened), or when another Run already waits for the same answer.
bool runNameSettled(RunNameDialog *dialog, const std::function<bool()> &stopping);
