#pragma once
// The project dialog: when several sample files make a run (a vertical
// profile), the user decides which of them take part in the inversion by
// moving their names between "Use for Inversion" and "Ignore for Inversion"
// (arrow buttons or drag and drop). Ignored samples become dummy samples of
// the profile. The run assembly shows the dialog and waits for OKed; Cancel,
// Escape and the window's close button hide it without setting OKed.

#if __has_include("ui_project_dialog.h")
#include "ui_project_dialog.h"
#endif

#include <QDialog>
#include <QString>

#include "run_state.h" // MAXFILES

// A sample with a hypsometry ("Hy") companion file beside it is a detrital sample.
bool isDetritalSample(const QString &path);

class ProjectListWidget;
class QListWidgetItem;

class ProjectDialog : public QDialog, public Ui::ProjectDialog
{
    Q_OBJECT

public:
    // NFiles full paths in FileNames. A file whose name holds "dummy" (any
    // case) starts ignored. With a detrital sample among them (data found by
    // the last data check, or the last file's hypsometry companion) ignored
    // samples get no predictions.
    ProjectDialog(QWidget *parent, int NFiles, const QString *FileNames);

    bool OKed = false;
    int index[MAXFILES] = {};     // 1 = ignored for the inversion
    int NFilesIn = 0;
    int PredictIgnoredAtEnd = 0;  // "Make predictions only for plotting "
    int no_files_used = 0;
    QString name[MAXFILES];       // the files' names without directories

public slots:
    void SetOK();
    void on_leftButton_clicked();
    void on_rightButton_clicked();
    void moveCurrentItem(ProjectListWidget *source, ProjectListWidget *target);

private:
    int fileOf(const QListWidgetItem *item) const;
    void showNamesWhole();
};
