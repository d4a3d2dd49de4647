#include "run_name_dialog.h"
#include "form_text_fit.h"
#include "user_prompts.h"

#include <QFile>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <climits>

#include "run_outputs.h"
#include "unsaved_input.h"
#include "window_placement.h"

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
    unsaved_input::watch(this);
}

void RunNameDialog::setVisible(bool visible)
{
    if (visible && !isVisible() && MyParent1 && MyParent1->window()->isVisible()) {
        const QRect over = MyParent1->window()->frameGeometry();
        QRect frame = frameGeometry();
        frame.moveCenter(over.center());
        // Wholly on the screen, even when the main window is not.
        frame = placement::fittedFrame(frame, placement::availableAround(over.center()));
        move(frame.topLeft() + (pos() - frameGeometry().topLeft()));
    }
    QDialog::setVisible(visible);
}

namespace {

// A name shown in a message: a long one is cut, so that the box fits the screen.
QString shownName(const QString &name)
{
    constexpr int shownCharacters = 40;
    return name.size() <= shownCharacters ? name : name.left(shownCharacters) + QChar(0x2026);
}

} // namespace

QString RunNameDialog::tooLongRefusal(const QString &name)
{
    const int nameBytes = QFile::encodeName(name).size();
    const int added = longestSavedFileNameBytes(name) - nameBytes;
    if (nameBytes + added <= NAME_MAX) return QString();
    return tr("The run name \"%1\" cannot be used: it is %2 bytes long, and the names of the run's saved outputs "
              "and plots add up to %3 bytes to it, beyond the %4 bytes a file name may hold. Use a run name of at "
              "most %5 bytes.")
        .arg(shownName(name))
        .arg(nameBytes)
        .arg(added)
        .arg(NAME_MAX)
        .arg(std::max(NAME_MAX - added, 0));
}

void RunNameDialog::update()
{
    const QString entry = TitlelineEdit->text().trimmed();
    // The saved outputs are written as the output directory + "/" + the run
    // name + suffix: a separator or ".." would put them elsewhere.
    if (entry.contains('/') || entry.contains('\\') || entry.contains(QLatin1String(".."))) {
        refuseName(tr("The run name \"%1\" cannot be used: a run name may not hold \"/\", \"\\\" or \"..\".")
                       .arg(shownName(entry)));
        return;
    }
    QString name = entry.isEmpty() ? QStringLiteral("Corvane") : entry;
    QStringList clashes;
    for (int i = 0; i < Mfiles; ++i) {
        if (QString::compare(name + ".txt", Fname[i], Qt::CaseInsensitive) != 0) continue;
        const QString warning = tr("Using a run name of %1 may overwrite one of your data files !!").arg(name);
        name += QStringLiteral("_Run");
        clashes << warning + "\n\n" + tr("To be safe, the run name will be set to %1").arg(name);
    }
    // Refused before any output is written: every save would fail with "File
    // name too long".
    const QString tooLong = tooLongRefusal(name);
    if (!tooLong.isEmpty()) {
        refuseName(tooLong);
        return;
    }
    for (const QString &clash : clashes) prompts().warning(MyParent1, tr("Run name"), clash);
    RunName = name;
    accept();
    CANCELLED = 0;
}

// The dialog stays open for another name: the warning sits over it, and
// the focus comes back to the name, selected, so that typing replaces it.
void RunNameDialog::refuseName(const QString &why)
{
    prompts().warning(this, tr("Run name"), why);
    raise();
    activateWindow();
    TitlelineEdit->setFocus();
    TitlelineEdit->selectAll();
}

bool runNameSettled(RunNameDialog *dialog, const std::function<bool()> &stopping)
{
    static bool waiting = false;
    if (!dialog || !dialog->isVisible()) return true;
    if (waiting) return false;
    waiting = true;
    QPointer<RunNameDialog> asked(dialog);
    const bool answered =
        prompts().awaitDialog(dialog, [&asked] { return !asked || !asked->isVisible(); }, stopping);
    waiting = false;
    return answered && asked && !stopping();
}
