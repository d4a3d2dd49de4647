#pragma once
// Shared by the tests of the sample being built in the data sheets: the
// user's ways through the sheets, and what the draft's working files hold.

#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include "../../src/sheets/ui_hedialog.h"
#include "hedialog.h"
#include "scratch_session.h"
#include "user_typing.h"

namespace draft_test {

inline void noData(QWidget *sheet)
{
    sheet->findChild<QRadioButton *>("NoDataradioButton")->click();
}

inline QPushButton *button(QWidget *window, QDialogButtonBox::StandardButton which)
{
    return window->findChild<QDialogButtonBox *>("buttonBox")->button(which);
}

// A field typed key by key as the user does, then looked at again by the
// sheet (its selection moves), as a click elsewhere would.
inline void typeOver(QLineEdit *field, const QString &text)
{
    retype(field, text);
    field->selectAll();
    field->deselect();
}

// One analysis typed key by key as the user does; `age` tells it apart.
inline void typeAnalysis(HeDialog *he, const QString &age)
{
    for (const auto &entry : {std::make_pair(he->SampleID, QString("Rock He")), std::make_pair(he->Xlocation, QString("1")),
                              std::make_pair(he->Ylocation, QString("2")), std::make_pair(he->Zlocation, QString("300")),
                              std::make_pair(he->HeAgelineEdit, age),
                              std::make_pair(he->HeAgeErrorlineEdit, QString("2.3")),
                              std::make_pair(he->HeLengthlineEdit, QString("60"))})
    {
        typeOver(entry.first, entry.second);
    }
}

inline QByteArray workingFilesText()
{
    QByteArray all;
    const QDir dir(ScratchSession::workingFile());
    for (const QString &name : dir.entryList({"MCMC*"}, QDir::Files))
        all += ScratchSession::readFile(dir.filePath(name));
    return all;
}

// The window's close button, as the window manager sends it.
inline void closeByFrame(QWidget *window)
{
    QCloseEvent close;
    QApplication::sendEvent(window, &close);
    if (close.isAccepted())
        window->hide();
}

} // namespace draft_test

namespace draft_test {

// What a session killed at this moment leaves in startDir: its folder with
// every file it had written, no running program holding it.
inline QString copyAsKilledSession(const QString &startDir, const QString &name = "killed")
{
    const QString killed = startDir + "/.corvane-session-" + name;
    QDir().mkpath(killed);
    for (const QString &file : QDir(ScratchSession::workingFile()).entryList(QDir::Files | QDir::Hidden))
        if (file != "session.lock")
            QFile::copy(ScratchSession::workingFile(file), killed + '/' + file);
    return killed;
}

} // namespace draft_test
