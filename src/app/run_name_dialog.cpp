#include "run_name_dialog.h"
#include "form_text_fit.h"
#include "user_prompts.h"

#include <QPushButton>

#include <algorithm>

RunNameDialog::RunNameDialog(QWidget *parent, int Nfiles, const QString *MyFilenames, QWidget *MyParent)
    : QDialog(parent)
{
    setupUi(this);
    fitFormToText(this);
    MyParent1 = MyParent;
    const int count = std::min(std::abs(Nfiles), int(MAXFILES));
    if (Nfiles < 0 && MyFilenames) TitlelineEdit->setText(MyFilenames[-Nfiles]);
    Mfiles = count;
    for (int i = 0; i < count && MyFilenames; ++i)
        Fname[i] = MyFilenames[i].mid(MyFilenames[i].lastIndexOf('/') + 1);
    CANCELLED = 1;

    buttonBox->button(QDialogButtonBox::Ok)->setEnabled(true);
    buttonBox->button(QDialogButtonBox::Cancel)->setEnabled(true);
    // OK accepts only through update, which may refuse the name.
    connect(buttonBox->button(QDialogButtonBox::Ok), &QPushButton::clicked, this, &RunNameDialog::update);
    connect(buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void RunNameDialog::update()
{
    const QString entry = TitlelineEdit->text().trimmed();
    // The saved outputs are written as the output directory + "/" + the run
    // name + suffix: a separator or ".." would put them elsewhere.
    if (entry.contains('/') || entry.contains('\\') || entry.contains(QLatin1String(".."))) {
        prompts().warning(MyParent1, tr("Corvane"),
                          tr("The run name \"%1\" cannot be used: a run name may not hold \"/\", \"\\\" or \"..\".")
                              .arg(entry));
        return;
    }
    RunName = entry.isEmpty() ? QStringLiteral("Corvane") : entry;
    for (int i = 0; i < Mfiles; ++i) {
        if (QString::compare(RunName + ".txt", Fname[i], Qt::CaseInsensitive) != 0) continue;
        const QString warning = tr("Using a run name of %1 may overwrite one of your data files !!").arg(RunName);
        RunName += QStringLiteral("_Run");
        prompts().warning(MyParent1, tr("Corvane"),
                          warning + "\n\n" + tr("To be safe, the run name will be set to %1").arg(RunName));
    }
    accept();
    CANCELLED = 0;
}
