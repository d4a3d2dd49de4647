#include "rerun_prompts.h"

#include <QCoreApplication>
#include <QStringList>

#include "user_prompts.h"

namespace {

QString tr(const char *context, const char *text)
{
    return QCoreApplication::translate(context, text);
}

} // namespace

bool ReRunDialog::ask(QWidget *parent)
{
    // "Enter starting model" is not offered: no starting model can be entered.
    const QStringList choices{tr("ReRunDialog", "Start from last model in previous run"),
                              tr("ReRunDialog", "Start from previous Max. Likelihood model"),
                              tr("ReRunDialog", "Start from random model")};
    const int ids[] = {LastModel, MaxLikelihoodModel, RandomModel};
    bool ok = false;
    const QString chosen = prompts().getItem(parent, tr("ReRunDialog", "Corvane"),
                                             tr("ReRunDialog", "How should the next chain start?"), choices, 0,
                                             false, &ok);
    const int index = choices.indexOf(chosen);
    isOKed = ok && index >= 0;
    CANCELLED = !isOKed;
    if (isOKed) runID = ids[index];
    return isOKed;
}

QString locateMissingDataFile(QWidget *parent, const QString &missing, const QString &startDir)
{
    const QString name = missing.mid(missing.lastIndexOf('/') + 1);
    prompts().information(parent, tr("RerunFilesNotFound", "Corvane"),
                          tr("RerunFilesNotFound", "Data file in run file not found :") + '\n' + name + '\n' +
                              tr("RerunFilesNotFound", " Please locate on this computer"));
    return prompts().openFileName(parent, name, startDir, tr("MainWindow", "Corvane run file (*.*)"));
}
