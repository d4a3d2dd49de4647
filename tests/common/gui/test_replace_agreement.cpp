// A Yes agrees to the files the question named as they were then: a file
// that changed, vanished or appeared while the question waited is asked
// about again, and No to that keeps the save from going on.
#include <QtTest>

#include <QTemporaryDir>

#include "replace_agreement.h"

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

} // namespace

class ReplaceAgreementTest : public QObject
{
    Q_OBJECT

private slots:
    void aYesHoldsOnlyForTheFilesAsTheyWereNamed_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<int>("questions");
        QTest::newRow("nothing changed") << "" << 1;
        QTest::newRow("a named file changed") << "change a" << 2;
        QTest::newRow("a named file vanished") << "remove a" << 2;
        QTest::newRow("a file appeared") << "make c" << 2;
        QTest::newRow("a name to keep a file under taken") << "make a_earlier" << 2;
        QTest::newRow("every file vanished") << "remove a b" << 1;
    }
    void aYesHoldsOnlyForTheFilesAsTheyWereNamed()
    {
        QFETCH(QString, meanwhile);
        QFETCH(int, questions);
        QTemporaryDir dir;
        const QString a = dir.filePath("a"), b = dir.filePath("b"), c = dir.filePath("c");
        const QString keptAs = dir.filePath("a_earlier");
        QVERIFY(writeFile(a, "a") && writeFile(b, "b"));
        // The save would replace a, b and a c that appears, keeping a under a_earlier.
        const auto plan = [&] {
            QStringList named;
            for (const QString &path : {a, b, c})
                if (QFileInfo::exists(path)) named << path;
            if (!named.isEmpty()) named << keptAs;
            return named;
        };
        QStringList asked;
        const auto answer = [&](bool yes) {
            return [&, yes] {
                asked << plan().join(' ');
                if (asked.size() == 1) {
                    const QStringList what = meanwhile.split(QLatin1Char(' '), Qt::SkipEmptyParts);
                    if (what.value(0) == "change") writeFile(a, "another session's a");
                    if (what.value(0) == "remove")
                        for (const QString &name : what.mid(1)) QFile::remove(dir.filePath(name));
                    if (what.value(0) == "make") writeFile(dir.filePath(what.value(1)), "made meanwhile");
                }
                return yes || asked.size() == 1;
            };
        };
        QVERIFY(agreeToReplace(plan, answer(true)));
        QCOMPARE(asked.size(), questions);
        // No to the question asked again: the save does not go on.
        if (questions == 2) {
            QVERIFY(writeFile(a, "a") && writeFile(b, "b"));
            for (const QString &path : {c, keptAs}) QFile::remove(path);
            asked.clear();
            QVERIFY(!agreeToReplace(plan, answer(false)));
            QCOMPARE(asked.size(), 2);
        }
    }

    void nothingInTheWayAsksNothing()
    {
        int asked = 0;
        QVERIFY(agreeToReplace([] { return QStringList(); }, [&] { return ++asked, false; }));
        QTemporaryDir dir;
        QVERIFY(agreeToReplace([&] { return QStringList{dir.filePath("not there")}; }, [&] { return ++asked, false; }));
        QCOMPARE(asked, 0);
    }
};

QTEST_MAIN(ReplaceAgreementTest)
#include "test_replace_agreement.moc"
