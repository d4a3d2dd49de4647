// The log's tool bar: copy, cut, clear, save and print the main window's log.
#include "mainwindow.h"
#include "user_prompts.h"

#include <QBuffer>
#include <QFileDialog>
#include <QFileInfo>
#include "checked_save_file.h"
#include "file_set_save.h"
#include <QStatusBar>
#include <QTextDocument>
#include <QTextDocumentWriter>
#include <QTextEdit>
#include <QToolBar>
#include <QToolButton>

void MainWindow::createPrint()
{
    setContextMenuPolicy(Qt::NoContextMenu);
    logToolBar = new QToolBar(this);
    struct Button {
        const char *text;
        const char *icon;
        void (MainWindow::*slot)();
    };
    const Button buttons[] = {
        {"Copy Selection", ":/images/copy.png", &MainWindow::Mycopy},
        {"Cut Selection", ":/images/cut.png", &MainWindow::Mycut},
        {"Clear Window", ":/images/clear.png", &MainWindow::Myclear},
        {"Save Window", ":/images/save.png", &MainWindow::fileSaveAs},
        {"Print", ":/images/print.png", &MainWindow::Myprint},
    };
    for (const Button &b : buttons) {
        QToolButton *button = new QToolButton(logToolBar);
        button->setText(tr(b.text));
        button->setIcon(QIcon(b.icon));
        button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        logToolBar->addWidget(button);
        connect(button, &QToolButton::clicked, this, b.slot);
    }
    logToolBar->addSeparator();
    addToolBar(Qt::TopToolBarArea, logToolBar);
    statusBar();
}

void MainWindow::Mycopy()
{
    textEdit->copy();
}

void MainWindow::Mycut()
{
    textEdit->cut();
}

void MainWindow::Myclear()
{
    textEdit->clear();
}

// Printing the log is not offered yet; the button is kept for its place.
void MainWindow::Myprint()
{
}

void MainWindow::fileSaveAs()
{
    QString suggestion = CurrentFileOpen.mid(CurrentFileOpen.lastIndexOf('/') + 1);
    const int dot = suggestion.lastIndexOf('.');
    if (dot >= 0)
        suggestion.truncate(dot);
    suggestion += NORM ? "_Norm_Summary" : "_Skew_Summary";
    WindowFileName = prompts().saveFileName(this, tr("Save as..."), suggestion, tr("Text files (*.txt)"));
    if (WindowFileName.isEmpty())
        return;
    const QString chosen = WindowFileName;
    if (!WindowFileName.endsWith(".txt", Qt::CaseInsensitive))
        WindowFileName += ".txt";
    // The chooser asked about replacing the name chosen, not one it gained
    // ".txt": a file of that name is named in the save's question.
    saveLog(chosen);
}

void MainWindow::fileSaveW()
{
    saveLog(WindowFileName);
}

void MainWindow::saveLog(const QString &agreed)
{
    const QString suffix = QFileInfo(WindowFileName).suffix().toLower();
    QByteArray format = "plaintext";
    if (suffix == "htm" || suffix == "html")
        format = "HTML";
    else if (suffix == "odt" || suffix == "odf")
        format = "ODF";
    // Written in full under a temporary name first, so a failed save never
    // leaves a truncated log in place of an earlier one.
    // The writer closes its device, which a save file must not be, so the
    // document is formatted in memory first.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    QTextDocumentWriter writer(&buffer, format);
    if (!writer.write(textEdit->document())) {
        prompts().warning(this, tr("Tessalyn"),
                          cannotWriteText(WindowFileName,
                                          tr("The log could not be formatted as %1").arg(QString(format))));
        return;
    }
    const auto plan = [&] {
        FileSetPlan p;
        p.files = {{WindowFileName, buffer.data()}};
        p.closing = tr("Save the log as %1?").arg(WindowFileName);
        return p;
    };
    if (writeFileSetOrWarn(this, tr("Tessalyn"), plan, {agreed}))
        textEdit->document()->setModified(false);
}
