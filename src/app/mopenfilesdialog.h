#pragma once

#include <functional>
// The sample file input dialog: the first step of every inversion. "Open
// file" opens one or more sample data files, keeps each in normal form and
// splits it into the data sheets' working files; "Finish" orders the samples
// by elevation, writes the run's file list "TRACKMCMCFILES.txt", lets the
// user choose the samples used for the inversion, checks all data once
// through the engine's set-up and writes a summary of each sample into the
// main window's log. The dialog then stays, hidden, as the holder of the
// run's files and of the per-sample values the run and the plots read,
// until the next opening of data files replaces it.
//
// It is modeless: its callers poll OKed and CANCELLED. Cancel, Escape and
// the window's close button all cancel.

#if __has_include("ui_mopenfilesdialog.h")
#include "ui_mopenfilesdialog.h"
#endif

#include <QDialog>
#include <QString>

#include "run_state.h" // MAXFILES

namespace sample_text {
struct SplitSample;
}
class GetDiffHe43;
class ProjectDialog;
class QTextEdit;
class RunNameDialog;

class MopenfilesDialog : public QDialog, public Ui::MopenfilesDialog
{
    Q_OBJECT

public:
    // Told each time the sheets' working files are written from a data file.
    std::function<void()> workingFilesWritten;
    // Asked before "Open file" writes the sheets' working files, once the
    // files are chosen, and before Finish: false leaves them as they are (the
    // main window refuses a window of an earlier opening, and asks before
    // the data file replaces a sample being built).
    std::function<bool()> mayWriteWorkingFiles;
    std::function<bool()> mayFinish;
    MopenfilesDialog(QWidget *parent, QTextEdit *screenText, bool review);

    ProjectDialog *MyProjectDialog = nullptr;
    QWidget *MyParent = nullptr;

    // While files are being opened, the index of the last one (-1 before the
    // first); from Finish on, the number of files; 0 after Cancel.
    int Nfiles = -1;
    int Hierachical = 0;
    int PredictIgnoredAtEnd = 0;
    bool CANCELLED = false;
    bool OKed = false;
    bool Review = false;
    bool RECENT = false;
    // The slot after the last file name carries the name of a previous run
    // being reopened.
    QString MyFilenames[MAXFILES + 1];
    QString MyDir;
    QString MyPath;
    RunNameDialog *MyRunNameDialog = nullptr;
    GetDiffHe43 *myGetDiffHe43 = nullptr;
    QString currFile;

    // Per sample, in the order of MyFilenames. The first three come from the
    // files themselves; the rest from the set-up's summary "CentralAges.txt".
    float Elevation[MAXFILES] = {};
    float X[MAXFILES] = {}, Y[MAXFILES] = {};
    float TimeMin[MAXFILES] = {}, TimeMax[MAXFILES] = {}, TempMin[MAXFILES] = {}, TempMax[MAXFILES] = {};
    float PTempMin[MAXFILES] = {}, PTempMax[MAXFILES] = {};
    float MaxAge = 0;
    float MyCentralAge[MAXFILES] = {}, MyMTL[MAXFILES] = {}, MySD[MAXFILES] = {};
    int MyAnneal[MAXFILES] = {}, MyKinPar[MAXFILES] = {};
    int MyPredep[MAXFILES] = {};
    int MySampleFT[MAXFILES] = {};
    int NAr[MAXFILES] = {}, NHe[MAXFILES] = {}, NAlpha[MAXFILES] = {}, N_VR[MAXFILES] = {};
    int VRconstrain[MAXFILES] = {};
    float VROBS[MAXFILES] = {};
    float MyKinValue[MAXFILES] = {}, MyKinValueErr[MAXFILES] = {};
    float MyInitialLength[MAXFILES] = {};
    float He_eject = 0, Do = 0, Ea = 0; // kinetics of the helium analysis read last
    double TimeMaxTt = 0;
    int Cftracks[MAXFILES] = {}, Projtracks[MAXFILES] = {}, UCLEtch[MAXFILES] = {};
    int MyCalcInitialLength[MAXFILES] = {};

    bool IRECENT = false;   // open MyFilenames[0] without asking (recent-file list)
    bool IPREVIOUS = false; // Finish runs for a previous run being reopened
    bool INPUTDATA = false; // open MyFilenames[0] without asking (a file just assembled)
    bool HaveOSL = false;
    bool MultiComp = false;
    QTextEdit *screenText = nullptr;
    QString ReRunNameFile;
    QString OSLfileName;

    // Opens, normalises and splits the chosen files (or MyFilenames[0] with
    // IRECENT or INPUTDATA). False when nothing was chosen or a file could
    // not be taken; the files taken stay in the list.
    bool MDopen();
    bool MDFRecent();
    void sort_array();
    void get_OSLdata();

    // A new opening of data files, in any order after any other, starts from
    // the run state of the program's first: the choices an earlier opening
    // left there (samples ignored for the inversion and the prediction of
    // them, the plotting of their data, the reference samples, the detrital
    // sample its data check found) belong to that data set. The project
    // dialog would otherwise offer them again as this one's.
    static void forgetEarlierOpening();

    // Deletes the dialog; while Finish waits for an answer (the project
    // dialog, a notice) the dialog is on that wait's call stack, so the wait
    // ends instead and the dialog goes once Finish has returned.
    void discard();

public slots:
    void SetCancel();
    void UnsetCancel();
    bool MDFopen();
    void update();
    void noupdate();
    void reject() override;

private:
    bool openSampleFile(QString name);
    bool refuseFile(const QString &message);
    void writeWorkingFiles(const sample_text::SplitSample &split);
    void keepSampleValues(const sample_text::SplitSample &split);
    void showOpened();
    void report(const QString &message);

    // Finish, in steps (mopenfilesdialog_update.cpp).
    void finish();
    bool assembleAndCheck();
    bool writeFileList();
    bool chooseSamples();
    QString refusedChoice(const ProjectDialog &project) const;
    void takeIgnoreFlags();
    void setReferenceSamples();
    bool showHe43Notice();
    bool runDataCheck();
    bool leaveOutRefusedFile(int k);
    bool endAfterPlaceholderProfile();
    bool markDetritalSample(QString *note);
    bool spansElevation(int upper, int lower) const;
    void writeSummary();
    void makeRunNameDialog();

    template <typename Done>
    bool waitUntil(Done done);
    void hideWhatFinishWaitsOn();

    int finishing = 0;           // Finish under way (nested calls counted)
    bool discarded = false;      // discard() came while Finish was under way
    bool cancelledWhileFinishing = false; // the user's Cancel came while Finish waited
    int ignored[MAXFILES] = {};  // the project dialog's choice, in file order
    bool projectChosen = false;
};
