#include "project_dialog.h"
#include "form_text_fit.h"

#include <QFile>
#include <QPushButton>
#include <QStyle>

#include <algorithm>

#include "project_list_widget.h"
#include "set_up_fix.h" // companionFileName
#include "shell_globals.h"
#include "unsaved_input.h"

bool isDetritalSample(const QString &path)
{
    char name[4096];
    return companionFileName(QFile::encodeName(path).constData(), "Hy", name, sizeof name) == 0 &&
           QFile::exists(QFile::decodeName(name));
}

ProjectDialog::ProjectDialog(QWidget *parent, int NFiles, const QString *FileNames) : QDialog(parent)
{
    setupUi(this);
    fitFormToText(this);
    leftButton->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    rightButton->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    NFilesIn = std::clamp(NFiles, 0, int(MAXFILES));
    OKed = false;
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &ProjectDialog::SetOK);
    connect(buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);

    for (int i = 0; i < NFilesIn; ++i) {
        name[i] = FileNames[i].mid(FileNames[i].lastIndexOf('/') + 1);
        if (name[i].contains(QLatin1String("dummy"), Qt::CaseInsensitive)) IGNORE_ALL[i] = 1;
        index[i] = IGNORE_ALL[i];
        (index[i] ? projectB : projectA)->takeDropped(name[i], i);
    }
    showNamesWhole();
    // The assembly keeps the last choice in the entry after the files.
    PredictIgnoredAtEnd = IGNORE_ALL[NFilesIn];
    PredcheckBox->setChecked(PredictIgnoredAtEnd != 0);
    // The data check that finds a detrital sample comes after this choice:
    // its hypsometry file tells it (the run takes it as its last file).
    if (HaveDetrital || (NFilesIn > 0 && isDetritalSample(FileNames[NFilesIn - 1]))) {
        PredictIgnoredAtEnd = 0;
        PredcheckBox->setChecked(false);
        PredcheckBox->setCheckable(false);
    }
    // The files moved between the lists and the boxes ticked are the
    // user's choice until OK takes it.
    unsaved_input::watch(this);
}

// Both lists are wide enough for the longest file name, whichever list it
// is moved to: a name cut short cannot be told from its neighbours.
void ProjectDialog::showNamesWhole()
{
    int widest = 0;
    for (int i = 0; i < NFilesIn; ++i)
        widest = std::max(widest, projectA->fontMetrics().horizontalAdvance(name[i]));
    for (ProjectListWidget *list : {projectA, projectB}) {
        const int itemMargins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        const int room = widest + itemMargins + 2 * list->frameWidth()
                         + list->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, list);
        list->setMinimumWidth(std::max(list->minimumWidth(), room));
    }
}

// Each entry of the ignore list stands for one file: files of the same name
// in different folders are told apart by the file each entry came from.
int ProjectDialog::fileOf(const QListWidgetItem *item) const
{
    bool known = false;
    const int i = item->data(ProjectListWidget::FileIndexRole).toInt(&known);
    if (known && i >= 0 && i < NFilesIn) return i;
    for (int j = 0; j < NFilesIn; ++j)
        if (name[j] == item->text() && !index[j]) return j;
    return -1;
}

void ProjectDialog::SetOK()
{
    OKed = true;
    std::fill(index, index + NFilesIn, 0);
    for (int k = 0; k < projectB->count(); ++k) {
        const int i = fileOf(projectB->item(k));
        if (i >= 0) index[i] = 1;
    }
    no_files_used = int(std::count(index, index + NFilesIn, 0));
    PredictIgnoredAtEnd = PredcheckBox->isChecked() ? 1 : 0;
    DO_NOT_PLOT_DUMMY_DATA = NoPlotcheckBox->isChecked() ? 1 : 0;
}

void ProjectDialog::on_leftButton_clicked()
{
    moveCurrentItem(projectB, projectA);
}

void ProjectDialog::on_rightButton_clicked()
{
    moveCurrentItem(projectA, projectB);
}

void ProjectDialog::moveCurrentItem(ProjectListWidget *source, ProjectListWidget *target)
{
    QListWidgetItem *item = source->currentItem();
    if (!item) return;
    auto *copy = new QListWidgetItem(*item);
    target->addItem(copy);
    target->setCurrentItem(copy);
    delete item;
    unsaved_input::markTyped(this);
}
