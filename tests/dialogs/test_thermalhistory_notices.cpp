// The prior dialog's two small windows: the offset notice and the overwrite
// prompt, each waited for by a caller that polls its flags or result.
#include <QtTest>

#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>

#include "mfilesavedialog.h"
#include "offsetdialog.h"

namespace {

enum class Answer { Ok, SaveAs, Cancel, Escape, CloseWindow };

void answer(QDialog *dialog, Answer how)
{
    auto *buttons = dialog->findChild<QDialogButtonBox *>("buttonBox");
    switch (how) {
    case Answer::Ok:
        QTest::mouseClick(buttons->button(QDialogButtonBox::Ok), Qt::LeftButton);
        break;
    case Answer::SaveAs:
        QTest::mouseClick(dialog->findChild<QPushButton *>("SaveAspushButton"), Qt::LeftButton);
        break;
    case Answer::Cancel:
        QTest::mouseClick(buttons->button(QDialogButtonBox::Cancel), Qt::LeftButton);
        break;
    case Answer::Escape:
        QTest::keyClick(dialog, Qt::Key_Escape);
        break;
    case Answer::CloseWindow:
        dialog->close();
        break;
    }
}

} // namespace

Q_DECLARE_METATYPE(Answer)

class ThermalHistoryNoticesTest : public QObject
{
    Q_OBJECT

private slots:
    void offsetNoticeRecordsTheAnswer_data()
    {
        QTest::addColumn<Answer>("how");
        QTest::addColumn<bool>("oked");
        QTest::addColumn<bool>("cancelled");
        QTest::newRow("OK") << Answer::Ok << true << false;
        QTest::newRow("Cancel") << Answer::Cancel << false << true;
        QTest::newRow("Escape") << Answer::Escape << false << true;
        QTest::newRow("window closed") << Answer::CloseWindow << false << true;
    }

    void offsetNoticeRecordsTheAnswer()
    {
        QWidget owner;
        auto *notice = new OffsetDialog(&owner);
        QCOMPARE(notice->parent(), &owner);
        QVERIFY(!notice->isVisible());  // the prior dialog shows it
        QVERIFY(!notice->isOKed);
        QVERIFY(!notice->isCancelled);
        notice->show();
        QVERIFY(QTest::qWaitForWindowExposed(notice));
        QFETCH(Answer, how);
        answer(notice, how);
        QFETCH(bool, oked);
        QFETCH(bool, cancelled);
        QCOMPARE(notice->isOKed, oked);
        QCOMPARE(notice->isCancelled, cancelled);
        QVERIFY(!notice->isVisible());
        // The main window's wait ends on either flag.
        QVERIFY(notice->isOKed || notice->isCancelled);
    }

    void offsetNoticeText()
    {
        OffsetDialog notice(nullptr);
        QCOMPARE(notice.findChild<QLabel *>("label")->text(), QString("For a profile, you will need to set the"));
        QCOMPARE(notice.findChild<QLabel *>("label_2")->text(), QString(" values for the offset parameters to >0"));
        QCOMPARE(notice.windowTitle(), QString("Offsets of the profile"));
    }

    void overwritePromptRecordsTheChoice_data()
    {
        QTest::addColumn<Answer>("how");
        QTest::addColumn<bool>("save");
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<int>("cancelled");
        QTest::addColumn<int>("result");
        QTest::newRow("OK overwrites") << Answer::Ok << true << false << 0 << int(QDialog::Accepted);
        QTest::newRow("Save As") << Answer::SaveAs << false << true << 0 << int(QDialog::Accepted);
        QTest::newRow("Cancel") << Answer::Cancel << false << false << 1 << int(QDialog::Rejected);
        QTest::newRow("Escape") << Answer::Escape << false << false << 1 << int(QDialog::Rejected);
        QTest::newRow("window closed") << Answer::CloseWindow << false << false << 1 << int(QDialog::Rejected);
    }

    void overwritePromptRecordsTheChoice()
    {
        QWidget owner;
        auto *prompt = new MFileSaveDialog(&owner, "/data/My Sample.txt");
        QVERIFY(prompt->isVisible());  // shows itself, modeless
        QVERIFY(QTest::qWaitForWindowExposed(prompt));
        QCOMPARE(prompt->CANCELLED, 1);
        // The caller's wait: result set to -1, then events until it is not negative.
        prompt->setResult(-1);
        QFETCH(Answer, how);
        answer(prompt, how);
        QFETCH(bool, save);
        QFETCH(bool, saveAs);
        QFETCH(int, cancelled);
        QFETCH(int, result);
        QCOMPARE(prompt->result(), result);
        QCOMPARE(prompt->Save, save);
        QCOMPARE(prompt->SaveAs, saveAs);
        QCOMPARE(prompt->CANCELLED, cancelled);
        QVERIFY(!prompt->isVisible());
    }

    void overwritePromptNamesTheFile()
    {
        MFileSaveDialog prompt(nullptr, "C:/odd  path/s1.txt");
        QCOMPARE(prompt.findChild<QLabel *>("FileNamelabel")->text(), QString("File : C:/odd  path/s1.txt"));
        QCOMPARE(prompt.findChild<QLabel *>("label_2")->text(), QString("Do you want to overwrite it ?"));
    }
};

QTEST_MAIN(ThermalHistoryNoticesTest)
#include "test_thermalhistory_notices.moc"
