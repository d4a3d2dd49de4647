// The notices a user acknowledges: the vitrinite constraints notice and the
// 4He/3He kinetics notice. OK, Escape and the window's close button all end
// the caller's wait on isOKed.
#include <QtTest>

#include <QLabel>
#include <QPushButton>

#include "../../src/app/ui_he43_notice.h"
#include "he43_notice.h"
#include "samplesettingsvrnotice.h"

class AcknowledgedNoticesTest : public QObject
{
    Q_OBJECT

private slots:
    void everyWayOutAcknowledges_data()
    {
        QTest::addColumn<int>("notice"); // 0 vitrinite, 1 4He/3He
        QTest::addColumn<int>("how");    // 0 OK, 1 Escape, 2 window closed
        for (int notice = 0; notice < 2; ++notice)
            for (int how = 0; how < 3; ++how)
                QTest::addRow("%s, %s", notice ? "4He/3He" : "vitrinite",
                              how == 0 ? "OK" : how == 1 ? "Escape" : "window closed")
                    << notice << how;
    }
    void everyWayOutAcknowledges()
    {
        QFETCH(int, notice);
        QFETCH(int, how);
        QWidget owner;
        AcknowledgedNotice *d = notice ? static_cast<AcknowledgedNotice *>(new GetDiffHe43(&owner))
                                       : static_cast<AcknowledgedNotice *>(new VRStrat_Dialog(&owner));
        d->show();
        QVERIFY(!d->isOKed);
        if (how == 0)
            QTest::mouseClick(d->findChild<QPushButton *>("OKpushButton"), Qt::LeftButton);
        else if (how == 1)
            QTest::keyClick(d, Qt::Key_Escape);
        else
            d->close();
        QVERIFY(d->isOKed);
        QVERIFY(d->isHidden());
    }

    void heliumNoticeSaysWhatFollows()
    {
        GetDiffHe43 d(nullptr);
        QStringList texts;
        for (const char *name : {"label1", "label1_2", "label"})
            texts << d.findChild<QLabel *>(name)->text();
        QCOMPARE(texts, (QStringList{"There are 4/3 He data and Corvane will calculate",
                                     "the appropriate kinetics for these data",
                                     "This may take a little time...so please be patient...OK ?"}));
        QVERIFY(d.findChild<QPushButton *>("OKpushButton")->isDefault());
    }
};

QTEST_MAIN(AcknowledgedNoticesTest)
#include "test_acknowledged_notices.moc"
