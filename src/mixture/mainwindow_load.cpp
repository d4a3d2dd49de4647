// Loading the user's data file: the File menu's open and recent entries, the
// reader, and the echo of the working copy into the log.
#include "mainwindow.h"
#include "text_file_bytes.h"
#include <algorithm>
#include "user_prompts.h"

#include <QAction>
#include <QFile>
#include <QFileDialog>
#include <QMessageBox>
#include <QStatusBar>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextStream>

#include <new>

#include "mixture_data.h"

void MainWindow::open()
{
    if (running)
        return;
    const QString fileName = prompts().openFileName(this, tr("Open Tessalyn"), MyDir, tr("Data file (*.txt)"));
    if (!fileName.isEmpty())
        loadFile(fileName);
}

void MainWindow::openRecentFile()
{
    if (running)
        return;
    if (QAction *action = qobject_cast<QAction *>(sender()))
        loadFile(action->data().toString());
}

bool MainWindow::loadFile(const QString &fileName)
{
    // The samplers read the data globals on every iteration.
    if (running)
        return false;
    if (!saveResultsOfAnotherDataFile(fileName))
        return false;
    if (!readFile(fileName)) {
        statusBar()->showMessage(tr("Loading cancelled"), 2000);
        return false;
    }
    closeResultsWindow();
    setCurrentFile(fileName);
    MyDir = fileName.left(fileName.lastIndexOf('/'));
    CurrentFileOpen = fileName;
    statusBar()->showMessage(tr("File loaded"), 2000);
    MixNormalAction->setEnabled(true);
    MixSkewAction->setEnabled(true);
    plotRadialAction->setEnabled(true);
    return true;
}

void MainWindow::warnFile(const QString &format, const QString &fileName, const QString &reason)
{
    prompts().warning(this, tr("Tessalyn"), format.arg(fileName).arg(reason));
}

// A file too large for the memory left is refused like a damaged one, and
// the user is told why; the reader keeps the data loaded before.
bool MainWindow::readFile(const QString &fileName)
{
    try {
        return readDataFile(fileName);
    } catch (const std::bad_alloc &) {
        warnFile(tr("Cannot read file %1:\n%2."), fileName, tr("the computer has not enough memory for it"));
        return false;
    }
}

// The reader's complaint without the file's name it starts with: the box
// names the file once, before it.
static QString readerComplaint(const QString &fileName)
{
    QString complaint = QString::fromLocal8Bit(myreaderMessage);
    for (const QString &lead : {fileName + ", ", fileName + ": "})
        if (complaint.startsWith(lead))
            return complaint.mid(lead.size());
    return complaint;
}

bool MainWindow::readDataFile(const QString &fileName)
{
    QFile file(fileName);
    QString why;
    if (!openTextFileForReading(&file, &why)) {
        warnFile(tr("Cannot read file %1:\n%2."), fileName, why);
        return false;
    }
    file.close();

    QByteArray directory = SessionPath.toLocal8Bit();
    const int result = readData(fileName.toUtf8().constData(), directory.size(), directory.data());
    if (result == MYREADER_MALFORMED) {
        warnFile(tr("Cannot read file %1:\n%2."), fileName, readerComplaint(fileName));
        return false;
    }
    if (result == MYREADER_NO_WORKING_COPY) {
        warnFile(tr("Cannot write file %1:\n%2."), SessionPath + ".tessalyndata.txt",
                 QString::fromLocal8Bit(myreaderMessage));
        return false;
    }
    Ndata = result;
    return echoWorkingCopy(fileName);
}

// Shows the ages and errors as written to the working copy, and their count.
bool MainWindow::echoWorkingCopy(const QString &fileName)
{
    textEdit->setTextColor(Qt::black);
    textEdit->append(fileName);
    const QString copy = SessionPath + ".tessalyndata.txt";
    QStringList lines;
    QString why;
    if (!readTextFileLines(copy, &lines, &why)) {
        warnFile(tr("Cannot read file %1:\n%2."), copy, why);
        return false;
    }
    // The first line is the copy's header.
    const int count = std::max(0, int(lines.size()) - 1);
    for (int i = 1; i < lines.size(); ++i)
        textEdit->append(lines[i]);
    textEdit->setTextColor(Qt::red);
    textEdit->append(QString::number(count) + tr(" data read"));
    textEdit->setTextColor(Qt::blue);
    textEdit->append(fileName);
    textEdit->append(" ");
    textEdit->append(" ");
    textEdit->moveCursor(QTextCursor::End);
    textEdit->setTextColor(Qt::black);
    return true;
}
