// The track-length sheet: its defaults and enabling rules, typing, sorting,
// projection, and its working file "MCMCLENGTHS.txt" written, read back by the
// sheet and assembled into a sample data file.

#include "cell_keys.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "cell.h"
#include "countsdialog_globals.h"
#include "lengthsdialog.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "set_up_fix.h"
#include "shown_fields.h"
#include "user_typing.h"
#include "track.h"

#include <QClipboard>
#include <QHeaderView>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QtTest>
#include <cmath>

// A data column's value inside an expression.
#define FETCHED(Type, name) (*static_cast<Type *>(QTest::qData(#name, ::qMetaTypeId<Type>())))

namespace {

const QString Fixtures = QStringLiteral(TEST_DATA_DIR "/sheets/lengths/");

// What a user's typing does: a new cell in the table, then its text.
void type(LengthsDialog &d, int row, int column, const QString &text)
{
    QTableWidgetItem *item = d.LengthTableWidget->item(row, column);
    if (!item) {
        item = new Cell;
        d.LengthTableWidget->setItem(row, column, item);
    }
    item->setData(Qt::EditRole, text);
}

void fillHeader(LengthsDialog &d)
{
    d.SampleID->setText("Rock B");
    d.Xlocation->setText("100");
    d.Ylocation->setText("200");
    d.Zlocation->setText("1500");
}

QStringList column(const LengthsDialog &d, int c, int rows)
{
    QStringList out;
    for (int r = 0; r < rows; ++r)
        out << d.text(r, c);
    return out;
}

std::unique_ptr<LengthsDialog> reload(bool multiComp = false)
{
    return std::make_unique<LengthsDialog>(nullptr, 0, true, multiComp, false, -1.0f);
}

std::unique_ptr<LengthsDialog> fresh()
{
    return std::make_unique<LengthsDialog>(nullptr, 0, false, false, false, -1.0f);
}

bool save(LengthsDialog &d)
{
    bool written = false;
    QMetaObject::invokeMethod(&d, "writeFile", Q_RETURN_ARG(bool, written));
    return written;
}

QPushButton *ok(const LengthsDialog &d)
{
    return d.buttonBox->button(QDialogButtonBox::Ok);
}

// The sheet on screen and active, as a user has it: keys reach its cells.
std::unique_ptr<LengthsDialog> shownFresh()
{
    auto d = fresh();
    d->resize(900, 700);
    d->show();
    QApplication::setActiveWindow(d.get());
    if (!QTest::qWaitForWindowActive(d.get()))
        qWarning("the length sheet did not become active");
    return d;
}

// What a user's typing does through the keyboard: the cell made current,
// its editor opened by the first key, the rest typed into it, and Return
// to leave it, unless it is left open.
void typeKeys(LengthsDialog &d, int row, int column, const QString &text, bool leaveOpen = false)
{
    typeIntoCell(d.LengthTableWidget, row, column, text, leaveOpen);
}

void clickSection(QHeaderView *header, int section)
{
    const int middle = header->sectionViewportPosition(section) + header->sectionSize(section) / 2;
    const QPoint at = header->orientation() == Qt::Horizontal ? QPoint(middle, header->height() / 2)
                                                               : QPoint(header->width() / 2, middle);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

} // namespace

class TestLengths : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }
    void init()
    {
        InUCL = 0;
        FileOpened = 0;
        Marrick = 0;
        REVIEWDATAFILE = 0;
    }

    // ---- Window ------------------------------------------------------------------------

    // Closing the sheet while a cell is still being edited: the editor hands
    // its text over as the window's children go, after the sheet's own
    // arrays are gone, so the sheet must not take it.
    void closingWithACellInEdit()
    {
        auto *d = new LengthsDialog(nullptr, 0, false, false, false, -1.0f);
        d->show();
        QApplication::setActiveWindow(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTableWidget *table = d->LengthTableWidget;
        table->setFocus();
        table->setCurrentCell(0, 0);
        QTest::keyClick(table, Qt::Key_1);  // the first key opens the cell's editor
        auto *editor = qobject_cast<QLineEdit *>(QApplication::focusWidget());
        QVERIFY(editor && table->isAncestorOf(editor));
        QTest::keyClicks(editor, "3.5");
        QCOMPARE(editor->text(), QString("13.5"));
        delete d;
    }

    void constructionFollowsArguments_data()
    {
        QTest::addColumn<int>("inUcl");
        QTest::addColumn<bool>("multiComp");
        QTest::addColumn<bool>("compCounts");
        QTest::addColumn<int>("etch");
        QTest::addColumn<bool>("verifyShown");
        QTest::addColumn<bool>("binsShown");
        QTest::addColumn<bool>("binsCheckable");
        QTest::addColumn<bool>("myMulti");
        QTest::newRow("plain sheet, 5.5 M") << 0 << false << false << 0 << false << true << false << false;
        QTest::newRow("count import at 5.0 M") << 1 << false << false << 1 << false << true << false << false;
        QTest::newRow("several groups") << 0 << true << false << 0 << false << true << true << true;
        QTest::newRow("count groups win over MultiComp") << 0 << true << true << 0 << true << false << false << false;
    }
    void constructionFollowsArguments()
    {
        QFETCH(int, inUcl);
        QFETCH(bool, multiComp);
        QFETCH(bool, compCounts);
        ScratchWorkDir work;
        InUCL = inUcl;
        LengthsDialog d(nullptr, 0, false, multiComp, compCounts, 2.5f);
        QCOMPARE(d.windowTitle(), QString("Track Length Data"));
        QCOMPARE(d.UCLEtch, FETCHED(int, etch));
        QCOMPARE(d.FMcheckBox->isChecked(), d.UCLEtch == 1);
        QCOMPARE(d.FFMcheckBox->isChecked(), d.UCLEtch == 0);
        QCOMPARE(!d.CompBinscheckBox->isHidden(), FETCHED(bool, verifyShown));
        QCOMPARE(!d.ReadBins->isHidden(), FETCHED(bool, binsShown));
        QCOMPARE(d.ReadBins->isCheckable(), FETCHED(bool, binsCheckable));
        QCOMPARE(d.MyMultiComp, FETCHED(bool, myMulti));
        QCOMPARE(d.CountsKin, 2.5f);
        QVERIFY(!ok(d)->isEnabled());
        QVERIFY(d.buttonBox->button(QDialogButtonBox::Cancel)->isEnabled());
        QVERIFY(d.label_CompRange->isHidden());
        QVERIFY(d.MTLlineEdit_2->isHidden());
        QCOMPARE(d.KinAv, -100.0);
        QVERIFY(!d.OKed && !d.CANCELLED && !d.NODATA && !d.ReturnToPrevious);
        QCOMPARE(d.LengthTableWidget->rowCount(), 100);
        QCOMPARE(d.LengthTableWidget->columnCount(), 4);
    }

    void etchantBoxesActAsOneSwitch_data()
    {
        QTest::addColumn<int>("startEtch");
        QTest::addColumn<bool>("clickFiveMolar");
        QTest::addColumn<int>("etch");
        QTest::newRow("5 M while 5.5 M") << 0 << true << 1;
        QTest::newRow("5 M while 5 M") << 1 << true << 1;
        QTest::newRow("5.5 M while 5 M") << 1 << false << 0;
        QTest::newRow("5.5 M while 5.5 M") << 0 << false << 1;
    }
    void etchantBoxesActAsOneSwitch()
    {
        QFETCH(int, startEtch);
        ScratchWorkDir work;
        InUCL = startEtch;
        LengthsDialog d(nullptr, 0, false, false, false, -1.0f);
        QCOMPARE(d.UCLEtch, startEtch);
        if (FETCHED(bool, clickFiveMolar))
            d.FMcheckBox->click();
        else
            d.FFMcheckBox->click();
        QFETCH(int, etch);
        QCOMPARE(d.UCLEtch, etch);
        QCOMPARE(d.FMcheckBox->isChecked(), etch == 1);
        QCOMPARE(d.FFMcheckBox->isChecked(), etch == 0);
    }

    void okWaitsForHeaderAndOneLength()
    {
        ScratchWorkDir work;
        auto d = fresh();
        type(*d, 7, 0, "14.5");
        QCOMPARE(d->NLengths, 1);
        QCOMPARE(d->NoLengths->text(), QString("No. of lengths 1"));
        QCOMPARE(d->Length[0], 14.5); // the sheet's one track, whatever its row
        d->textChanged();
        QVERIFY(!ok(*d)->isEnabled());
        fillHeader(*d);
        d->textChanged();
        QVERIFY(ok(*d)->isEnabled());
        d->SampleID->clear();
        d->textChanged();
        QVERIFY(ok(*d)->isEnabled()); // never disabled again
    }

    // A grey OK always says why, in the sheet's words: the lengths first,
    // then each of the sample's name and place still empty.
    void greyOkSaysWhatItWaitsFor()
    {
        ScratchWorkDir work;
        auto d = fresh();
        d->show();
        const auto hint = [&d] { return d->findChild<QLabel *>("okHint")->text(); };
        QVERIFY(!ok(*d)->isEnabled());
        QCOMPARE(hint(), QString("To save the sheet: enter the track lengths, or choose \"No Length Data\"."));
        type(*d, 0, 0, "14.5");
        QCOMPARE(d->NLengths, 1);
        QVERIFY(!ok(*d)->isEnabled());
        QCOMPARE(hint(), QString("To save the sheet: enter the sample name (\"Sample\")."));
        QTest::keyClicks(d->SampleID, "Rock B");
        QTest::keyClicks(d->Xlocation, "100");
        d->textChanged();
        QCOMPARE(hint(), QString("To save the sheet: enter Y."));
        fillHeader(*d);
        d->textChanged();
        QVERIFY(ok(*d)->isEnabled());
        QCOMPARE(hint(), QString());
    }

    void typedCellsFillTheArrays()
    {
        ScratchWorkDir work;
        auto d = fresh();
        type(*d, 0, 1, " ");
        QVERIFY(!d->Angles);
        type(*d, 0, 0, "=10+4");
        QCOMPARE(d->formula(0, 0), QString("14")); // the value replaces the formula
        type(*d, 0, 1, "35");
        QVERIFY(d->Angles);
        type(*d, 0, 2, "abc");
        // Not a number: the cell keeps its text and its row is no track.
        QCOMPARE(d->text(0, 2), QString("abc"));
        QCOMPARE(d->NLengths, 0);
        type(*d, 0, 2, "1.5");
        QCOMPARE(d->KinComp[0], 1.5);
        QVERIFY(d->Composition);
        type(*d, 1, 0, "13");
        QCOMPARE(d->NLengths, 1); // among tracks with angles one without is refused
        type(*d, 1, 1, "20");
        QCOMPARE(d->NLengths, 2);
        QCOMPARE(d->Length[1], 13.0);
    }

    void titleFromCountSheetFile()
    {
        ScratchWorkDir work;
        work.write("MCMCCOUNTS.txt", "S1\n10\t20  300\n3 350\n");
        LengthsDialog d(nullptr, 1, false, false, false, -1.0f);
        QCOMPARE(d.SampleID->text(), QString("S1"));
        QCOMPARE(d.Xlocation->text(), QString("10"));
        QCOMPARE(d.Ylocation->text(), QString("20"));
        QCOMPARE(d.Zlocation->text(), QString("300"));
        QVERIFY(QFile::exists(work.path("MCMCHE.txt")));
        QCOMPARE(work.read("MCMCHE.txt"), QByteArray());

        // The helium sheet's file is asked first.
        work.write("MCMCHE.txt", "He sample\n1 2 3\n");
        LengthsDialog e(nullptr, 1, false, false, false, -1.0f);
        QCOMPARE(e.SampleID->text(), QString("He sample"));
        QCOMPARE(e.Zlocation->text(), QString("3"));
    }

    void keysAndClosing()
    {
        ScratchWorkDir work;
        auto d = fresh();
        d->show();
        QTest::keyClick(d.get(), Qt::Key_Escape);
        QVERIFY(d->isVisible());
        QVERIFY(!d->CANCELLED);
        d->close(); // the window's frame: counts as Cancel, so the wait ends
        QVERIFY(d->CANCELLED);
        QVERIFY(!d->OKed);
    }

    void copyKeyWaitsForTableFocus()
    {
        ScratchWorkDir work;
        auto d = fresh();
        type(*d, 0, 0, "14.5");
        d->LengthTableWidget->setRangeSelected(QTableWidgetSelectionRange(0, 0, 0, 0), true);
        QApplication::clipboard()->setText("before");
        QTest::keyClick(d.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("before"));
        QFocusEvent focusIn(QEvent::FocusIn);
        QApplication::sendEvent(d->LengthTableWidget, &focusIn);
        QVERIFY(d->InTableWidget);
        QTest::keyClick(d.get(), Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("14.5"));
    }

    void cancelAndReturnSetTheirFlags()
    {
        ScratchWorkDir work;
        auto d = fresh();
        d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(d->CANCELLED && !d->OKed);
        QVERIFY(!QFile::exists(work.path("MCMCLENGTHS.txt")));

        auto r = fresh();
        fillHeader(*r);
        type(*r, 0, 0, "14");
        r->ReturnpushButton->click();
        QVERIFY(r->ReturnToPrevious);
        QVERIFY(work.read("MCMCLENGTHS.txt").startsWith("Rock B\n100 200 1500\n1 0 0 0\n"));
    }

    // Return that wrote the working file takes the sheet off the screen at
    // once, as OK does: nothing can be typed into it after its values were
    // taken and before the count sheet comes back in its place.
    void returnTakesTheSheetAwayAtOnce()
    {
        ScratchWorkDir work;
        auto d = fresh();
        d->show();
        fillHeader(*d);
        type(*d, 0, 0, "14");
        d->ReturnpushButton->click();
        QVERIFY(d->ReturnToPrevious);
        QVERIFY(!d->isVisible());
        QVERIFY(work.read("MCMCLENGTHS.txt").startsWith("Rock B\n"));
    }

    // Leaving the sheet by OK or by Return when its working file cannot be
    // written: the sheet is not done (no flag the launcher takes for done),
    // it comes back with what was typed, and the earlier file stays.
    void aSheetThatCannotBeSavedIsNotLeft_data()
    {
        addSheetLeavingRows();
    }
    void aSheetThatCannotBeSavedIsNotLeft()
    {
        QFETCH(bool, byReturn);
        ScratchWorkDir work;
        work.write("MCMCLENGTHS.txt", "the earlier sheet\n");
        ScriptedPrompts user;
        user.answerWarning();
        auto d = fresh();
        d->show();
        fillHeader(*d);
        type(*d, 0, 0, "14");
        d->textChanged();
        {
            FullDiskFor full(work.path("MCMCLENGTHS.txt"));
            if (byReturn) {
                d->ReturnpushButton->click();
            } else {
                ok(*d)->click();
                QVERIFY(!d->isVisible());
            }
        }
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QVERIFY(d->isVisible());
        QVERIFY(!d->OKed && !d->ReturnToPrevious && !d->NODATA && !d->CANCELLED);
        QCOMPARE(d->text(0, 0), QString("14"));
        QVERIFY(user.lastMessage().contains("Cannot write file " + work.path("MCMCLENGTHS.txt")));
        QCOMPARE(work.read("MCMCLENGTHS.txt"), QByteArray("the earlier sheet\n"));
    }

    // ---- What is counted, shown and saved ---------------------------------------------------

    void mtlAndSdAreTheTracksSaved_data()
    {
        QTest::addColumn<bool>("pasted");  // the tracks pasted, else typed into the cells
        QTest::newRow("MTL and SD typed, then lengths pasted") << true;
        QTest::newRow("lengths typed, then MTL and SD typed") << false;
    }

    // The working file holds the tracks and the run takes MTL and SD from
    // them: what the fields show is the tracks' mean and spread, after the
    // save and reload too, and it follows a changed track. A value typed
    // over them is never taken while the sheet holds tracks, so no typed
    // 14.50 is shown and then saved as 13.000.
    void mtlAndSdAreTheTracksSaved()
    {
        QFETCH(bool, pasted);
        ScratchWorkDir work;
        auto d = shownFresh();
        fillHeader(*d);
        const auto typeSummary = [&d] {
            QTest::keyClicks(d->MTLlineEdit, "14.50");
            QTest::keyClicks(d->SDlineEdit, "1.20");
        };
        if (pasted) {
            typeSummary();
            QApplication::clipboard()->setText("12\n13\n14\n");
            d->LengthTableWidget->setCurrentCell(0, 0);
            d->Mypaste();
        } else {
            for (int row = 0; row < 3; ++row)
                type(*d, row, 0, QString::number(12 + row));
            typeSummary();
        }
        QCOMPARE(d->NLengths, 3);
        QCOMPARE(d->MTLlineEdit->text(), QString("13.000"));
        QCOMPARE(d->SDlineEdit->text(), QString("1.000"));
        QCOMPARE(d->MTL, 13.0f);
        QCOMPARE(d->SD, 1.0f);
        type(*d, 2, 0, "17");
        QCOMPARE(d->MTLlineEdit->text(), QString("14.000"));
        QCOMPARE(d->SDlineEdit->text(), QString::number(std::sqrt(7.0), 'f', 3));
        QVERIFY(save(*d));
        auto back = reload();
        QCOMPARE(back->MTLlineEdit->text(), QString("14.000"));
        QCOMPARE(back->SDlineEdit->text(), QString::number(std::sqrt(7.0), 'f', 3));
    }

    void aSummaryTypedWithoutTracksIsAskedAbout_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("kept on the sheet") << int(QMessageBox::Cancel);
        QTest::newRow("left out") << int(QMessageBox::Discard);
    }

    // An MTL and SD typed on a sheet without tracks are the targets of a
    // histogram to paste, which the working file does not hold (OK waits
    // for a track): the way back asks, naming them, and Cancel keeps the
    // sheet on screen with them.
    void aSummaryTypedWithoutTracksIsAskedAbout()
    {
        QFETCH(int, answer);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.answerQuestion(QMessageBox::StandardButton(answer));
        auto d = shownFresh();
        fillHeader(*d);
        QTest::keyClicks(d->MTLlineEdit, "14.50");
        QTest::keyClicks(d->SDlineEdit, "1.20");
        d->textChanged();
        d->ReturnpushButton->click();
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QCOMPARE(user.count("question"), 1);
        const QString asked = user.lastMessage("question");
        QVERIFY2(asked.contains("MTL 14.50") && asked.contains("SD 1.20") && asked.contains("Return to Counts"),
                 qPrintable(asked));
        const bool left = answer == QMessageBox::Discard;
        QCOMPARE(d->ReturnToPrevious, left);
        QCOMPARE(QFile::exists(work.path("MCMCLENGTHS.txt")), left);
        if (!left) {
            QVERIFY(d->isVisible());
            QCOMPARE(d->MTLlineEdit->text(), QString("14.50"));
            QCOMPARE(d->SDlineEdit->text(), QString("1.20"));
        }
    }

    // The projected lengths and their mean and spread are worked out from
    // the tracks: a length typed over after projecting shows its own
    // projection at once, and the projected mean and spread take no typing.
    void projectedLengthsFollowTheTracks()
    {
        ScratchWorkDir work;
        auto d = fresh();
        const QStringList tracks{"13.5 60", "12.2 20", "14.8 45"};
        for (int r = 0; r < tracks.size(); ++r)
            for (int c = 0; c < 2; ++c)
                type(*d, r, c, tracks[r].split(' ')[c]);
        d->ProjcheckBox->click();
        type(*d, 1, 0, "16.4");
        double mean = 0;
        for (int r = 0; r < tracks.size(); ++r) {
            const double own = caxisproj(d->text(r, 0).toDouble(), d->text(r, 1).toDouble(), d->UCLEtch, 1);
            QCOMPARE(d->text(r, 3), QString::number(own, 'f', 2));
            mean += own / tracks.size();
        }
        QCOMPARE(d->MTLlineEdit_2->text(), QString::number(mean, 'f', 3));
        QVERIFY(d->MTLlineEdit_2->isReadOnly() && d->MTLlineEdit_2->isEnabled());
        QVERIFY(d->SDlineEdit_2->isReadOnly() && d->SDlineEdit_2->isEnabled());
    }

    // The tracks are the rows that read, whatever rows lie between them; a
    // cell that cannot stand holds OK back, naming row, column, text and
    // bound, and the file holds exactly the tracks counted, each field as
    // typed. Typed through the keyboard, rows deleted by their header,
    // sorted by a header click.
    void savedTracksAreTheTracksCounted_data()
    {
        QTest::addColumn<QStringList>("typed");  // "row column text", rows and columns from 1
        QTest::addColumn<QString>("action");     // "delete row 2", "sort by Comp", "paste <block>" or none
        QTest::addColumn<QString>("count");      // the count shown
        QTest::addColumn<QString>("refusal");    // what the hint and the save say; empty: saved
        QTest::addColumn<QStringList>("saved");  // the file's counts line and track lines
        QTest::newRow("a skipped row") << QStringList{"1 1 14.0", "3 1 12.0"} << "" << "2" << ""
                                       << QStringList{"2 0 0 0", "-100.0 -100.0", "14.0", "12.0"};
        QTest::newRow("a row deleted by its header")
            << QStringList{"1 1 14.0", "2 1 12.0", "3 1 13.0"} << "delete row 2" << "2" << ""
            << QStringList{"2 0 0 0", "-100.0 -100.0", "14.0", "13.0"};
        QTest::newRow("length nan") << QStringList{"1 1 nan"} << "" << "0"
                                    << "row 1, Length (microns): \"nan\" is not a number" << QStringList{};
        QTest::newRow("length text") << QStringList{"1 1 14.0", "2 1 abc"} << "" << "1"
                                     << "row 2, Length (microns): \"abc\" is not a number" << QStringList{};
        QTest::newRow("length with a decimal comma")
            << QStringList{"1 1 2,5"} << "" << "1" << "" << QStringList{"1 0 0 0", "-100.0 -100.0", "2.5"};
        QTest::newRow("length past the longest track")
            << QStringList{"1 1 1e30"} << "" << "0" << "row 1, Length (microns): 1e30 lies outside 0 to 25"
            << QStringList{};
        QTest::newRow("angle past 90") << QStringList{"1 1 14.0", "1 2 95"} << "" << "0"
                                       << "row 1, C-axis angle (\u00b0): 95 lies outside 0 to 90" << QStringList{};
        QTest::newRow("composition nan") << QStringList{"1 1 14.0", "1 3 nan"} << "" << "0"
                                         << "row 1, Comp: \"nan\" is not a number" << QStringList{};
        QTest::newRow("composition with a decimal comma")
            << QStringList{"1 1 14.0", "1 3 1.7", "2 1 13.0", "2 3 2,5"} << "" << "2" << ""
            << QStringList{"2 0 0 0", "2.1 0.565685", "14.0 1.7", "13.0 2.5"};
        QTest::newRow("a track without its angle among angles")
            << QStringList{"1 1 13.5", "1 2 60", "1 3 1.9", "2 1 13.1", "2 3 1.8"} << "" << "1"
            << "row 2, C-axis angle (\u00b0): empty" << QStringList{};
        QTest::newRow("tracks with angles, one without composition")
            << QStringList{"1 1 13.5", "1 2 60", "1 3 1.9", "2 1 13.1", "2 2 30"} << "" << "2" << ""
            << QStringList{"2 -1 0 0", "1.9 0", "13.5 60 1.9", "13.1 30"};
        QTest::newRow("pasted with empty angle fields")
            << QStringList{} << "paste 13.1\t\t1.8\n12.5\t\t1.7\n" << "2" << ""
            << QStringList{"2 0 0 0", "1.75 0.0707107", "13.1 1.8", "12.5 1.7"};
        QTest::newRow("pasted, one track without its angle")
            << QStringList{} << "paste 14.0\t30\t1.9\n13.1\t\t1.8\n" << "1"
            << "row 2, C-axis angle (\u00b0): empty" << QStringList{};
        QTest::newRow("sorted by Comp with an empty composition")
            << QStringList{"1 1 14.0", "1 3 1.7", "2 1 13.0", "3 1 12.0", "3 3 1.9"} << "sort by Comp" << "3" << ""
            << QStringList{"3 0 0 0", "1.8 0.141421", "14.0 1.7", "12.0 1.9", "13.0"};
    }

    void savedTracksAreTheTracksCounted()
    {
        QFETCH(QStringList, typed);
        QFETCH(QString, action);
        QFETCH(QString, refusal);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownFresh();
        fillHeader(*d);
        for (const QString &entry : typed) {
            const QStringList at = entry.split(' ');
            typeKeys(*d, at[0].toInt() - 1, at[1].toInt() - 1, at[2], action == "sort by Comp");
        }
        if (action.startsWith("paste ")) {
            QApplication::clipboard()->setText(action.mid(6));
            d->LengthTableWidget->setFocus();
            d->LengthTableWidget->setCurrentCell(0, 0);
            QTest::keyClick(d->LengthTableWidget, Qt::Key_V, Qt::ControlModifier);
        } else if (action == "delete row 2") {
            clickSection(d->LengthTableWidget->verticalHeader(), 1);
            d->del();
        } else if (action == "sort by Comp") {
            clickSection(d->LengthTableWidget->horizontalHeader(), 2);  // the last cell still in its editor
            QCOMPARE(column(*d, 2, 4), (QStringList{"1.7", "1.9", "", ""}));
        }
        d->textChanged();
        QCOMPARE(d->NoLengths->text(), "No. of lengths " + FETCHED(QString, count));
        const QString hint = d->findChild<QLabel *>("okHint")->text();
        if (!refusal.isEmpty()) {
            QVERIFY(!ok(*d)->isEnabled());
            QVERIFY2(hint.contains(refusal), qPrintable(hint));
            user.answerWarning();
            QVERIFY(!save(*d));
            QVERIFY2(user.lastMessage().contains(refusal), qPrintable(user.lastMessage()));
            QVERIFY(!QFile::exists(work.path("MCMCLENGTHS.txt")) || work.read("MCMCLENGTHS.txt").isEmpty());
            return;
        }
        QVERIFY2(ok(*d)->isEnabled(), qPrintable(hint));
        ok(*d)->click();
        QVERIFY(d->OKed);
        const QStringList lines = QString::fromUtf8(work.read("MCMCLENGTHS.txt")).split('\n');
        QCOMPARE(lines.mid(2, lines.size() - 3), FETCHED(QStringList, saved));
    }

    // Seeded rows type every column; the named rows leave the projection
    // box as a user may: ticked on a sheet without tracks (left by "Return
    // to Counts"), on lengths without angles ("already projected"), on
    // lengths with angles, ticked before the angles were typed, and ticked
    // then unticked again.
    void aSheetComesBackAsItWasLeft_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::addColumn<int>("tracks");        // -1: a seeded number
        QTest::addColumn<bool>("angles");
        QTest::addColumn<int>("boxClicks");     // on "Use projected tracks"
        QTest::addColumn<bool>("clickedFirst"); // the box clicked before the tracks are typed
        for (quint32 seed = 1; seed <= 6; ++seed)
            QTest::addRow("seed %u", seed) << seed << -1 << true << 0 << false;
        QTest::newRow("projection ticked without tracks") << 7u << 0 << false << 1 << false;
        QTest::newRow("projection ticked, lengths without angles") << 8u << 3 << false << 1 << false;
        QTest::newRow("projection ticked, lengths with angles") << 9u << 3 << true << 1 << false;
        QTest::newRow("projection ticked before the angles") << 10u << 3 << true << 1 << true;
        QTest::newRow("projection ticked before lengths without angles") << 11u << 3 << false << 1 << true;
        QTest::newRow("projection ticked and unticked, lengths with angles") << 12u << 3 << true << 2 << false;
    }

    // Seeded values typed into the header and a few tracks (length, angle,
    // composition, with a figure count that varies), the projection box
    // clicked, the sheet left (OK, or "Return to Counts" without tracks),
    // and read back from its working file as a reopened sample does: every
    // field and cell shows what was left, the projection's mean and spread
    // and the box among them.
    void aSheetComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        QFETCH(int, tracks);
        QFETCH(bool, angles);
        ScratchWorkDir work;
        std::mt19937 random(seed);
        ShownFields left;
        const auto clickBox = [](LengthsDialog &d) {
            for (int i = 0; i < FETCHED(int, boxClicks); ++i)
                d.ProjcheckBox->click();
        };
        {
            auto d = shownFresh();
            retype(d->SampleID, QString("Rock %1").arg(seed));
            const QStringList place = typedPlace(random);
            retype(d->Xlocation, place[0]);
            retype(d->Ylocation, place[1]);
            retype(d->Zlocation, place[2]);
            if (FETCHED(bool, clickedFirst))
                clickBox(*d);
            if (tracks < 0)
                tracks = 3 + static_cast<int>(seed % 4);
            for (int r = 0; r < tracks; ++r) {
                typeKeys(*d, r, 0, typedNumber(random, 8, 17, 1 + (seed + r) % 3));
                if (angles)
                    typeKeys(*d, r, 1, typedNumber(random, 1, 89, (seed + r) % 2));
                typeKeys(*d, r, 2, typedNumber(random, 1, 3, 1 + (seed + r) % 3));
            }
            if (!FETCHED(bool, clickedFirst))
                clickBox(*d);
            d->textChanged();
            left = shownFields(d.get());
            if (tracks == 0) {
                d->ReturnpushButton->click();
                QVERIFY(d->ReturnToPrevious);
            } else {
                QVERIFY2(ok(*d)->isEnabled(), qPrintable(d->findChild<QLabel *>("okHint")->text()));
                ok(*d)->click();
                QVERIFY(d->OKed);
            }
        }
        auto back = reload();
        ShownFields cameBack = shownFields(back.get());
        // A sheet left without tracks opens on "No Length Data".
        if (tracks == 0)
            cameBack["NoDataradioButton"] = left.value("NoDataradioButton");
        QCOMPARE(shownDifferences(left, cameBack), QString());
        if (tracks == 0)
            return;
        // Its OK writes the same file again.
        const QByteArray written = work.read("MCMCLENGTHS.txt");
        back->textChanged();
        ok(*back)->click();
        QCOMPARE(work.read("MCMCLENGTHS.txt"), written);
    }

    // ---- Sorting and projection ---------------------------------------------------------

    void headerClickSortsAllColumns()
    {
        ScratchWorkDir work;
        auto d = fresh();
        const QStringList lengths{"12", "15", "9"}, angles{"20", "35", "40"}, comps{"1.1", "1.2", "1.3"};
        for (int r = 0; r < 3; ++r) {
            type(*d, r, 0, lengths[r]);
            type(*d, r, 1, angles[r]);
            type(*d, r, 2, comps[r]);
        }
        d->my_sectionClicked(0);
        QCOMPARE(column(*d, 0, 3), (QStringList{"9", "12", "15"}));
        QCOMPARE(column(*d, 1, 3), (QStringList{"40", "20", "35"}));
        QCOMPARE(column(*d, 2, 3), (QStringList{"1.3", "1.1", "1.2"}));
        QCOMPARE(d->SortLabel->text(), QString("Sorted by Length"));
        QCOMPARE(d->Angle[2], 35.0);
        d->my_sectionClicked(0);
        QCOMPARE(column(*d, 0, 3), (QStringList{"15", "12", "9"}));
        QCOMPARE(column(*d, 2, 3), (QStringList{"1.2", "1.1", "1.3"}));
        d->my_sectionClicked(1); // rows move whole, each text as typed
        QCOMPARE(column(*d, 1, 3), (QStringList{"20", "35", "40"}));
        QCOMPARE(column(*d, 0, 3), (QStringList{"12", "15", "9"}));
        QCOMPARE(d->Angle[1], 35.0);
    }

    // A sort moves compositions, it never changes one: a negative composition
    // keeps its sign whether or not negative ones are allowed.
    void compositionSortKeepsSigns_data()
    {
        QTest::addColumn<int>("marrick");
        QTest::addColumn<QStringList>("first");
        QTest::addColumn<QStringList>("second");
        QTest::newRow("negative allowed") << 1 << QStringList{"-1.0", "-0.5", "1.2"}
                                          << QStringList{"1.2", "-0.5", "-1.0"};
        QTest::newRow("not allowed") << 0 << QStringList{"-1.0", "-0.5", "1.2"} << QStringList{"1.2", "-0.5", "-1.0"};
    }
    void compositionSortKeepsSigns()
    {
        ScratchWorkDir work;
        Marrick = FETCHED(int, marrick);
        auto d = fresh();
        const QStringList comps{"-0.5", "1.2", "-1.0"};
        for (int r = 0; r < 3; ++r) {
            type(*d, r, 0, QString::number(10 + r));
            type(*d, r, 2, comps[r]);
        }
        d->my_sectionClicked(2);
        QCOMPARE(column(*d, 2, 3), FETCHED(QStringList, first));
        QVERIFY(d->SortedByComp);
        d->my_sectionClicked(2);
        QCOMPARE(column(*d, 2, 3), FETCHED(QStringList, second));
    }

    void headerClicksThatMoveNothing()
    {
        ScratchWorkDir work;
        auto d = fresh();
        type(*d, 0, 0, "12");
        type(*d, 1, 0, "9");
        const bool before = d->SortAscend;
        d->my_sectionClicked(1); // no angles: the rows keep their order
        QCOMPARE(d->SortAscend, !before);
        QCOMPARE(column(*d, 0, 2), (QStringList{"12", "9"}));

        d->Angles = true;
        type(*d, 0, 1, "30");
        type(*d, 1, 1, "60");
        d->ProjcheckBox->click();
        d->SortLabel->setText("x");
        d->my_sectionClicked(3); // projected column: nothing moves, toggle flips
        QCOMPARE(d->SortAscend, before);
        QCOMPARE(d->SortLabel->text(), QString());
        QCOMPARE(column(*d, 0, 2), (QStringList{"12", "9"}));
    }

    // A sheet filled to its capacity in one paste (typed cell by cell, every
    // cell reads the whole table again) sorts as a small one does.
    void fullSheetSorts()
    {
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = shownFresh();
        QStringList lengths;
        for (int r = 0; r < LengthsDialog::MaxLengths; ++r)
            lengths << QString::number((LengthsDialog::MaxLengths - r) / 100.0);
        QApplication::clipboard()->setText(lengths.join('\n') + '\n');
        d->LengthTableWidget->setFocus();
        d->LengthTableWidget->setCurrentCell(0, 0);
        QTest::keyClick(d->LengthTableWidget, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(d->NLengths, 2000);
        QCOMPARE(d->text(1999, 0), QString("0.01"));
        d->my_sectionClicked(0);
        QCOMPARE(d->text(0, 0), QString("0.01"));
        QCOMPARE(d->text(1999, 0), QString("20"));
    }

    void projectionUsesAnglesAndEtchant()
    {
        ScratchWorkDir work;
        auto d = fresh();
        const double len[2] = {14.0, 12.0}, ang[2] = {30.0, 75.0};
        for (int r = 0; r < 2; ++r) {
            type(*d, r, 0, QString::number(len[r]));
            type(*d, r, 1, QString::number(ang[r]));
        }
        d->ProjcheckBox->click();
        QCOMPARE(d->Projtracks, 1);
        for (int etch : {d->UCLEtch, 1 - d->UCLEtch}) {
            if (etch != d->UCLEtch)
                d->FMcheckBox->isChecked() ? d->FFMcheckBox->click() : d->FMcheckBox->click();
            QCOMPARE(d->UCLEtch, etch);
            const double p0 = caxisproj(14.0, 30.0, etch, 1), p1 = caxisproj(12.0, 75.0, etch, 1);
            QCOMPARE(d->formula(0, 3), QString::number(p0, 'f', 2));
            QCOMPARE(d->formula(1, 3), QString::number(p1, 'f', 2));
            QCOMPARE(d->LengthProj[1], p1);
            const double mean = (p0 + p1) / 2, sd = std::fabs(p0 - p1) / std::sqrt(2.0);
            QCOMPARE(d->MTLlineEdit_2->text(), QString::number(mean, 'f', 3));
            QCOMPARE(d->SDlineEdit_2->text(), QString::number(sd, 'f', 3));
        }
        QVERIFY(!d->MTLlineEdit_2->isHidden());
        d->ProjcheckBox->click();
        QCOMPARE(d->Projtracks, -1); // angles, not projected
        QVERIFY(d->MTLlineEdit_2->isHidden());
    }

    // Sorted by any column, each row shows its own track's projected length,
    // and a track without an angle keeps its blank angle wherever it goes.
    // The projected column is the sheet's: typing into it changes nothing.
    void eachRowShowsItsOwnProjectedLength_data()
    {
        QTest::addColumn<int>("sortedBy");
        QTest::addColumn<int>("clicks");
        QTest::newRow("composition") << 2 << 1;
        QTest::newRow("composition, reversed") << 2 << 2;
        QTest::newRow("length") << 0 << 1;
        QTest::newRow("angle") << 1 << 1;
    }

    void eachRowShowsItsOwnProjectedLength()
    {
        QFETCH(int, sortedBy);
        QFETCH(int, clicks);
        ScratchWorkDir work;
        auto d = fresh();
        d->resize(900, 700);
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d.get()));
        const QStringList tracks{"13.5 60 2.3", "12.2 20 1.8", "14.8 45 2.9", "11 80 1.5"};
        for (int r = 0; r < tracks.size(); ++r)
            for (int c = 0; c < 3; ++c)
                type(*d, r, c, tracks[r].split(' ')[c]);
        d->ProjcheckBox->click();
        QHeaderView *header = d->LengthTableWidget->horizontalHeader();
        for (int i = 0; i < clicks; ++i)
            QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                              QPoint(header->sectionViewportPosition(sortedBy) + header->sectionSize(sortedBy) / 2,
                                     header->height() / 2));
        QVERIFY(!d->SortLabel->text().isEmpty());
        QStringList shown;
        for (int r = 0; r < tracks.size(); ++r) {
            shown << d->text(r, 0) + " " + d->text(r, 1) + " " + d->text(r, 2);
            const double own = caxisproj(d->text(r, 0).toDouble(), d->text(r, 1).toDouble(), d->UCLEtch, 1);
            QCOMPARE(d->text(r, 3), QString::number(own, 'f', 2));
        }
        shown.sort();
        QStringList sortedTracks = tracks;
        sortedTracks.sort();
        QCOMPARE(shown, sortedTracks);

        // A key typed on a cell opens its editor, except on the projected column.
        for (int c : {3, 0}) {
            d->LengthTableWidget->setCurrentCell(0, c);
            QTest::keyClick(d->LengthTableWidget, Qt::Key_5);
            QLineEdit *editor = d->LengthTableWidget->viewport()->findChild<QLineEdit *>();
            QCOMPARE(editor != nullptr, c != 3);
            if (editor)
                QTest::keyClick(editor, Qt::Key_Escape);
        }
    }

    // A sort moves an empty row below the tracks: the row it leaves to the
    // track below shows that track's projection, and the empty row none.
    void aRowLeftEmptyBySortShowsNoProjection()
    {
        ScratchWorkDir work;
        auto d = fresh();
        type(*d, 0, 0, "14");
        type(*d, 0, 1, "30");
        type(*d, 2, 0, "12");
        type(*d, 2, 1, "75");
        d->ProjcheckBox->click();
        QCOMPARE(d->formula(2, 3), QString::number(caxisproj(12.0, 75.0, d->UCLEtch, 1), 'f', 2));
        d->my_sectionClicked(0);
        QCOMPARE(column(*d, 0, 3), (QStringList{"12", "14", ""}));
        QCOMPARE(d->formula(1, 3), QString::number(caxisproj(14.0, 30.0, d->UCLEtch, 1), 'f', 2));
        QCOMPARE(d->formula(2, 3), QString());
    }

    void aTrackWithoutAngleKeepsItsBlankWhenSorted()
    {
        ScratchWorkDir work;
        auto d = fresh();
        const QStringList tracks{"13.5 60", "12.2 ", "14.8 45"};
        for (int r = 0; r < tracks.size(); ++r)
            for (int c = 0; c < 2; ++c)
                type(*d, r, c, tracks[r].split(' ')[c]);
        d->my_sectionClicked(0);
        QCOMPARE(column(*d, 0, 3), (QStringList{"12.2", "13.5", "14.8"}));
        QCOMPARE(column(*d, 1, 3), (QStringList{"", "60", "45"}));
    }

    void projectionWithoutAngles()
    {
        ScratchWorkDir work;
        auto d = fresh();
        type(*d, 0, 0, "14");
        d->MTL = 14.0f;
        d->SD = 1.5f;
        d->ProjcheckBox->click();
        QCOMPARE(d->Projtracks, 2);
        QCOMPARE(d->ProjcheckBox->text(), QString("Lengths Already Projected"));
        QCOMPARE(d->MTLlineEdit_2->text(), QString("14.000"));
        QCOMPARE(d->SDlineEdit_2->text(), QString("1.500"));
        // An angle typed then makes the lengths ones to project.
        type(*d, 0, 1, "30");
        QCOMPARE(d->Projtracks, 1);
        QCOMPARE(d->ProjcheckBox->text(), QString("Use projected tracks"));
        const double projected = caxisproj(14.0, 30.0, d->UCLEtch, 1);
        QCOMPARE(d->formula(0, 3), QString::number(projected, 'f', 2));
        QCOMPARE(d->MTLlineEdit_2->text(), QString::number(float(projected), 'f', 3));
    }

    // ---- Working file -------------------------------------------------------------------

    // The working file as another sheet leaves it before any length is
    // entered, its header alone: the sheet takes the sample's name and
    // place, and counts no lengths (nor a composition).
    void headerOnlyWorkingFileReloadsWithoutLengths()
    {
        ScratchWorkDir work;
        work.write("MCMCLENGTHS.txt", "Rock B\n100 200 1500\n");
        auto r = reload();
        QCOMPARE(r->NLengths, 0);
        QCOMPARE(r->NoLengths->text(), QString("No. of lengths 0"));
        QCOMPARE(r->SampleID->text(), QString("Rock B"));
        QCOMPARE(r->Zlocation->text(), QString("1500"));
        QVERIFY(!r->Composition);
    }

    // The place as it was left, each field left empty written empty and
    // shown empty again (not as a 0 nobody typed).
    void noLengthDataWritesFourLinesAndReloadsEmpty_data()
    {
        QTest::addColumn<QStringList>("place");
        QTest::addColumn<QByteArray>("placeLine");
        QTest::newRow("place typed") << QStringList{"100", "200", "1500"} << QByteArray("100 200 1500");
        QTest::newRow("X left empty") << QStringList{"", "200", "1500"} << QByteArray(" 200 1500");
        QTest::newRow("Y and Z left empty") << QStringList{"100", "", ""} << QByteArray("100  ");
    }
    void noLengthDataWritesFourLinesAndReloadsEmpty()
    {
        QFETCH(QStringList, place);
        QFETCH(QByteArray, placeLine);
        ScratchWorkDir work;
        {
            auto d = fresh();
            fillHeader(*d);
            d->Xlocation->setText(place[0]);
            d->Ylocation->setText(place[1]);
            d->Zlocation->setText(place[2]);
            d->NoDataradioButton->click();
            QVERIFY(d->NODATA);
            QVERIFY(d->OKed);
            QCOMPARE(d->result(), int(QDialog::Accepted));
        }
        QCOMPARE(work.read("MCMCLENGTHS.txt"), "Rock B\n" + placeLine + "\n0 0 0 0\n-100.0 -100.0\n");
        auto r = reload();
        QCOMPARE((QStringList{r->Xlocation->text(), r->Ylocation->text(), r->Zlocation->text()}), place);
        QCOMPARE(r->NLengths, 0);
        QCOMPARE(r->NoLengths->text(), QString("No. of lengths 0"));
        QVERIFY(r->NoDataradioButton->isChecked());
        QVERIFY(ok(*r)->isEnabled());
        r->textChanged(); // the next field event
        QVERIFY(!r->NoDataradioButton->isChecked());
        QVERIFY(!r->NoDataradioButton->isCheckable());
        QVERIFY(ok(*r)->isEnabled());
    }

    void typedTracksAreWritten_data()
    {
        QTest::addColumn<QStringList>("cells"); // per track: length|angle|comp
        QTest::addColumn<QByteArray>("expected");
        QTest::newRow("lengths only") << QStringList{"14.2||", "12||"}
                                      << QByteArray("2 0 0 0\n-100.0 -100.0\n14.2\n12\n");
        QTest::newRow("angles") << QStringList{"14.2|30|", "12|45|"}
                                << QByteArray("2 -1 0 0\n-100.0 -100.0\n14.2 30\n12 45\n");
        // An empty cell is never written: the next field would take its place.
        QTest::newRow("line stops at empty cell") << QStringList{"14.2||1.8", "12||"}
                                                  << QByteArray("2 0 0 0\n1.8 0\n14.2 1.8\n12\n");
        QTest::newRow("compositions") << QStringList{"14.2|30|1.8", "12|45|2.2"}
                                      << QByteArray("2 -1 0 0\n2 0.282843\n14.2 30 1.8\n12 45 2.2\n");
    }
    void typedTracksAreWritten()
    {
        QFETCH(QStringList, cells);
        ScratchWorkDir work;
        auto d = fresh();
        fillHeader(*d);
        for (int r = 0; r < cells.size(); ++r) {
            const QStringList c = cells[r].split('|');
            for (int k = 0; k < 3; ++k)
                if (!c[k].isEmpty())
                    type(*d, r, k, c[k]);
        }
        d->textChanged(); // leaving a header field
        ok(*d)->click();
        QVERIFY(d->OKed);
        // The main window hands these on to the sample settings.
        QCOMPARE(d->NLengths, cells.size());
        QCOMPARE(d->MTL, float((d->Length[0] + d->Length[1]) / 2));
        QCOMPARE(d->SD, float(std::fabs(d->Length[0] - d->Length[1]) / std::sqrt(2.0)));
        QCOMPARE(work.read("MCMCLENGTHS.txt"), "Rock B\n100 200 1500\n" + FETCHED(QByteArray, expected));
    }

    // Files the sheet writes come back whole: reload then save gives the same bytes.
    void fileSurvivesReloadAndSave_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<int>("columns");
        QTest::addColumn<bool>("angles");
        QTest::addColumn<bool>("projected");
        QTest::addColumn<bool>("multiComp");
        QTest::newRow("lengths only") << QByteArray("2 0 1 1\n-100.0 -100.0\n14.2\n12\n") << 1 << false << false << false;
        QTest::newRow("angles, not projected") << QByteArray("2 -1 0 0\n-100.0 -100.0\n14.2 30\n12 45\n") << 2 << true << false << false;
        QTest::newRow("angles, projected") << QByteArray("2 1 0 1\n-100.0 -100.0\n14.2 30\n12 45\n") << 2 << true << true << false;
        QTest::newRow("already projected") << QByteArray("2 2 0 1\n-100.0 -100.0\n14.2\n12\n") << 1 << false << true << false;
        QTest::newRow("composition, no angle") << QByteArray("1 0 0 1\n1.8 0.25\n14.2 1.8\n") << 2 << false << false << false;
        QTest::newRow("zero deviation with groups") << QByteArray("1 0 0 1\n1.8 -0\n1\n1 2\n14.2 1.8\n") << 2 << false << false << false;
        // Several composition groups: a second field is still the angle where the tracks carry angles.
        QTest::newRow("angles, one track without composition, several groups")
            << QByteArray("2 -1 0 0\n1.9 0\n14.2 30 1.9\n12 45\n") << 3 << true << false << true;
    }
    void fileSurvivesReloadAndSave()
    {
        QFETCH(QByteArray, body);
        ScratchWorkDir work;
        const QByteArray file = "Rock A  1\n100 200 1500\n" + body;
        work.write("MCMCLENGTHS.txt", file);
        auto d = reload(FETCHED(bool, multiComp));
        QCOMPARE(d->SampleID->text(), QString("Rock A  1"));
        QCOMPARE(d->ColumnCount, FETCHED(int, columns));
        QCOMPARE(d->Angles, FETCHED(bool, angles));
        QCOMPARE(d->ProjcheckBox->isChecked(), FETCHED(bool, projected));
        if (d->ProjcheckBox->isChecked() && d->Angles)
            QCOMPARE(d->formula(1, 3), QString::number(caxisproj(12.0, 45.0, d->UCLEtch, 1), 'f', 2));
        else
            QCOMPARE(d->formula(1, 3), QString());
        // Lengths taken as projected already are their own projected mean.
        if (d->ProjcheckBox->isChecked() && !d->Angles)
            QCOMPARE(d->MTLlineEdit_2->text(), d->MTLlineEdit->text());
        QVERIFY(ok(*d)->isEnabled());
        QVERIFY(save(*d));
        QCOMPARE(work.read("MCMCLENGTHS.txt"), file);
    }

    void compositionLinesReload_data()
    {
        QTest::addColumn<QByteArray>("track");
        QTest::newRow("two blanks") << QByteArray("14.2  1.8");
        QTest::newRow("three blanks") << QByteArray("14.2   1.8");
    }
    void compositionLinesReload()
    {
        ScratchWorkDir work;
        work.write("MCMCLENGTHS.txt", "R\n1 2 3\n1 0 0 1\n1.8 0.25\n" + FETCHED(QByteArray, track) + "\n");
        auto d = reload();
        QCOMPARE(d->text(0, 0), QString("14.2"));
        QCOMPARE(d->text(0, 1), QString());
        QCOMPARE(d->text(0, 2), QString("1.8"));
        QCOMPARE(d->KinComp[0], 1.8);
        QCOMPARE(d->label_comp->text(), QString("Average comp. 1.800+0.2500"));
    }

    // The kind of the compositions, a third field of the composition line,
    // comes back with the sheet and is written again; without it the sheet
    // names none.
    void compositionKindReloads_data()
    {
        QTest::addColumn<QByteArray>("compositionLine");
        QTest::addColumn<int>("kind");
        QTest::newRow("Cl wt %") << QByteArray("1.8 0.25 3") << 3;
        QTest::newRow("Dpar") << QByteArray("1.8 0.25 0") << 0;
        QTest::newRow("none named") << QByteArray("1.8 0.25") << -1;
    }
    void compositionKindReloads()
    {
        ScratchWorkDir work;
        const QByteArray line = FETCHED(QByteArray, compositionLine);
        work.write("MCMCLENGTHS.txt", "R\n1 2 3\n1 0 0 1\n" + line + "\n14.2  1.8\n");
        auto d = reload();
        QCOMPARE(d->KinPar, FETCHED(int, kind));
        QVERIFY(save(*d));
        QCOMPARE(work.read("MCMCLENGTHS.txt").split('\n').value(3), line);
    }

    // The composition line a file gave is written again while the tracks
    // hold the compositions it was made from, in any order; once a
    // composition is typed over, added or deleted, the line is the mean and
    // spread of the compositions the sheet holds, the kind kept.
    void savedCompositionSummaryFollowsTheCompositions_data()
    {
        QTest::addColumn<QString>("step");
        QTest::addColumn<QByteArray>("summaryLine");
        const auto line = [](double mean, double sd) {
            return (QString::number(mean, 'g', 6) + ' ' + QString::number(sd, 'g', 6) + " 3").toUtf8();
        };
        QTest::newRow("unchanged") << "none" << QByteArray("1.8 0.25 3");
        QTest::newRow("sorted by composition") << "sort" << QByteArray("1.8 0.25 3");
        QTest::newRow("composition typed over") << "type" << line(2.0, std::sqrt(0.28));
        QTest::newRow("track with a composition added") << "add" << line(2.0, std::sqrt(0.4 / 3));
        QTest::newRow("composition deleted") << "delete" << line(1.9, std::sqrt(0.18));
    }
    void savedCompositionSummaryFollowsTheCompositions()
    {
        QFETCH(QString, step);
        ScratchWorkDir work;
        // The stored summary is not the tracks' own (1.8667 +- 0.3055): only
        // a changed set of compositions replaces it.
        work.write("MCMCLENGTHS.txt", "R\n1 2 3\n3 0 0 1\n1.8 0.25 3\n14.2  1.8\n13.1  2.2\n12  1.6\n");
        ScriptedPrompts prompts;
        auto d = reload();
        d->resize(900, 700);
        d->show();
        QApplication::setActiveWindow(d.get());
        QVERIFY(QTest::qWaitForWindowActive(d.get()));
        if (step == "sort") {
            clickSection(d->LengthTableWidget->horizontalHeader(), 2);
            QCOMPARE(column(*d, 2, 3), QStringList({"1.6", "1.8", "2.2"}));
        } else if (step == "type") {
            typeKeys(*d, 1, 2, "2.6");
        } else if (step == "add") {
            typeKeys(*d, 3, 0, "11.5");
            typeKeys(*d, 3, 2, "2.4");
        } else if (step == "delete") {
            d->LengthTableWidget->setCurrentCell(0, 2);
            d->del();
        }
        QVERIFY(ok(*d)->isEnabled());
        ok(*d)->click();
        QVERIFY(d->OKed);
        QCOMPARE(work.read("MCMCLENGTHS.txt").split('\n').value(3), FETCHED(QByteArray, summaryLine));
    }

    void groupsReloadWithOutsideTrack()
    {
        ScratchWorkDir work;
        QFile::copy(Fixtures + "groups.txt", work.path("MCMCLENGTHS.txt"));
        auto d = reload();
        QCOMPARE(d->Nbins, 3);
        QVERIFY(d->CompSet);
        QCOMPARE(d->KinSD, 0.25);
        QCOMPARE(d->label_comp->text(), QString("Average comp. 1.800+-0.2500"));
        QVERIFY(d->CompBinscheckBox->text().endsWith(" : 3 groups"));
        QCOMPARE(d->compU[2], 2.5);
        QCOMPARE(d->NLengths, 4);
        QCOMPARE(d->OutsideBinsL, 1); // 2.5 is the last group's upper bound
        QVERIFY(!d->label_CompRange->isHidden());
        QCOMPARE(d->MTLlineEdit->text(), QString::number((14.2 + 12.5 + 15.1 + 13) / 4, 'f', 3));
        QVERIFY(save(*d));
        QCOMPARE(work.read("MCMCLENGTHS.txt"), [] {
            QFile f(Fixtures + "groups.txt");
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }());
    }

    void malformedFilesNameTheLine_data()
    {
        QTest::addColumn<QString>("fixture");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("tracks");
        QTest::addColumn<int>("groups");
        QTest::newRow("groups past capacity") << "too_many_groups.txt" << "line 5: 22 composition groups, at most 20" << 2 << 20;
        QTest::newRow("file ends in groups") << "cut_groups.txt" << "line 8: the file ends before composition group 3 of 25" << 0 << 0;
    }
    void malformedFilesNameTheLine()
    {
        ScratchWorkDir work;
        QFile::copy(Fixtures + FETCHED(QString, fixture), work.path("MCMCLENGTHS.txt"));
        ScriptedPrompts responder;
        responder.acceptUnscriptedMessages = true;
        auto d = reload();
        QCOMPARE(responder.messages().size(), 1);
        const QString w = responder.messages().first();
        QVERIFY2(w.startsWith("Corvane|Cannot read file " + work.path("MCMCLENGTHS.txt") + ":\n"), qPrintable(w));
        QVERIFY2(w.contains(FETCHED(QString, fault)), qPrintable(w));
        QCOMPARE(d->NLengths, FETCHED(int, tracks));
        QCOMPARE(d->Nbins, FETCHED(int, groups));
    }

    void trackCapacityHolds()
    {
        ScratchWorkDir work;
        QByteArray text = "R\n1 2 3\n2001 0 0 1\n-100.0 -100.0\n";
        for (int i = 0; i < 2001; ++i)
            text += QByteArray::number(10 + i % 7) + "\n";
        work.write("MCMCLENGTHS.txt", text);
        ScriptedPrompts responder;
        responder.acceptUnscriptedMessages = true;
        auto d = reload();
        QCOMPARE(d->NLengths, 2000);
        QCOMPARE(responder.messages().size(), 2); // the count on line 3, the extra line
        QVERIFY(responder.messages().at(0).contains("line 3: 2001 track lengths, at most 2000"));
        QVERIFY(responder.messages().at(1).contains("line 2005: more than 2000 track lengths"));
        QVERIFY(save(*d));
        QVERIFY(work.read("MCMCLENGTHS.txt").startsWith("R\n1 2 3\n2000 0 0 1\n"));
    }

    void missingFileLoadsNothing()
    {
        ScratchWorkDir work;
        auto d = reload();
        QCOMPARE(d->NLengths, 0);
        QVERIFY(!QFile::exists(work.path("MCMCLENGTHS.txt")));
    }

    void otherSheetsTakeTheHeader()
    {
        ScratchWorkDir work;
        work.write("MCMCCOUNTS.txt", "Old\n0 0 0\n3 350 1e+06 5000\nkeep me\n");
        auto d = fresh();
        fillHeader(*d);
        type(*d, 0, 0, "14");
        QVERIFY(save(*d));
        QCOMPARE(work.read("MCMCCOUNTS.txt"), QByteArray("Rock B\n100 200 1500\n3 350 1e+06 5000\nkeep me\n"));
        QCOMPARE(work.read("MCMCHE.txt"), QByteArray("Rock B\n100 200 1500\n"));
        QCOMPARE(work.read("MCMCVR.txt"), QByteArray("Rock B\n100 200 1500\n"));
        QVERIFY(!QFile::exists(work.path("STORE.txt")));
    }

    void unwritableDirectoryWarns()
    {
        ScratchWorkDir work;
        auto d = fresh();
        MyDir = work.path("no such folder");
        ScriptedPrompts responder;
        responder.acceptUnscriptedMessages = true;
        QVERIFY(!save(*d));
        QCOMPARE(responder.messages().size(), 1);
        QVERIFY(responder.messages().first().startsWith("Corvane|Cannot write file " + MyDir + "/MCMCLENGTHS.txt:\n"));
    }

    // ---- The sample assembly reads what the sheet writes ------------------------------------

    void assemblyTakesTheTracks()
    {
        ScratchWorkDir work;
        work.write("MCMCCOUNTS.txt", "\n\n");
        {
            auto d = fresh();
            fillHeader(*d);
            const QStringList tracks{"14.2 30 1.8", "12.5 45 2.2", "15 60 2"};
            for (int r = 0; r < tracks.size(); ++r) {
                const QStringList c = tracks[r].split(' ');
                for (int k = 0; k < 3; ++k)
                    type(*d, r, k, c[k]);
            }
            d->textChanged();
            ok(*d)->click();
            QVERIFY(d->OKed);
        }
        // The sheet reads its own file back.
        {
            auto back = reload();
            QCOMPARE(back->NLengths, 3);
            QCOMPARE(column(*back, 2, 3), (QStringList{"1.8", "2.2", "2"}));
        }
        SampleArgs args;
        args.MFileName = "Rock B";
        auto s = args.make();
        s->MYSAVE = false;
        const QString target = work.path("rock.txt");
        s->MyfileName = target;
        QVERIFY(s->saveAs());
        const QStringList lines = QString::fromUtf8(work.read("rock.txt")).split('\n');
        QCOMPARE(lines.value(0), QString("Rock B"));
        QCOMPARE(lines.value(1), QString("100 200 1500"));
        QCOMPARE(lines.value(2).split(' ').value(1), QString("3")); // the track count
        const int first = lines.indexOf("14.2 30 1.8");
        QVERIFY(first > 0);
        QCOMPARE(lines.mid(first, 3), (QStringList{"14.2 30 1.8", "12.5 45 2.2", "15 60 2"}));

        // The engine's set-up takes the assembled sample.
        work.write("TRACKMCMCFILES.txt", target.toLocal8Bit() + "\n");
        nzr1R = nzr2R = -1;
        QByteArray dir = (work.dir.path() + "/").toLocal8Bit();
        double timeMax = 0;
        int hier = 0;
        QVERIFY2(setup(1, &timeMax, &hier, dir.size(), dir.data()) >= 0, SetupMessage);
        freeAllSetupMemory();
    }
};

QTEST_MAIN(TestLengths)
#include "test_lengths.moc"
