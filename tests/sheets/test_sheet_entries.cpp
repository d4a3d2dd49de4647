// What a paste or a file gives a sheet is read as what its place says: a
// column pasted alone into the length sheet is lengths (or angles) where it
// lands, a block holding nothing its columns take is refused, and a count
// that is no whole number (an imported Nd of 1.500) is refused naming the
// file and line, as a typed one is.

#include "counts_test_support.h"
#include "../../src/sheets/ui_countsdialog.h"
#include "../../src/sheets/ui_hezoneddialog.h"
#include "../../src/sheets/ui_lengthsdialog.h"
#include "../../src/sheets/ui_vitrinitedialog.h"
#include "cell.h"
#include "countsdialog.h"
#include "hezoneddialog.h"
#include "lengthsdialog.h"
#include "vitrinitedialog.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <functional>
#include <memory>

class TestSheetEntries : public QObject
{
    Q_OBJECT

    QTemporaryDir dir;

    static void pasteByKeys(DataSheet &sheet, QTableWidget *table, int row, int column, const QString &clipboard)
    {
        QApplication::setActiveWindow(&sheet);
        table->setFocus();
        table->setCurrentCell(row, column);
        QApplication::clipboard()->setText(clipboard);
        QTest::keyClick(table, Qt::Key_V, Qt::ControlModifier);
    }

    static QStringList column(const LengthsDialog &d, int column, int rows)
    {
        QStringList cells;
        for (int row = 0; row < rows; ++row)
            cells << d.formula(row, column);
        return cells;
    }

private slots:
    void initTestCase()
    {
        QVERIFY(dir.isValid());
        MyDir = MyPath = dir.path();
    }

    void init() { freshCountSheetDirectory(dir); }

    void decimalCommaReadAlikeInEverySheet_data()
    {
        QTest::addColumn<QString>("sheet");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("kept");  // what the cell holds once "14,2" is typed
        QTest::newRow("count sheet, Comp") << "counts" << 0 << 2 << "14.2";
        QTest::newRow("count sheet, Ni: a count keeps its comma, to be refused") << "counts" << 0 << 1 << "14,2";
        QTest::newRow("length sheet, Length") << "lengths" << 0 << 0 << "14.2";
        QTest::newRow("length sheet, C-axis angle") << "lengths" << 0 << 1 << "14.2";
        QTest::newRow("length sheet, Comp") << "lengths" << 0 << 2 << "14.2";
        QTest::newRow("VR sheet, Eact") << "VR" << 1 << 0 << "14.2";
        QTest::newRow("VR sheet, F") << "VR" << 1 << 1 << "14.2";
        QTest::newRow("zoned sheet, R") << "zoned" << 1 << 0 << "14.2";
        QTest::newRow("zoned sheet, U") << "zoned" << 1 << 1 << "14.2";
    }

    // One decimal-comma rule for every sheet's table: a decimal typed with a
    // comma (from a desktop in a decimal-comma language) holds the point it
    // stands for, so the sheet reads, shows and saves 14.2 alike; tracks
    // counted keep the comma, which may part thousands.
    void decimalCommaReadAlikeInEverySheet()
    {
        QFETCH(QString, sheet);
        QFETCH(int, row);
        QFETCH(int, column);
        std::unique_ptr<QDialog> owner;
        QTableWidget *table = nullptr;
        if (sheet == "counts") {
            auto d = std::make_unique<CountsDialog>(nullptr, 0, false);
            table = d->CountTableWidget;
            owner = std::move(d);
        } else if (sheet == "lengths") {
            auto d = std::make_unique<LengthsDialog>(nullptr, 0, false, false, false, -1.0f);
            table = d->LengthTableWidget;
            owner = std::move(d);
        } else if (sheet == "VR") {
            auto d = std::make_unique<VitriniteDialog>(nullptr, 0, false);
            table = d->VRTableWidget;
            owner = std::move(d);
        } else {
            auto d = std::make_unique<HeZonedDialog>(nullptr, 50.0, "S1", "1", "2", "300", "20", "30", "5", 0, false);
            table = d->HeZoneTableWidget;
            owner = std::move(d);
        }
        owner->show();
        // What the cell's editor commits when the user leaves it.
        QTableWidgetItem *item = table->item(row, column);
        if (!item) {
            item = new Cell;
            table->setItem(row, column, item);
        }
        item->setData(Qt::EditRole, QStringLiteral("14,2"));
        const auto *cell = dynamic_cast<const Cell *>(table->item(row, column));
        QVERIFY(cell);
        QTEST(cell->formula(), "kept");
    }

    void lengthSheetColumnPaste_data()
    {
        QTest::addColumn<QStringList>("pasted"); // one value a line
        QTest::addColumn<int>("column");         // where it is pasted
        QTest::addColumn<int>("tracks");         // tracks the sheet then reads
        QTest::addColumn<QString>("told");       // the refusal told, or empty: pasted as it stands
        QTest::addColumn<QString>("held");       // what then holds OK back
        const QStringList counts{"0", "0", "0", "0", "0", "0", "0", "1", "2", "4",
                                 "6", "9", "12", "10", "8", "5", "3", "1", "0", "0"};
        QTest::newRow("a column of 20 counts, in Length: lengths, the 0s held")
            << counts << 0 << 11 << "" << "row 1, Length (microns): 0 lies outside 0 to 25";
        QTest::newRow("a column of lengths") << QStringList{"14.2", "12.0", "13.1"} << 0 << 3 << "" << "";
        QTest::newRow("a column of zeros: refused")
            << QStringList(QVector<QString>(20, "0").toList()) << 0 << 0 << "row 1, Length (microns): 0 lies outside 0 to 25" << "";
        QTest::newRow("a column of words: refused")
            << QStringList{"Length", "mean"} << 0 << 0 << "row 1, Length (microns): \"Length\" is not a number" << "";
        QTest::newRow("a column of angles, in the angle column")
            << QStringList{"35", "40"} << 1 << 0 << "" << "row 1, Length (microns): empty";
        QTest::newRow("small angles stay angles in the angle column")
            << QStringList{"1.5", "1.7"} << 1 << 0 << "" << "row 1, Length (microns): empty";
        QTest::newRow("angles past 90 alone: refused")
            << QStringList{"120", "135"} << 1 << 0 << "row 1, C-axis angle (°): 120 lies outside 0 to 90" << "";
    }

    // A single column pasted into an empty length sheet is what its place
    // says (no histogram of counts drawn as tracks), and a block none of
    // whose values its column takes is refused, the sheet left as it was.
    void lengthSheetColumnPaste()
    {
        QFETCH(QStringList, pasted);
        QFETCH(int, column);
        QFETCH(QString, told);
        LengthsDialog d(nullptr, 0, false, false, false, -1.0f);
        d.show();
        d.MTLlineEdit->setText("12.7");
        d.SDlineEdit->setText("2.19");
        ScriptedPrompts user;
        if (!told.isEmpty())
            user.answerInformation();
        pasteByKeys(d, d.LengthTableWidget, 0, column, pasted.join('\n') + '\n');
        QFETCH(int, tracks);
        QCOMPARE(d.NLengths, tracks);
        if (!told.isEmpty()) {
            QVERIFY2(user.lastMessage("information").contains(told), qPrintable(user.lastMessage("information")));
            QCOMPARE(column == 0 ? this->column(d, 0, 2) : this->column(d, 1, 2), (QStringList{"", ""}));
            return;
        }
        QCOMPARE(this->column(d, column, pasted.size()), pasted);
        QCOMPARE(this->column(d, 2, pasted.size()), QStringList(QVector<QString>(pasted.size()).toList()));
        QFETCH(QString, held);
        const QString hint = d.findChild<QLabel *>("okHint")->text();
        if (held.isEmpty())
            QVERIFY2(!hint.contains("row "), qPrintable(hint));
        else
            QVERIFY2(hint.contains(held), qPrintable(hint));
    }

    void importedNdIsACount_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QByteArray>("from");
        QTest::addColumn<QByteArray>("to");
        QTest::addColumn<QString>("says"); // the refusal, or empty: read
        QTest::addColumn<QString>("nd");   // the Nd field once read
        QTest::newRow("TrackKey Nd 1.500")
            << "grains.GRA" << QByteArray("d, 4000") << QByteArray("d, 1.500")
            << "line 4: Nd 1.500 is not a whole number of tracks" << "";
        QTest::newRow("TrackKey Nd 4000.0") << "grains.GRA" << QByteArray("d, 4000") << QByteArray("d, 4000.0")
                                            << "" << "4000";
        QTest::newRow("HeFTy Nd 5000.5") << "S1age" << QByteArray("1234000 5000") << QByteArray("1234000 5000.5")
                                         << "line 5: Nd 5000.5 is not a whole number of tracks" << "";
    }

    // Nd is tracks counted: a file's Nd with a fraction is refused naming
    // the file and line, as the Nd field refuses it typed, never read as
    // one and a half tracks.
    void importedNdIsACount()
    {
        QFETCH(QString, name);
        QFETCH(QByteArray, from);
        QFETCH(QByteArray, to);
        QFETCH(QString, says);
        QFile good(QStringLiteral(TEST_DATA_DIR "/sheets/") + name);
        QVERIFY(good.open(QIODevice::ReadOnly));
        QByteArray text = good.readAll();
        QVERIFY(text.contains(from));
        const QString path = dir.filePath(name);
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(text.replace(from, to));
        out.close();
        CountsDialog d(nullptr, 0, false);
        ScriptedPrompts user;
        if (!says.isEmpty())
            user.answerWarning();
        QCOMPARE(d.importCountFile(path), says.isEmpty());
        if (!says.isEmpty()) {
            QVERIFY2(user.lastMessage().startsWith("Corvane|" + path + ", " + says), qPrintable(user.lastMessage()));
            QCOMPARE(d.NdlineEdit->text(), QString());
            QCOMPARE(d.N_crystals, 0);
            return;
        }
        QFETCH(QString, nd);
        QCOMPARE(d.NdlineEdit->text(), nd);
        QVERIFY(d.NdlineEdit->hasAcceptableInput());
    }
};

QTEST_MAIN(TestSheetEntries)
#include "test_sheet_entries.moc"
