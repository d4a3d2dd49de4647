// The axis-scale dialog: rows filled from values or from "Axis.txt", rows
// disabled, and which flag each way of leaving the dialog sets.

#include <QtTest>

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QValidator>

#include "../damaged_text.h"
#include "axisdialog.h"

namespace {

QStringList rowTexts(const AxisDialog& dialog, int row)
{
    return {dialog.rowEdit(row, 0)->text(), dialog.rowEdit(row, 1)->text(), dialog.rowEdit(row, 2)->text()};
}

bool rowEnabled(const AxisDialog& dialog, int row)
{
    const bool enabled = dialog.rowEdit(row, 0)->isEnabled();
    // All three edits of a row share its state.
    if (dialog.rowEdit(row, 1)->isEnabled() != enabled || dialog.rowEdit(row, 2)->isEnabled() != enabled)
        return !enabled;
    return enabled;
}

AxisDialog* dialogFromFile(const QTemporaryDir& dir, const QByteArray& content)
{
    QFile file(dir.filePath("Axis.txt"));
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(content);
    file.close();
    return new AxisDialog(nullptr, dir.filePath("Axis.txt"));
}

} // namespace

class AxisDialogTest : public QObject
{
    Q_OBJECT

private slots:
    void formTextsAndNames()
    {
        bool all[4] = {true, true, true, true};
        AxisDialog dialog(nullptr, 1, all, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0);
        QCOMPARE(dialog.windowTitle(), QString("Axis scales"));
        QCOMPARE(dialog.label->text(), QString("Set scaling parameters for axes"));
        const QStringList headings{"X bottom", "X top", "Y left", "Y right", "Minimum", "Maximum", "Interval"};
        const QLabel* labels[] = {dialog.label_2, dialog.label_3, dialog.label_4, dialog.label_5,
                                  dialog.label_6, dialog.label_7, dialog.label_8};
        for (int i = 0; i < headings.size(); ++i)
            QCOMPARE(labels[i]->text(), headings[i]);
        QCOMPARE(dialog.rowEdit(0, 0), dialog.XbminlineEdit);
        QCOMPARE(dialog.rowEdit(2, 2), dialog.YlintlineEdit);
        QCOMPARE(dialog.rowEdit(3, 1), dialog.YrmaxlineEdit);
        QVERIFY(dialog.rowEdit(4, 0) == nullptr);
        QVERIFY(!dialog.isOKed);
        QVERIFY(!dialog.isCANCELLed);
    }

    void disabledRowIsEmptyAndDisabled_data()
    {
        QTest::addColumn<int>("row");
        for (int row = 0; row < 4; ++row)
            QTest::newRow(qPrintable(QString("row %1").arg(row))) << row;
    }

    void disabledRowIsEmptyAndDisabled()
    {
        QFETCH(int, row);
        bool enabled[4] = {true, true, true, true};
        enabled[row] = false;
        AxisDialog dialog(nullptr, 2, enabled, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12);
        for (int r = 0; r < 4; ++r) {
            QCOMPARE(dialog.axid[r], r == row ? 0 : 1);
            QCOMPARE(rowEnabled(dialog, r), r != row);
            const QStringList expected = r == row ? QStringList{"", "", ""}
                                                  : QStringList{QString::number(3 * r + 1), QString::number(3 * r + 2),
                                                                QString::number(3 * r + 3)};
            QCOMPARE(rowTexts(dialog, r), expected);
        }
    }

    void valuesShowWithSixSignificantDigits_data()
    {
        QTest::addColumn<double>("value");
        QTest::addColumn<QString>("text");
        QTest::newRow("rounded") << 123.456789 << "123.457";
        QTest::newRow("large") << 1.5e6 << "1.5e+06";
        QTest::newRow("small") << 1e-5 << "1e-05";
        QTest::newRow("whole") << 20.0 << "20";
        QTest::newRow("reversed axis start") << 150.0 << "150";
    }

    void valuesShowWithSixSignificantDigits()
    {
        QFETCH(double, value);
        QFETCH(QString, text);
        bool enabled[4] = {true, false, true, false};
        AxisDialog dialog(nullptr, 1, enabled, value, 0, 0, 0, 0, 0, 0, 0, value, 0, 0, 0);
        QCOMPARE(dialog.XbminlineEdit->text(), text);
        QCOMPARE(dialog.YlintlineEdit->text(), text);
    }

    void leavingTheDialogSetsItsFlags_data()
    {
        QTest::addColumn<QString>("how");
        QTest::addColumn<bool>("oked");
        QTest::addColumn<bool>("cancelled");
        QTest::addColumn<int>("result");
        QTest::newRow("OK") << "ok" << true << false << int(QDialog::Accepted);
        QTest::newRow("Cancel") << "cancel" << false << true << int(QDialog::Rejected);
        QTest::newRow("Escape") << "escape" << false << false << int(QDialog::Rejected);
        QTest::newRow("close button") << "close" << false << false << int(QDialog::Rejected);
        QTest::newRow("OK after Cancel") << "cancel ok" << true << false << int(QDialog::Accepted);
    }

    void leavingTheDialogSetsItsFlags()
    {
        QFETCH(QString, how);
        QFETCH(bool, oked);
        QFETCH(bool, cancelled);
        QFETCH(int, result);
        bool enabled[4] = {true, true, true, true};
        AxisDialog dialog(nullptr, 1, enabled, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0);
        for (const QString& step : how.split(' ')) {
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            if (step == "ok")
                QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            else if (step == "cancel")
                QTest::mouseClick(dialog.buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            else if (step == "escape")
                QTest::keyClick(&dialog, Qt::Key_Escape);
            else
                dialog.close();
        }
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.isOKed, oked);
        QCOMPARE(dialog.isCANCELLed, cancelled);
        QCOMPARE(dialog.result(), result);
    }

    void rowsComeFromTheAxisFile_data()
    {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("enabledRows");
        QTest::addColumn<QStringList>("rowTwo");
        QTest::newRow("X bottom and Y left only") << QByteArray("0|0|120|20|\n2|0|100|20|\n") << "1010"
                                                  << QStringList{"0", "100", "20"};
        QTest::newRow("empty file") << QByteArray() << "0000" << QStringList{"", "", ""};
        QTest::newRow("later line wins") << QByteArray("2|1|2|3|\n2|4|5|6|\n") << "0010"
                                         << QStringList{"4", "5", "6"};
        QTest::newRow("blank fields stay enabled") << QByteArray("1| | | |\n2| | | |\n") << "0110"
                                                   << QStringList{" ", " ", " "};
        QTest::newRow("lines in any order") << QByteArray("3|0|6| |\n2|0|0.5| |\n1| | | |\n0|0|6| |\n") << "1111"
                                            << QStringList{"0", "0.5", " "};
        QTest::newRow("unusable lines are passed over")
            << QByteArray("x|1|2|3|\n7|1|2|3|\n-1|1|2|3|\n2|5\n\n0|1|2|3|\n") << "1000" << QStringList{"", "", ""};
        QTest::newRow("texts copied as they stand") << QByteArray("2|abc|1e+06|0.025|") << "0010"
                                                    << QStringList{"abc", "1e+06", "0.025"};
        // Bytes that are no text make the whole file unusable, not one row.
        QTest::newRow("NUL byte") << QByteArray("2|0|100|20|\n0|0|120|2\0|\n", 24) << "0000"
                                  << QStringList{"", "", ""};
        QTest::newRow("lone CR line ends") << QByteArray("2|0|100|20|\r0|0|120|20|\r") << "0000"
                                           << QStringList{"", "", ""};
    }

    void rowsComeFromTheAxisFile()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, enabledRows);
        QFETCH(QStringList, rowTwo);
        QTemporaryDir dir;
        QScopedPointer<AxisDialog> dialog(dialogFromFile(dir, content));
        for (int row = 0; row < 4; ++row) {
            const bool enabled = enabledRows[row] == '1';
            QCOMPARE(rowEnabled(*dialog, row), enabled);
            QCOMPARE(dialog->axid[row], enabled ? 1 : 0);
            if (!enabled)
                QCOMPARE(rowTexts(*dialog, row), (QStringList{"", "", ""}));
        }
        QCOMPARE(rowTexts(*dialog, 2), rowTwo);
    }

    void missingAxisFileIsCreatedEmpty()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Axis.txt");
        AxisDialog dialog(nullptr, path);
        QVERIFY(QFile::exists(path));
        QCOMPARE(QFileInfo(path).size(), 0);
        for (int row = 0; row < 4; ++row)
            QVERIFY(!rowEnabled(dialog, row));
    }

    // A folder where the axis file belongs is read as a file without rows
    // and left as it stands: before, its rows stayed open to typing.
    void axisFolderGivesNoRows()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("Axis.txt");
        QVERIFY(damaged_text::makeSpecialFile(QFile::encodeName(path).toStdString(), "folder"));
        AxisDialog dialog(nullptr, path);
        for (int row = 0; row < 4; ++row)
            QVERIFY(!rowEnabled(dialog, row));
        QVERIFY(QFileInfo(path).isDir());
    }

    void defaultFileIsTheCurrentDirectorys()
    {
        QTemporaryDir dir;
        const QString previous = QDir::currentPath();
        QDir::setCurrent(dir.path());
        {
            QFile file("Axis.txt");
            file.open(QIODevice::WriteOnly);
            file.write("0|5|6|1|\n");
        }
        AxisDialog dialog(nullptr);
        QDir::setCurrent(previous);
        QCOMPARE(rowTexts(dialog, 0), (QStringList{"5", "6", "1"}));
        QVERIFY(!rowEnabled(dialog, 2));
    }

    // Every edit takes decimal numbers, also in exponent form, and nothing
    // else; what it does not take stays as typed for readScales to name.
    void editsTakeOnlyDecimalNumbers()
    {
        bool all[4] = {true, true, true, true};
        AxisDialog dialog(nullptr, 1, all, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1, 0);
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column) {
                const QValidator* validator = dialog.rowEdit(row, column)->validator();
                QVERIFY(validator);
                for (QString text : {"nan", "inf", "-inf", "0x10", "abc"}) {
                    int pos = 0;
                    QCOMPARE(validator->validate(text, pos), QValidator::Intermediate);
                }
                for (QString text : {"1.5e+06", "-0.025", "120", "1e-05"}) {
                    int pos = 0;
                    // An interval is a step up the axis: it takes no minus sign.
                    const bool negativeInterval = column == 2 && text.startsWith('-');
                    QCOMPARE(validator->validate(text, pos),
                             negativeInterval ? QValidator::Intermediate : QValidator::Acceptable);
                }
            }
    }

    // Only enabled rows that the caller draws are judged; the others read
    // as 0 where they hold no number.
    void readScalesJudgesTheRowsTheCallerDraws()
    {
        bool shown[4] = {true, false, true, true};
        AxisDialog dialog(nullptr, 1, shown, 0, 100, 20, 0, 0, 0, -5, 5, 1, 0, 9, 3);
        dialog.YrintlineEdit->setText("nan");
        double values[4][3];
        QString problem;
        const bool drawn[4] = {true, true, true, false};
        QVERIFY(dialog.readScales(values, drawn, &problem));
        QCOMPARE(values[0][1], 100.0);
        QCOMPARE(values[1][0], 0.0);
        QCOMPARE(values[3][2], 0.0);
        const bool all[4] = {true, true, true, true};
        QVERIFY(!dialog.readScales(values, all, &problem));
        QCOMPARE(problem, QString("Y right, Interval: \"nan\" is not a number"));
    }
};

QTEST_MAIN(AxisDialogTest)
#include "test_axisdialog.moc"
