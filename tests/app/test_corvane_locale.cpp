// On a desktop whose locale writes decimal commas (German, French, ...) the
// example sample opens, runs and saves as under the C locale: the saved run
// outputs and run file are byte for byte the same.
#include <QtTest>

#include <QDialogButtonBox>

// The forms are generated for this program from their paths.
#include "../../src/app/ui_mopenfilesdialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "locale_runs.h"
#include "mopenfilesdialog.h"
#include "run_name_dialog.h"
#include "run_test_support.h"
#include "scripted_prompts.h"

// A child run: opens the example from the recent-files entry, as the user
// reopens a sample, runs a short chain and keeps the saved outputs.
class CorvaneLocaleRun : public RunTestCase
{
    Q_OBJECT

private slots:
    void openRunAndSaveTheExample()
    {
        QVERIFY(noteChildLocale());
        ScriptedPrompts prompts;
        MainWindow w;
        QDir(session.workPath()).mkpath("data");
        const QString rock = session.workPath("data/S12.txt");
        QVERIFY(QFile::copy(examplePath("apatite_ft_sample.txt"), rock));
        w.setCurrentFile(rock);
        w.recentFileActions[0]->trigger();
        QVERIFY(w.MyMopenfilesDialog && w.MyMopenfilesDialog->MyRunNameDialog);
        RunNameDialog *name = w.MyMopenfilesDialog->MyRunNameDialog;
        name->TitlelineEdit->setText("Locale");
        name->buttonBox->button(QDialogButtonBox::Ok)->click();
        QFile::remove(ScratchSession::workingFile("MTdata.txt"));
        QVERIFY(QFile::copy(examplePath("MTdata.txt"), ScratchSession::workingFile("MTdata.txt")));
        setChain(w, 10, 30, 1);
        prompts.answerDialog({"OK"});
        w.RunAction->trigger();

        QCOMPARE(prompts.count("warning"), 0);
        QVERIFY(QFile::exists(session.workPath("data/Locale.run")));
        QVERIFY(keepForComparison(session.workPath(), "data"));
    }
};

class CorvaneLocaleTest : public QObject
{
    Q_OBJECT

private slots:
    void examplesRunAndSaveTheSameUnderDecimalCommaLocales() { compareSavedFilesAcrossLocales(); }
};

LOCALE_TEST_MAIN(CorvaneLocaleTest, CorvaneLocaleRun)
#include "test_corvane_locale.moc"
