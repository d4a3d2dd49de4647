// The zoned-grain sheet: a new sheet's uniform grain, rows typed key by key
// kept as typed and ordered by radius at OK, cells OK refuses, the mean
// contents, paste and delete within the 14-zone capacity, and the working
// file "MCMCHeZ.txt" written, read back and refused when malformed.

#include "cell_keys.h"
#include "text_reading.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../dialogs/samplesettings_test_support.h"
#include "fetched.h"
#include "hezoneddialog.h"
#include "../../src/sheets/ui_heg2015dialog.h"
#include "heg2015dialog.h"
#include "scripted_prompts.h"
#include "ok_hint.h"
#include "user_typing.h"
#include "shown_fields.h"

#include <QClipboard>
#include <QtTest>
#include <memory>

namespace {

std::unique_ptr<HeZonedDialog> zonedSheet(double radius, const QString &u = QString(), const QString &th = QString(),
                                     const QString &sm = QString(), bool reload = false)
{
    return std::make_unique<HeZonedDialog>(nullptr, radius, "S1", "1", "2", "300", u, th, sm, 0, reload);
}

QStringList row(const HeZonedDialog &d, int r)
{
    return {d.formula(r, 0), d.formula(r, 1), d.formula(r, 2), d.formula(r, 3)};
}

void setRow(HeZonedDialog &d, int r, const QStringList &cells)
{
    for (int c = 0; c < cells.size(); ++c)
        d.setFormula(r, c, cells[c]);
}

// Keys as the user types rows from row `first` down: a click on the row's
// radius cell, each cell's text with Tab between cells, Return after the
// last. A cell given as "_" is passed over with Tab.
void typeRows(HeZonedDialog &d, int first, const QStringList &rows)
{
    QTableWidget *table = d.HeZoneTableWidget;
    QApplication::setActiveWindow(&d); // keys go where the user's focus is
    for (int i = 0; i < rows.size(); ++i) {
        const QModelIndex radius = table->model()->index(first + i, 0);
        table->scrollTo(radius);
        QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, table->visualRect(radius).center());
        const QStringList cells = rows[i].split(' ');
        for (int c = 0; c < cells.size(); ++c) {
            typeIntoCurrentCell(table, cells[c] == "_" ? QString() : cells[c]);
            QTest::keyClick(QApplication::focusWidget(), c + 1 < cells.size() ? Qt::Key_Tab : Qt::Key_Return);
        }
        // Return hands the entry to the table once the key is handled.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }
}

QString hintOf(HeZonedDialog &d)
{
    return okHintOf(d.buttonBox->button(QDialogButtonBox::Ok))->text();
}

void pressOk(HeZonedDialog &d)
{
    d.buttonBox->button(QDialogButtonBox::Ok)->click();
}

void selectBlock(HeZonedDialog &d, int top, int left, int bottom, int right)
{
    d.HeZoneTableWidget->clearSelection();
    d.HeZoneTableWidget->setRangeSelected(QTableWidgetSelectionRange(top, left, bottom, right), true);
}

} // namespace

class TestHeZoned : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { useProgramLocale(); }

    // The forms a He analysis opens ask, as a sheet does, before Cancel,
    // Escape or their close button drop a value typed into them: kept, the
    // form stays with the value and its sheet still waits; discarded, it
    // goes as cancelled. Nothing typed, nothing is asked.
    void aFormAsksBeforeDroppingWhatIsTyped_data()
    {
        QTest::addColumn<QString>("form");
        QTest::addColumn<QString>("way");
        QTest::addColumn<bool>("typed");
        QTest::addColumn<int>("answer");
        // Escape on a sheet's table ends an entry, not the sheet: the
        // zoning's ways out are its buttons and its frame.
        for (const QString form : {"zoning", "G2015"})
            for (const QString way : {"Cancel", "Escape", "close"}) {
                if (form == "zoning" && way == "Escape")
                    continue;
                QTest::addRow("%s, %s, kept", qPrintable(form), qPrintable(way))
                    << form << way << true << int(QMessageBox::Cancel);
                QTest::addRow("%s, %s, discarded", qPrintable(form), qPrintable(way))
                    << form << way << true << int(QMessageBox::Discard);
                QTest::addRow("%s, %s, nothing typed", qPrintable(form), qPrintable(way))
                    << form << way << false << int(QMessageBox::Cancel);
            }
    }
    void aFormAsksBeforeDroppingWhatIsTyped()
    {
        QFETCH(QString, form);
        QFETCH(QString, way);
        QFETCH(bool, typed);
        QFETCH(int, answer);
        ScratchWorkDir work;
        ScriptedPrompts user;
        user.checkAllUsed = false;
        std::unique_ptr<QDialog> dialog;
        QLineEdit *field = nullptr;
        QDialogButtonBox *box = nullptr;
        const std::function<bool()> cancelled = [&] {
            if (auto *z = qobject_cast<HeZonedDialog *>(dialog.get()))
                return z->CANCELLED;
            return static_cast<HeG2015Dialog *>(dialog.get())->CANCELLED;
        };
        if (form == "zoning") {
            auto *z = new HeZonedDialog(nullptr, 45.5, "S1", "1", "2", "300", "", "", "", 0, false);
            dialog.reset(z);
            field = z->Xlocation;
            box = z->buttonBox;
        } else {
            auto *g = new HeG2015Dialog(nullptr, "45.5");
            dialog.reset(g);
            field = g->EblineEdit;
            box = g->buttonBox;
        }
        dialog->show();
        QApplication::setActiveWindow(dialog.get());
        if (typed)
            retype(field, "31.5");
        const QString shown = field->text();
        user.answerQuestion(QMessageBox::StandardButton(answer));
        if (way == "Cancel")
            box->button(QDialogButtonBox::Cancel)->click();
        else if (way == "Escape")
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
        else
            dialog->close();
        const QStringList asked = user.messages("question");
        QCOMPARE(asked.size(), typed ? 1 : 0);
        if (typed)
            QVERIFY2(asked[0].contains('"' + dialog->windowTitle() + '"'), qPrintable(asked[0]));
        const bool kept = typed && answer == QMessageBox::Cancel;
        QCOMPARE(dialog->isVisible(), kept);
        QCOMPARE(cancelled(), !kept);
        QCOMPARE(field->text(), shown);
    }

    void newSheetHoldsUniformGrain_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<QString>("edge");
        QTest::addColumn<QString>("label");
        QTest::newRow("radius 45.5") << 45.5 << "45.5" << "Equivalent radius = 45.5 microns";
        QTest::newRow("no radius") << 0.0 << "0" << "Equivalent Radius = ";
    }
    void newSheetHoldsUniformGrain()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = zonedSheet(radius);
        QCOMPARE(d->windowTitle(), QString("He Zoning Data"));
        QCOMPARE(row(*d, 0), (QStringList{"0.0", "0.0", "0.0", "0.0"}));
        QCOMPARE(row(*d, 1), (QStringList{fetched<QString>("edge"), "0.0", "0.0", "0.0"}));
        QTEST(d->EqRlabel->text(), "label");
        QCOMPARE(d->HeZoneTableWidget->rowCount(), int(HeZonedDialog::MaxZones));
        QVERIFY(d->ConstantcheckBox->isChecked() && !d->InterpolatecheckBox->isChecked());
        QVERIFY(!d->OKed && !d->CANCELLED && !d->NODATA && !d->ReturnToPrevious);
    }

    void onlyDoNotVaryZoningCanBeChosen()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        for (QRadioButton *b : {d->ZoneFlag0radioButton, d->ZoneFlag1radioButton, d->ZoneFlag2radioButton,
                                d->ZoneFlag3radioButton, d->ZoneFlag4aradioButton}) {
            b->click();
            QVERIFY(!b->isChecked());
            QVERIFY(d->ZoneFlag4radioButton->isChecked());
        }
    }

    void eitherModeBoxSwitchesTheMode()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->ConstantcheckBox->click();
        QVERIFY(d->Interpolate);
        QVERIFY(!d->ConstantcheckBox->isChecked() && d->InterpolatecheckBox->isChecked());
        QVERIFY(d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        d->setFormula(1, 1, QString());
        d->InterpolatecheckBox->click();
        QVERIFY(!d->Interpolate && d->ConstantcheckBox->isChecked());
        // The cell emptied stays empty: OK names it rather than fill it.
        QCOMPARE(row(*d, 1), (QStringList{"45.5", "", "20", "5"}));
        QVERIFY2(hintOf(*d).contains("row 2, U (ppm)"), qPrintable(hintOf(*d)));
    }

    // Going back to constant contents leaves the edge row as typed, radius
    // and contents.
    void backToConstantKeepsTheEdgeRowAsTyped()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->ConstantcheckBox->click();
        setRow(*d, 1, {"45.50", "11", "21", "6"});
        d->InterpolatecheckBox->click();
        QCOMPARE(row(*d, 1), (QStringList{"45.50", "11", "21", "6"}));
    }

    // Switching between constant and interpolated contents, back and forth,
    // never rewrites a row typed or pasted: OK saves the rows as given, and
    // the grain's means are those of the mode left in force (worked out
    // independently for the three rows: U falls 30, 20, 5 from the centre
    // to the edge at 50 um, through a boundary at 20 um).
    void switchingTheModeKeepsTheRowsAsGiven_data()
    {
        QTest::addColumn<bool>("pasted");
        QTest::addColumn<QStringList>("clicks");  // the box clicked each time, by its mode
        QTest::addColumn<bool>("interpolated");
        const QList<std::pair<QStringList, bool>> switches = {
            {{"Interpolate", "Constant", "Interpolate"}, true},
            {{"Interpolate", "Constant"}, false},
            {{"Interpolate", "Constant", "Interpolate", "Constant"}, false},
            {{"Interpolate"}, true}};
        for (const bool pasted : {false, true})
            for (const auto &s : switches)
                QTest::addRow("%s, %s", pasted ? "pasted" : "typed", qPrintable(s.first.join(" > ")))
                    << pasted << s.first << s.second;
    }
    void switchingTheModeKeepsTheRowsAsGiven()
    {
        QFETCH(QStringList, clicks);
        QFETCH(bool, interpolated);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = zonedSheet(50.0);
        d->show();
        const QStringList rows{"0 30 10 2", "20 20 10 2", "50 5 4 1"};
        if (fetched<bool>("pasted")) {
            selectBlock(*d, 0, 0, 0, 0);
            QApplication::clipboard()->setText("0\t30\t10\t2\n20\t20\t10\t2\n50\t5\t4\t1\n");
            d->Mypaste();
        } else {
            typeRows(*d, 0, rows);
        }
        const auto table = [&d] {
            QStringList shown;
            for (int r = 0; r < HeZonedDialog::MaxZones; ++r)
                if (!row(*d, r).join("").isEmpty())
                    shown << row(*d, r).join(' ');
            return shown;
        };
        QCOMPARE(table(), rows);
        for (const QString &mode : clicks) {
            QCheckBox *box = mode == "Interpolate" ? d->InterpolatecheckBox : d->ConstantcheckBox;
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(8, box->height() / 2));
            QVERIFY(box->isChecked());
            QCOMPARE(table(), rows);
        }
        QCOMPARE(d->Interpolate, interpolated);
        pressOk(*d);
        QVERIFY(d->OKed);
        QCOMPARE(table(), rows);
        const QStringList lines = QString::fromUtf8(work.read("MCMCHeZ.txt")).split('\n');
        QCOMPARE(lines.value(2), QString(interpolated ? "-3" : "3"));
        QCOMPARE(lines.mid(3, 3).replaceInStrings(QRegularExpression(" $"), QString()), rows);
        const double u = interpolated ? 11.25 : 20.64, th = interpolated ? 6.436 : 10.0,
                     sm = interpolated ? 1.406 : 2.0;
        QVERIFY2(qAbs(d->USum - u) < 1e-6 * u, qPrintable(QString::number(d->USum, 'g', 9)));
        QVERIFY2(qAbs(d->ThSum - th) < 1e-6 * th, qPrintable(QString::number(d->ThSum, 'g', 9)));
        QVERIFY2(qAbs(d->SmSum - sm) < 1e-6 * sm, qPrintable(QString::number(d->SmSum, 'g', 9)));
    }

    // Rows typed left to right keep each value in the row it was typed in;
    // OK orders the rows by radius, closes a profile short of the grain's
    // radius, and saves exactly the rows the sheet then shows. The grain
    // opens with rows 0 20 30 5 and <radius> 20 30 5.
    void typedRowsAreSavedInRadiusOrder_data()
    {
        QTest::addColumn<double>("grain");
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QStringList>("shown");
        QTest::newRow("rim typed below the edge")
            << 50.0 << 2 << QStringList{"30 10 15 2"} << QStringList{"0.0 20 30 5", "30 10 15 2", "50 20 30 5"};
        QTest::newRow("two rims, outer first")
            << 50.0 << 2 << QStringList{"40 1 2 3", "20 4 5 6"}
            << QStringList{"0.0 20 30 5", "20 4 5 6", "40 1 2 3", "50 20 30 5"};
        QTest::newRow("digits kept as typed")
            << 50.0 << 2 << QStringList{"12.3456789 1.25 2e1 3"}
            << QStringList{"0.0 20 30 5", "12.3456789 1.25 2e1 3", "50 20 30 5"};
        QTest::newRow("U with a decimal comma")
            << 50.0 << 2 << QStringList{"30 2,5 15 2"} << QStringList{"0.0 20 30 5", "30 2.5 15 2", "50 20 30 5"};
        QTest::newRow("edge retyped inside the grain: closed at the edge")
            << 50.0 << 1 << QStringList{"30 10 15 2"} << QStringList{"0.0 20 30 5", "30 10 15 2", "50 10 15 2"};
    }
    void typedRowsAreSavedInRadiusOrder()
    {
        QFETCH(QStringList, typed);
        QFETCH(QStringList, shown);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = zonedSheet(fetched<double>("grain"), "20", "30", "5");
        d->show();
        typeRows(*d, fetched<int>("first"), typed);
        QCOMPARE(hintOf(*d), QString());
        pressOk(*d);
        QVERIFY(d->OKed);
        QStringList table;
        for (int r = 0; r < HeZonedDialog::MaxZones; ++r)
            if (!row(*d, r).join("").isEmpty())
                table << row(*d, r).join(' ');
        QCOMPARE(table, shown);
        const QStringList lines = QString::fromUtf8(work.read("MCMCHeZ.txt")).split('\n');
        QCOMPARE(lines.value(2), QString::number(shown.size()));
        QCOMPARE(lines.mid(3, shown.size()).replaceInStrings(QRegularExpression(" $"), QString()), shown);
    }

    // A cell OK cannot save stays as typed; OK is held back with a hint
    // naming the row, the column, the text and the bound, and nothing is
    // saved. The grain (radius 50, or 200 where the table is filled) opens
    // with rows 0 20 30 5 and <radius> 20 30 5.
    void zoneCellRefusedAtOk_data()
    {
        QTest::addColumn<double>("grain");
        QTest::addColumn<int>("first");
        QTest::addColumn<QStringList>("typed");
        QTest::addColumn<QString>("hint");
        const auto rim = [](const QString &u) { return QStringList{"30 " + u + " 15 2"}; };
        QTest::newRow("U abc") << 50.0 << 2 << rim("abc") << "row 3, U (ppm): \"abc\" is not a number from 0 to 1e+06";
        QTest::newRow("U nan") << 50.0 << 2 << rim("nan") << "row 3, U (ppm): \"nan\" is not a number from 0 to 1e+06";
        QTest::newRow("U inf") << 50.0 << 2 << rim("inf") << "row 3, U (ppm): \"inf\" is not a number from 0 to 1e+06";
        QTest::newRow("U negative") << 50.0 << 2 << rim("-1") << "row 3, U (ppm): -1 lies outside 0 to 1e+06";
        QTest::newRow("Th left empty") << 50.0 << 2 << QStringList{"30 10 _ 2"}
                                       << "row 3, Th (ppm): empty: type a value, or clear the row";
        QTest::newRow("radius negative") << 50.0 << 2 << QStringList{"-10 10 15 2"}
                                         << "row 3, R (microns): -10 lies outside 0 to 50";
        QTest::newRow("radius past the grain") << 50.0 << 2 << QStringList{"80 10 15 2"}
                                               << "row 3, R (microns): 80 lies outside 0 to 50";
        QTest::newRow("two rows at one radius") << 50.0 << 2 << QStringList{"0 1 2 3"}
                                                << "rows 1 and 3, R (microns): both at 0";
        QStringList full;
        for (int r = 1; r < HeZonedDialog::MaxZones; ++r)
            full << QString("%1 1 1 1").arg(r * 10);
        QTest::newRow("full table short of the edge")
            << 200.0 << 1 << full
            << "row 14, R (microns): 130 stops short of the grain's radius 200, and a zoned grain holds at most "
               "14 rows";
    }
    void zoneCellRefusedAtOk()
    {
        QFETCH(int, first);
        QFETCH(QStringList, typed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = zonedSheet(fetched<double>("grain"), "20", "30", "5");
        d->show();
        typeRows(*d, first, typed);
        pressOk(*d);
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QCOMPARE(row(*d, first + typed.size() - 1),
                 typed.last().replace("_", "").split(' '));
        QVERIFY(d->isVisible());
        QVERIFY(!d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!d->OKed && !d->CANCELLED);
        const QString hint = hintOf(*d);
        QVERIFY2(hint.startsWith("To save the zones: ") && hint.contains(fetched<QString>("hint")), qPrintable(hint));
        QVERIFY(!QFile::exists(work.path("MCMCHeZ.txt")));
    }

    // Z the sheet cannot take stays as typed; OK is held back with a hint
    // naming the field, the text and the bound, and the sheet stays open,
    // unsaved.
    void numberRefusedAtOkNamesTheField_data()
    {
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("hint");
        QTest::newRow("Z past its bound") << "Zlocation" << "50001" << "Z \"50001\" is above 50000";
    }
    void numberRefusedAtOkNamesTheField()
    {
        QFETCH(QString, typed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->show();
        auto *field = d->findChild<QWidget *>(fetched<QString>("field"));
        auto *edit = qobject_cast<QLineEdit *>(field) ? qobject_cast<QLineEdit *>(field) : field->findChild<QLineEdit *>();
        retype(field, typed);
        pressOk(*d);
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QCOMPARE(edit->text(), typed);
        QVERIFY(d->isVisible());
        QVERIFY(!d->buttonBox->button(QDialogButtonBox::Ok)->isEnabled());
        QVERIFY(!d->OKed && !d->CANCELLED);
        const QString hint = okHintOf(d->buttonBox->button(QDialogButtonBox::Ok))->text();
        QVERIFY2(hint.startsWith("To save the zones: ") && hint.contains(fetched<QString>("hint")), qPrintable(hint));
        QVERIFY(!QFile::exists(work.path("MCMCHeZ.txt")));
    }

    void meanContentsOfTheSphere_data()
    {
        QTest::addColumn<QStringList>("radii");
        QTest::addColumn<QStringList>("u");
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<double>("mean");
        // The exact volume means: a core out to half the radius is an
        // eighth of the volume; a straight fall from the centre to half the
        // radius keeps a quarter of that; a straight rise from 10 at the
        // centre to 30 at the edge averages 10 + 20 x 3/4; stepwise, the
        // edge row's contents lie beyond the grain.
        QTest::newRow("uniform, constant") << QStringList{"0", "45.5"} << QStringList{"100", "100"} << false << 100.0;
        QTest::newRow("uniform, interpolated") << QStringList{"0", "45.5"} << QStringList{"100", "100"} << true
                                               << 100.0;
        QTest::newRow("core, constant") << QStringList{"0", "22.75", "45.5"} << QStringList{"100", "0", "0"} << false
                                        << 12.5;
        QTest::newRow("core, interpolated") << QStringList{"0", "22.75", "45.5"} << QStringList{"100", "0", "0"}
                                            << true << 3.125;
        QTest::newRow("rim, interpolated") << QStringList{"0", "60"} << QStringList{"10", "30"} << true << 25.0;
        QTest::newRow("rim, constant") << QStringList{"0", "60"} << QStringList{"10", "30"} << false << 10.0;
        QTest::newRow("core at 40 % of the rim, constant")
            << QStringList{"0", "25", "35"} << QStringList{"12", "30", "30"} << false << 23.4402332;
    }
    void meanContentsOfTheSphere()
    {
        QFETCH(QStringList, radii);
        QFETCH(QStringList, u);
        QFETCH(double, mean);
        ScratchWorkDir work;
        auto d = zonedSheet(radii.last().toDouble());
        if (fetched<bool>("interpolate"))
            d->ConstantcheckBox->click();
        for (int r = 0; r < radii.size(); ++r)
            setRow(*d, r, {radii[r], u[r], "2", "0"});
        pressOk(*d);
        QVERIFY(d->OKed);
        QVERIFY2(qAbs(d->USum - mean) < 1e-6 * mean, qPrintable(QString::number(d->USum, 'g', 9)));
        QVERIFY(qAbs(d->ThSum - 2.0) < 1e-6);
        QCOMPARE(d->SmSum, 0.0f);
    }

    void cancelHandsBackTheBulkContents()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5, "12.5", "30", "4");
        d->buttonBox->button(QDialogButtonBox::Cancel)->click();
        QVERIFY(d->CANCELLED);
        QCOMPARE(d->USum, 12.5f);
        QCOMPARE(d->ThSum, 30.0f);
        QVERIFY(!QFile::exists(work.path("MCMCHeZ.txt")));
    }

    void closingByFrameCountsAsCancel()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        d->show();
        d->close();
        QVERIFY(d->CANCELLED);
    }

    // ---- Working file ----------------------------------------------------------------------------

    // OK when the working file cannot be written: the sheet is not done (the
    // helium sheet would take a missing profile), comes back with the zones
    // typed, and the earlier file stays.
    void aProfileThatCannotBeSavedIsNotLeft()
    {
        ScratchWorkDir work;
        work.write("MCMCHeZ.txt", "the earlier profile\n");
        ScriptedPrompts user;
        user.answerWarning();
        auto d = zonedSheet(45.5, "10", "20", "5");
        d->show();
        setRow(*d, 0, {"0", "12", "20", "5"});
        {
            FullDiskFor full(work.path("MCMCHeZ.txt"));
            pressOk(*d);
        }
        QCoreApplication::sendPostedEvents(d.get(), QEvent::MetaCall);
        QVERIFY(d->isVisible());
        QVERIFY(!d->OKed && !d->NODATA && !d->CANCELLED);
        QCOMPARE(d->formula(0, 1), QString("12"));
        QVERIFY(user.lastMessage().contains("Cannot write file " + work.path("MCMCHeZ.txt")));
        QCOMPARE(work.read("MCMCHeZ.txt"), QByteArray("the earlier profile\n"));
    }

    void workingFileHoldsTheZoningBlock_data()
    {
        QTest::addColumn<bool>("interpolate");
        QTest::addColumn<QByteArray>("text");
        QTest::newRow("constant") << false << QByteArray("S1\n1 2 300\n2\n0.0 10 20 5 \n45.5 10 20 5 \n5 2 2\n");
        QTest::newRow("interpolated") << true << QByteArray("S1\n1 2 300\n-2\n0.0 10 20 5 \n45.5 10 20 5 \n5 2 2\n");
    }
    void workingFileHoldsTheZoningBlock()
    {
        ScratchWorkDir work;
        work.write("MCMCCOUNTS.txt", "Old\n7 8 9\n0 350 1e+06 2000\n");
        auto d = zonedSheet(45.5, "10", "20", "5");
        const bool interpolate = fetched<bool>("interpolate");
        if (interpolate)
            d->ConstantcheckBox->click();
        pressOk(*d);
        QTEST(work.read("MCMCHeZ.txt"), "text");
        QCOMPARE(d->N_R, interpolate ? -2 : 2);
        // The name and place the form saved head every other working file
        // there is, their own lines kept; none is made for it.
        QCOMPARE(work.read("MCMCCOUNTS.txt"), QByteArray("S1\n1 2 300\n0 350 1e+06 2000\n"));
        QVERIFY(!QFile::exists(work.path("MCMCVR.txt")));
        QCOMPARE(d->zoningBlock(), QString(interpolate ? "-2" : "2") + "\n0.0 10 20 5\n45.5 10 20 5\n5 2 2\n");
    }

    // An edge typed as the grain's radius is the edge, whatever the last
    // digit of its single-precision value.
    void edgeTypedAsTheGrainsRadius_data()
    {
        QTest::addColumn<double>("radius");
        QTest::newRow("45.12") << 45.12;
        QTest::newRow("45.13") << 45.13;
    }
    void edgeTypedAsTheGrainsRadius()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = zonedSheet(radius);
        setRow(*d, 0, {"0", "10", "20", "5"});
        setRow(*d, 1, {QString::number(radius), "30", "40", "6"});
        pressOk(*d);
        QCOMPARE(d->N_R, 2);
        QCOMPARE(row(*d, 1), (QStringList{QString::number(radius), "30", "40", "6"}));
        QCOMPARE(row(*d, 2), (QStringList{"", "", "", ""}));
    }

    void profileShortOfTheEdgeIsClosed()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(30);
        setRow(*d, 0, {"0", "10", "20", "5"});
        setRow(*d, 1, {"12", "30", "40", "6"});
        pressOk(*d);
        QCOMPARE(d->N_R, 3);
        QCOMPARE(row(*d, 2), (QStringList{"30", "30", "40", "6"}));
    }

    void reloadReadsTheWorkingFile()
    {
        ScratchWorkDir work;
        work.write("MCMCHeZ.txt", "S9\n4 5 600\n-3\n0 1 2 3\n10 4 5 6\n35.5 7 8 9\n2 1 4\n");
        // Opened without a title from its He sheet, it shows the file's.
        auto d = std::make_unique<HeZonedDialog>(nullptr, 45.5, "", "", "", "", "", "", "", 0, true);
        QCOMPARE(d->SampleID->text(), QString("S9"));
        QCOMPARE(d->Zlocation->text(), QString("600"));
        QVERIFY(d->Interpolate && d->InterpolatecheckBox->isChecked());
        QCOMPARE(row(*d, 2), (QStringList{"35.5", "7", "8", "9"}));
        QCOMPARE(d->MyEqRadius, 35.5);
        QCOMPARE(d->ZoneFlag, 2);
        QVERIFY(!d->ZoneFlag4radioButton->isChecked() && !d->ZoneFlag2radioButton->isChecked());
        QCOMPARE(d->RowCount, 4);
        // The file's zoning-variation code and zone counts are saved again.
        pressOk(*d);
        QVERIFY(d->OKed);
        QVERIFY2(work.read("MCMCHeZ.txt").endsWith("\n2 1 4\n"), work.read("MCMCHeZ.txt").constData());
    }

    // Seeded zones typed key by key (radii rising to the grain's edge, each
    // content with the figures it was typed with), a name and place, the
    // contents constant or interpolated, OK, and the form opened again on
    // its working file: every field, box and cell shows what was left, and
    // its OK writes the same file again. Seed 7 leaves the name empty (the
    // He sheet had none yet): the zones are read back all the same.
    void aFormComesBackAsItWasLeft_data() { addSeedRows(7); }
    void aFormComesBackAsItWasLeft()
    {
        QFETCH(quint32, seed);
        ScratchWorkDir work;
        ScriptedPrompts user;
        std::mt19937 random(seed);
        const QString edge = typedNumber(random, 30, 90, 1 + seed % 2);
        ShownFields left;
        {
            auto d = zonedSheet(edge.toDouble());
            d->show();
            QApplication::setActiveWindow(d.get());
            retype(d->SampleID, seed == 7 ? QString() : QString("Grain %1").arg(seed));
            const QStringList place = typedPlace(random);
            retype(d->Xlocation, place[0]);
            retype(d->Ylocation, place[1]);
            retype(d->Zlocation, place[2]);
            QStringList rows;
            for (const QStringList &row : typedZoneRows(random, seed, edge, 2 + int(seed % 4)))
                rows << row.join(' ');
            typeRows(*d, 0, rows);
            if (seed % 2)
                d->ConstantcheckBox->click();
            QCOMPARE(hintOf(*d), QString());
            left = shownFields(d.get());
            pressOk(*d);
            QVERIFY(d->OKed);
        }
        const QByteArray written = work.read("MCMCHeZ.txt");
        HeZonedDialog back(nullptr, edge.toDouble(), "", "", "", "", "", "", "", 0, true);
        QCOMPARE(shownDifferences(left, shownFields(&back)), QString());
        pressOk(back);
        QCOMPARE(work.read("MCMCHeZ.txt"), written);
    }

    void malformedWorkingFileIsRefusedWhole_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("fault");
        QTest::newRow("too many zones") << QByteArray("S9\n4 5 600\n15\n") << "line 3: \"15\" is no number of zone rows from 1 to 14";
        QTest::newRow("count no number") << QByteArray("S9\n4 5 600\nthree\n") << "line 3: \"three\" is no number of zone rows from 1 to 14";
        QTest::newRow("short zone row") << QByteArray("S9\n4 5 600\n2\n0 1 2 3\n10 4 5\n5 2 2\n") << "line 5: zone row 2 needs radius, U, Th and Sm";
        QTest::newRow("zones -2147483648") << QByteArray("S9\n4 5 600\n-2147483648\n")
                                           << "line 3: \"-2147483648\" is no number of zone rows from 1 to 14";
        QTest::newRow("radius inf") << QByteArray("S9\n4 5 600\n2\n0 1 2 3\ninf 4 5 6\n5 2 2\n")
                                    << "line 5: zone row 2 needs radius, U, Th and Sm";
        QTest::newRow("U nan") << QByteArray("S9\n4 5 600\n2\n0 nan 2 3\n10 4 5 6\n5 2 2\n")
                               << "line 4: zone row 1 needs radius, U, Th and Sm";
        QTest::newRow("lone carriage returns") << QByteArray("S9\r4 5 600\r2\r")
                                               << "line 1: ends its lines with a lone carriage return (CR), as old "
                                                  "Mac OS files do: save the file with LF or CR LF line ends";
        QTest::newRow("2 MB line") << QByteArray("S9\n4 5 600\n") + QByteArray(2 << 20, '2') + "\n"
                                   << QString("line 3: ") + TEXT_LONG_LINE_FAULT;
        QTest::newRow("no variation line") << QByteArray("S9\n4 5 600\n2\n0 1 2 3\n10 4 5 6\n")
                                           << "line 6: the zoning-variation code and the smallest and largest number of zones expected";
    }
    void malformedWorkingFileIsRefusedWhole()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, fault);
        ScratchWorkDir work;
        work.write("MCMCHeZ.txt", text);
        MessageBoxCatcher boxes;
        auto d = zonedSheet(45.5, "10", "20", "5", true);
        QCOMPARE(boxes.texts(), QStringList{QString("Cannot read file %1:\n%2.").arg(work.path("MCMCHeZ.txt"), fault)});
        QCOMPARE(d->SampleID->text(), QString("S1"));
        QCOMPARE(row(*d, 1), (QStringList{"45.5", "10", "20", "5"}));
        QVERIFY(!d->Interpolate);
    }

    // ---- Paste and delete ---------------------------------------------------------------------------

    void pasteFillsZonesUpToTheEdge_data()
    {
        QTest::addColumn<double>("radius");
        QTest::addColumn<int>("zones");
        QTest::addColumn<QStringList>("second");
        QTest::addColumn<QStringList>("third");
        QTest::newRow("edge added") << 30.0 << 3 << QStringList{"20", "5", "6", "7"} << QStringList{"30", "5", "6", "7"};
        // A pasted row past the grain stays for OK to refuse.
        QTest::newRow("last row past the grain") << 15.0 << 2 << QStringList{"20", "5", "6", "7"} << QStringList{"", "", "", ""};
        QTest::newRow("last row is the edge") << 20.0 << 2 << QStringList{"20", "5", "6", "7"} << QStringList{"", "", "", ""};
    }
    void pasteFillsZonesUpToTheEdge()
    {
        QFETCH(double, radius);
        ScratchWorkDir work;
        auto d = zonedSheet(radius);
        d->setFormula(1, 0, QString());
        selectBlock(*d, 0, 0, 0, 0);
        QApplication::clipboard()->setText("10,5 1,2 3 4\r\n20 5 6 7\r\n");
        d->Mypaste();
        QCOMPARE(row(*d, 0), (QStringList{"10.5", "1.2", "3", "4"}));
        QTEST(d->N_R, "zones");
        QTEST(row(*d, 1), "second");
        QTEST(row(*d, 2), "third");
        QCOMPARE(d->RowCount, 2);
        QCOMPARE(d->ColumnCount, 4);
    }

    // A spreadsheet's block lands field by field: an empty cell stays in its
    // column and empties the cell under it.
    void pasteKeepsEachFieldInItsColumn_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QStringList>("first");
        QTest::newRow("tabs with an empty cell") << "10\t\t3\t4\n" << QStringList{"10", "", "3", "4"};
        QTest::newRow("semicolons, decimal commas") << "10,5;1,2;;4\n" << QStringList{"10.5", "1.2", "", "4"};
        QTest::newRow("blanks") << "10  1.2 3 4\n" << QStringList{"10", "1.2", "3", "4"};
    }
    void pasteKeepsEachFieldInItsColumn()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(30.0, "7", "8", "9");
        selectBlock(*d, 0, 0, 0, 0);
        QFETCH(QString, text);
        QApplication::clipboard()->setText(text);
        MessageBoxCatcher boxes;
        d->Mypaste();
        QVERIFY(boxes.boxes().isEmpty());
        QTEST(row(*d, 0), "first");
        QCOMPARE(row(*d, 1), (QStringList{"30", "7", "8", "9"}));
    }

    void pasteSizeCheck_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("bottom");
        QTest::addColumn<int>("right");
        QTest::addColumn<bool>("pasted");
        QTest::newRow("lines with carriage returns into 2 x 4") << "1 2 3 4\r\n5 6 7 8\r\n" << 1 << 3 << true;
        QTest::newRow("tabs into 2 x 2") << "1\t2\n5\t6\n" << 1 << 1 << true;
        QTest::newRow("2 lines into 3 x 4") << "1 2 3 4\n5 6 7 8" << 2 << 3 << false;
    }
    void pasteSizeCheck()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        selectBlock(*d, 0, 0, fetched<int>("bottom"), fetched<int>("right"));
        QFETCH(QString, text);
        QApplication::clipboard()->setText(text);
        MessageBoxCatcher boxes;
        d->Mypaste();
        const bool pasted = fetched<bool>("pasted");
        QCOMPARE(boxes.boxes().isEmpty(), pasted);
        QCOMPARE(d->formula(0, 0), QString(pasted ? "1" : "0.0"));
    }

    void pasteOfNothingDoesNothing()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        selectBlock(*d, 0, 0, 0, 0);
        QApplication::clipboard()->setText(QString());
        MessageBoxCatcher boxes;
        d->Mypaste();
        QVERIFY(boxes.boxes().isEmpty());
        QCOMPARE(row(*d, 1), (QStringList{"45.5", "0.0", "0.0", "0.0"}));
    }

    void pasteStopsAtTheZoneCapacity()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(200);
        for (int r = 0; r < 12; ++r)
            setRow(*d, r, {QString::number(r * 10), "1", "1", "1"});
        selectBlock(*d, 12, 0, 12, 0);
        QApplication::clipboard()->setText("120 2 2 2\n130 3 3 3\n140 4 4 4\n150 5 5 5");
        MessageBoxCatcher boxes;
        d->Mypaste();
        QCOMPARE(boxes.texts(), QStringList{"A zoned grain holds at most 14 zones: the last 2 pasted line(s) are left out."});
        QCOMPARE(d->N_R, 14);
        QCOMPARE(row(*d, 13), (QStringList{"130", "3", "3", "3"}));
        QVERIFY2(hintOf(*d).contains("row 14, R (microns): 130 stops short of the grain's radius 200"),
                 qPrintable(hintOf(*d)));
    }

    void deleteClosesTheGap()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        setRow(*d, 0, {"0", "1", "1", "1"});
        setRow(*d, 1, {"10", "2", "2", "2"});
        setRow(*d, 2, {"20.123456789", "3", "3", "3"});
        setRow(*d, 3, {"45.5", "4", "4", "4"});
        selectBlock(*d, 1, 0, 1, 3);
        d->del();
        QCOMPARE(row(*d, 1), (QStringList{"20.123456789", "3", "3", "3"})); // moved as typed
        QCOMPARE(row(*d, 2), (QStringList{"45.5", "4", "4", "4"}));
        QCOMPARE(row(*d, 3), (QStringList{"", "", "", ""}));
    }

    void copyTakesFormulas()
    {
        ScratchWorkDir work;
        auto d = zonedSheet(45.5);
        d->setFormula(0, 1, "=B2*2");
        selectBlock(*d, 0, 0, 0, 1);
        d->copy();
        QCOMPARE(QApplication::clipboard()->text(), QString("0.0\t=B2*2"));
    }

};

QTEST_MAIN(TestHeZoned)
#include "test_hezoned.moc"
