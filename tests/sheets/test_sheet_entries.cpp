// What a paste gives a sheet is read as what its place says: a column
// pasted alone into the length sheet is lengths (or angles) where it lands,
// and a block holding nothing its columns take is refused.

#include "../../src/sheets/ui_lengthsdialog.h"
#include "lengthsdialog.h"
#include "run_state.h"
#include "scripted_prompts.h"
#include "shell_globals.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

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

    void init()
    {
        Marrick = 0;
        QDir(dir.path()).removeRecursively();
        QDir().mkpath(dir.path());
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
};

QTEST_MAIN(TestSheetEntries)
#include "test_sheet_entries.moc"
