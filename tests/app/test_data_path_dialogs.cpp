// The small dialogs of getting data into a run: the run name, the choice of
// the samples used for the inversion, and the two detrital dialogs.
#include <QtTest>

#include <climits>

#include <QDialogButtonBox>
#include <QMimeData>
#include <QPushButton>

#include "data_path_test_support.h"
#include "scripted_prompts.h"
#include "user_typing.h"

#include "../../src/app/ui_detrital_inputs_dialog.h"
#include "../../src/app/ui_project_dialog.h"
#include "../../src/app/ui_run_name_dialog.h"
#include "detrital_dialogs.h"
#include "project_dialog.h"
#include "project_list_widget.h"
#include "run_name_dialog.h"
#include "run_outputs.h"

namespace {

QStringList itemsOf(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) out << list->item(i)->text();
    return out;
}

// Answers each warning as the user would and, as the window system does when
// a box closes, gives the focus back to the window the box was put over.
class WarningsOverTheirParent : public ScriptedPrompts
{
public:
    Button warning(QWidget *parent, const QString &title, const QString &text, Buttons buttons,
                   Button def) override
    {
        const Button pressed = ScriptedPrompts::warning(parent, title, text, buttons, def);
        if (parent) QApplication::setActiveWindow(parent->window());
        return pressed;
    }
};

void select(ProjectListWidget *list, const QString &name)
{
    list->setCurrentItem(list->findItems(name, Qt::MatchExactly).value(0));
}

} // namespace

namespace {
// The longest run name whose every output and plot name still fits the file
// system's limit on one name: the save below proves it takes them all.
int longestRunNameBytes()
{
    return NAME_MAX - longestSavedFileNameBytes(QString());
}
} // namespace

class DataPathDialogsTest : public QObject
{
    Q_OBJECT

    DataPathSession session;

private slots:
    void init() { session.begin(); }
    void cleanup() { session.end(); }

    // ---- Run name ----

    void runNameOnOk_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QStringList>("files");
        QTest::addColumn<QString>("runName");
        QTest::addColumn<int>("warnings");
        QTest::newRow("empty entry") << "" << QStringList{"/d/Rock.txt"} << "Corvane" << 0;
        QTest::newRow("a data file's name, any case") << "sample1" << QStringList{"/d/SAMPLE1.txt", "/d/b.txt"}
                                                     << "sample1_Run" << 1;
        QTest::newRow("then the new name's file too") << "a" << QStringList{"/d/A.txt", "/x/a_Run.TXT"}
                                                     << "a_Run_Run" << 2;
        QTest::newRow("no clash") << "Profile 3" << QStringList{"/d/Profile3.txt"} << "Profile 3" << 0;
    }

    void runNameOnOk()
    {
        QFETCH(QString, entry);
        QFETCH(QStringList, files);
        QFETCH(QString, runName);
        QFETCH(int, warnings);
        MessageBoxCatcher prompts;
        QWidget owner;
        RunNameDialog d(nullptr, files.size(), files.toVector().data(), &owner);
        d.TitlelineEdit->setText(entry);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.RunName, runName);
        QCOMPARE(d.CANCELLED, 0);
        QCOMPARE(prompts.count("warning"), warnings);
        if (warnings == 1)
            QCOMPARE(prompts.texts(), QStringList{"Using a run name of sample1 may overwrite one of your data files !!\n\n"
                                                  "To be safe, the run name will be set to sample1_Run"});
    }

    // A name that would put the saved outputs elsewhere is refused; the
    // dialog stays open for another name.
    void runNameWithAPathIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("separator") << "../out/run";
        QTest::newRow("backslash") << "a\\b";
        QTest::newRow("dots") << "..";
    }

    void runNameWithAPathIsRefused()
    {
        QFETCH(QString, entry);
        MessageBoxCatcher prompts;
        const QString file = "/d/a.txt";
        RunNameDialog d(nullptr, 1, &file, nullptr);
        d.show();
        d.TitlelineEdit->setText(entry);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(d.RunName.isEmpty());
        QCOMPARE(d.CANCELLED, 1);
        QVERIFY(d.isVisible());
        QCOMPARE(prompts.count("warning"), 1);
        QVERIFY(prompts.texts()[0].contains(entry));
    }

    // A refused name leaves the user in the run-name dialog: the warning,
    // titled by what it is about, sits over the dialog, and the focus comes
    // back to the name's field, so that typing goes on there.
    void refusedRunNameKeepsTheFocusInTheDialog_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::newRow("a path") << "../out/run";
        QTest::newRow("too long") << QString(300, 'r');
    }

    void refusedRunNameKeepsTheFocusInTheDialog()
    {
        QFETCH(QString, entry);
        WarningsOverTheirParent prompts;
        prompts.answerWarning();
        QWidget mainWindow;
        mainWindow.show();
        const QString file = "/d/a.txt";
        RunNameDialog d(&mainWindow, 1, &file, &mainWindow);
        d.show();
        QApplication::setActiveWindow(&d);
        d.TitlelineEdit->setText(entry);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(prompts.count("warning"), 1);
        QCOMPARE(prompts.last("warning")->title, QString("Run name"));
        QVERIFY(d.isVisible());
        QCOMPARE(QApplication::activeWindow(), &d);
        QCOMPARE(QApplication::focusWidget(), d.TitlelineEdit);
    }

    // Every output is saved as <output folder>/<run name><suffix>, and a
    // file name holds at most 255 bytes: a name that leaves its outputs no
    // room is refused at OK, the dialog staying open, where before every save
    // failed with "File name too long". Bytes count, not characters.
    void runNameTooLongForItsOutputsIsRefused_data()
    {
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("file");
        QTest::addColumn<bool>("accepted");
        const int most = longestRunNameBytes();
        QVERIFY(most > 150);
        const QString longest(most, 'r');
        QTest::newRow("the longest name") << longest << "/d/a.txt" << true;
        QTest::newRow("one byte more") << longest + 'r' << "/d/a.txt" << false;
        QTest::newRow("255 bytes") << QString(255, 'r') << "/d/a.txt" << false;
        QTest::newRow("two-byte letters within") << QString(most / 2, QChar(0xE9)) << "/d/a.txt" << true;
        QTest::newRow("two-byte letters past") << QString(most / 2 + 1, QChar(0xE9)) << "/d/a.txt" << false;
        QTest::newRow("a clash's _Run past the limit")
            << QString(most - 2, 'r') << "/d/" + QString(most - 2, 'r') + ".txt" << false;
    }

    void runNameTooLongForItsOutputsIsRefused()
    {
        QFETCH(QString, entry);
        QFETCH(QString, file);
        QFETCH(bool, accepted);
        MessageBoxCatcher prompts;
        RunNameDialog d(nullptr, 1, &file, nullptr);
        d.show();
        d.TitlelineEdit->setText(entry);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.RunName, accepted ? entry : QString());
        QCOMPARE(d.isVisible(), !accepted);
        if (accepted) {
            QCOMPARE(prompts.count("warning"), 0);
            return;
        }
        const QString said = prompts.texts().last();
        QVERIFY2(said.contains(QString("beyond the 255 bytes a file name may hold. Use a run name of at most %1 bytes.").arg(longestRunNameBytes())),
                 qPrintable(said));
        // The box names the run by its start: a 255-letter word would make it
        // wider than the screen.
        QVERIFY2(said.size() < 400, qPrintable(said));
    }

    // The longest name the dialog takes: a drawn history's evaluation saves
    // every output a run can make under it, over an earlier set (whose files
    // are kept aside under longer names until the new set is in place).
    void theLongestRunNameTakesEveryOutput()
    {
        MessageBoxCatcher prompts;
        const QString file = "/d/a.txt";
        RunNameDialog d(nullptr, 1, &file, nullptr);
        d.TitlelineEdit->setText(QString(longestRunNameBytes(), 'r'));
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.CANCELLED, 0);
        QVERIFY(QDir().mkpath(session.path("work")) && QDir().mkpath(session.path("out")));
        const QString base = session.path("out/") + d.RunName + forwardRunSuffix();
        const RunOutputKinds every{true, true, true, true, true, true};
        for (int save = 0; save < 2; ++save) {
            for (const char *source :
                 {"CorvaneSummary.txt", "Corvane_predictions.txt", "MCMC_tto_fix.txt", "Corvane_predep.txt",
                  "Corvane_LLo.txt", "OldestTrack.txt", "Detrital.txt", "DetritalHypPDF.txt",
                  "Corvane_Hierachical.txt", "43HeDiff.txt", "HeZoned.txt", "4039ArDiff.txt", "OSLSummary.txt",
                  "OSL_out.txt", "OSLDraws.txt", "SyntheticData.txt", "RunFile.run", "DetritalResampler.txt"})
                QVERIFY(DataPathSession::write(session.path("work/") + source, "output\n"));
            QVector<OutputCopy> copies = outputCopies(session.path("work"), every);
            QCOMPARE(copies.size(), 18);
            const SaveResult saved = saveOutputs(session.path("work"), base, copies);
            QVERIFY2(saved.problems.isEmpty(), qPrintable(saved.problems.join('\n')));
            QCOMPARE(saved.copied.size(), 18);
        }
    }

    // Reopening a run shows the dialog while its parent, the file-input
    // dialog, is hidden: it opens centred on the main window all the same
    // (it opened in a corner of the screen).
    void runNameOpensCentredOnTheMainWindow()
    {
        QWidget mainWindow;
        mainWindow.setGeometry(420, 260, 300, 200);
        mainWindow.show();
        QDialog hiddenInput;
        const QString names[] = {"/d/a.txt", "Old run"};
        RunNameDialog d(&hiddenInput, -1, names, &mainWindow);
        d.show();
        const QPoint off = d.frameGeometry().center() - mainWindow.frameGeometry().center();
        QVERIFY2(std::abs(off.x()) <= 2 && std::abs(off.y()) <= 2, qPrintable(QString("%1, %2").arg(off.x()).arg(off.y())));
    }

    void runNameCancelAndPreviousName()
    {
        const QString names[] = {"/d/a.txt", "/d/b.txt", "Old run"};
        RunNameDialog previous(nullptr, -2, names, nullptr);
        QCOMPARE(previous.TitlelineEdit->text(), QString("Old run"));
        QCOMPARE(previous.Mfiles, 2);
        QCOMPARE(previous.Fname[1], QString("b.txt"));
        previous.show();
        QTest::keyClick(&previous, Qt::Key_Escape);
        QVERIFY(previous.RunName.isEmpty());
        QCOMPARE(previous.CANCELLED, 1);
    }

    // ---- Project dialog ----

    void projectDialogStartsFromTheNamesAndTheLastChoice()
    {
        const QString files[] = {"/p/top.txt", "/p/DummyMid.txt", "/p/low.txt"};
        IGNORE_ALL[2] = 1; // left ignored by the last choice
        IGNORE_ALL[3] = 1; // "Make predictions only for plotting " kept after the files
        ProjectDialog d(nullptr, 3, files);
        QCOMPARE(itemsOf(d.projectA), QStringList{"top.txt"});
        QCOMPARE(itemsOf(d.projectB), QStringList({"DummyMid.txt", "low.txt"}));
        QCOMPARE(IGNORE_ALL[1], 1);
        QVERIFY(d.PredcheckBox->isChecked());
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QVERIFY(d.OKed);
        QCOMPARE(QList<int>({d.index[0], d.index[1], d.index[2]}), QList<int>({0, 1, 1}));
        QCOMPARE(d.no_files_used, 1);
        QCOMPARE(d.PredictIgnoredAtEnd, 1);
    }

    void arrowsMoveTheCurrentFile()
    {
        const QString files[] = {"/p/a.txt", "/p/b.txt"};
        ProjectDialog d(nullptr, 2, files);
        d.leftButton->click(); // nothing current in the ignore list: nothing moves
        QCOMPARE(d.projectA->count(), 2);
        select(d.projectA, "b.txt");
        d.rightButton->click();
        QCOMPARE(itemsOf(d.projectB), QStringList{"b.txt"});
        QCOMPARE(d.projectB->currentItem()->text(), QString("b.txt"));
        select(d.projectB, "b.txt");
        d.leftButton->click();
        QCOMPARE(itemsOf(d.projectA), QStringList({"a.txt", "b.txt"}));
        QCOMPARE(d.projectB->count(), 0);
    }

    // Files of one name in two folders stay apart: ignoring one leaves the
    // other used.
    void filesOfOneNameInTwoFolders()
    {
        const QString files[] = {"/x/Rock.txt", "/y/Rock.txt", "/y/Other.txt"};
        ProjectDialog d(nullptr, 3, files);
        d.projectA->setCurrentRow(1);
        d.rightButton->click();
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(QList<int>({d.index[0], d.index[1], d.index[2]}), QList<int>({0, 1, 0}));
        QCOMPARE(d.no_files_used, 2);
    }

    void dropsComeOnlyFromTheOtherList()
    {
        const QString files[] = {"/p/a.txt", "/p/b.txt"};
        ProjectDialog d(nullptr, 2, files);
        QVERIFY(d.projectB->acceptsDragFrom(d.projectA));
        QVERIFY(!d.projectA->acceptsDragFrom(d.projectA));
        QVERIFY(!d.projectA->acceptsDragFrom(&d));
        QVERIFY(!d.projectA->acceptsDragFrom(nullptr));
        d.projectB->takeDropped("a.txt", 0);
        delete d.projectA->takeItem(0);
        d.buttonBox->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.index[0], 1);
        QCOMPARE(d.index[1], 0);
    }

    void detritalDataCannotBePredictedForPlotting()
    {
        HaveDetrital = 2;
        IGNORE_ALL[2] = 1;
        const QString files[] = {"/p/a.txt", "/p/river.txt"};
        ProjectDialog d(nullptr, 2, files);
        QCOMPARE(d.PredictIgnoredAtEnd, 0);
        QVERIFY(!d.PredcheckBox->isChecked());
        QVERIFY(!d.PredcheckBox->isCheckable());
    }

    void cancelSetsNothing()
    {
        const QString files[] = {"/p/a.txt", "/p/b.txt"};
        ProjectDialog d(nullptr, 2, files);
        d.show();
        select(d.projectA, "a.txt");
        d.rightButton->click();
        QTest::keyClick(&d, Qt::Key_Escape);
        QVERIFY(!d.OKed);
        QVERIFY(!d.isVisible());
        QCOMPARE(d.index[0], 0);
    }

    // ---- Detrital dialogs ----

    void placeholderCountShowsTheInterval()
    {
        DetritalInputs_Dialog d(nullptr, 350, 2150);
        QCOMPARE(d.spinBox->value(), 10);
        QCOMPARE(d.label->text(), QString("Elevation Range =  350 to 2150 Interval : 200 m"));
        QCOMPARE(d.delta, 200.0f);
        d.spinBox->setValue(7);
        QCOMPARE(d.label->text(), QString("Elevation Range =  350 to 2150 Interval : 300 m"));
        // Fewer than two placeholder samples cannot span the catchment.
        d.spinBox->setValue(1);
        QCOMPARE(d.spinBox->value(), 2);
        QCOMPARE(d.label->text(), QString("Elevation Range =  350 to 2150 Interval : 1800 m"));
        DetritalInputs_Dialog flat(nullptr, 800, 800);
        QCOMPARE(flat.label->text(), QString("Elevation Range =  800 to 800 Interval : 0 m"));
    }

    // A count the box cannot take stays as typed; OK names the box, the text
    // and the bound, and the question stays to be answered.
    void placeholderCountRefusedAtOkNamesTheBox_data()
    {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("past 99") << "100" << "Placeholder samples \"100\" is above 99";
        QTest::newRow("one sample") << "1" << "Placeholder samples \"1\" is below 2";
        QTest::newRow("decimal comma") << "2,5" << "Placeholder samples \"2,5\" is not a whole number";
        QTest::newRow("empty") << "" << "Placeholder samples is empty";
    }

    void placeholderCountRefusedAtOkNamesTheBox()
    {
        QFETCH(QString, typed);
        QFETCH(QString, hint);
        ScriptedPrompts user;
        user.answerWarning();
        DetritalInputs_Dialog d(nullptr, 350, 2150);
        d.show();
        retype(d.spinBox, typed);
        d.OKpushButton->button(QDialogButtonBox::Ok)->click();
        QCOMPARE(d.spinBox->findChild<QLineEdit *>()->text(), typed);
        QVERIFY(!d.isOKed && !d.isCancelled);
        QVERIFY(d.isVisible());
        QVERIFY2(user.lastMessage().contains(hint), qPrintable(user.lastMessage()));
        // Mended, the count typed is the one taken.
        retype(d.spinBox, "7");
        d.OKpushButton->button(QDialogButtonBox::Ok)->click();
        QVERIFY(d.isOKed);
        QCOMPARE(d.spinBox->value(), 7);
        QCOMPARE(d.label->text(), QString("Elevation Range =  350 to 2150 Interval : 300 m"));
    }

    void placeholderQuestionAnswersOkOrCancel_data()
    {
        QTest::addColumn<int>("answer"); // 0 OK, 1 Cancel, 2 Escape
        QTest::addColumn<bool>("oked");
        QTest::newRow("OK") << 0 << true;
        QTest::newRow("Cancel") << 1 << false;
        QTest::newRow("Escape") << 2 << false;
    }

    void placeholderQuestionAnswersOkOrCancel()
    {
        QFETCH(int, answer);
        QFETCH(bool, oked);
        DetritalInputs_Dialog count(nullptr, 0, 1000);
        count.show();
        if (answer == 2) QTest::keyClick(&count, Qt::Key_Escape);
        else count.OKpushButton->button(answer == 0 ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel)->click();
        QCOMPARE(count.isOKed, oked);
        QCOMPARE(count.isCancelled, !oked);
        QVERIFY(!count.isVisible());
    }
};

QTEST_MAIN(DataPathDialogsTest)
#include "test_data_path_dialogs.moc"
