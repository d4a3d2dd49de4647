// What the set writer asks and writes: every existing file of the set is
// named once, but one the user already agreed to in a chooser and one that
// already holds its new content; files named aside are asked about too; a
// name given twice is refused before any question; a No writes nothing.
#include <QtTest>

#include <QTemporaryDir>

#include "file_set_save.h"
#include "scripted_prompts.h"

namespace {

bool writeFile(const QString &path, const QByteArray &content)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(content) == content.size();
}

QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
}

} // namespace

class FileSetSaveTest : public QObject
{
    Q_OBJECT

private slots:
    void theQuestionNamesWhatTheSetWouldReplace_data()
    {
        QTest::addColumn<QString>("before");  // files there before: name=content, blank-separated
        QTest::addColumn<QString>("agreed");  // the name the chooser asked about, or none
        QTest::addColumn<QString>("aside");   // a file the question names as left as it is, or none
        QTest::addColumn<QString>("named");   // the files the question names (blank-separated), "-" for no question
        QTest::addColumn<QString>("outcome"); // after a No to the question
        QTest::newRow("nothing in the way") << "" << "" << "" << "-" << "written";
        QTest::newRow("one file in the way") << "b=old" << "" << "" << "b" << "declined";
        QTest::newRow("two in the way, named once each") << "a=old b=old" << "" << "" << "a b" << "declined";
        QTest::newRow("the chooser's name is not asked again") << "a=old" << "a" << "" << "-" << "written";
        QTest::newRow("the chooser's name and another") << "a=old b=old" << "a" << "" << "b" << "declined";
        QTest::newRow("a file holding its new content") << "a=A b=B" << "" << "" << "-" << "written";
        QTest::newRow("an earlier set's file left aside") << "c=old" << "" << "c" << "-" << "declined";
        QTest::newRow("a name given twice") << "" << "" << "" << "-" << "refused";
    }
    void theQuestionNamesWhatTheSetWouldReplace()
    {
        QFETCH(QString, before);
        QFETCH(QString, agreed);
        QFETCH(QString, aside);
        QFETCH(QString, named);
        QFETCH(QString, outcome);
        QTemporaryDir dir;
        for (const QString &file : before.split(' ', Qt::SkipEmptyParts))
            QVERIFY(writeFile(dir.filePath(file.section('=', 0, 0)), file.section('=', 1).toUtf8()));
        const bool twice = QString(QTest::currentDataTag()) == "a name given twice";
        const auto plan = [&] {
            FileSetPlan p;
            p.files = {{dir.filePath("a"), "A"}, {dir.filePath(twice ? "a" : "b"), "B"}};
            if (!aside.isEmpty()) {
                p.asideFiles << dir.filePath(aside);
                p.aside = "left as it is: " + dir.filePath(aside);
            }
            p.closing = "Write them?";
            return p;
        };
        ScriptedPrompts user;
        if (named != "-" || !aside.isEmpty()) user.answerQuestion(QMessageBox::No);
        QStringList problems;
        const QStringList chosen = agreed.isEmpty() ? QStringList() : QStringList{dir.filePath(agreed)};
        const FileSetOutcome got = writeFileSet(nullptr, "Corvane", plan, &problems, chosen);
        const QString said = user.lastMessage("question");
        if (named == "-") {
            QVERIFY2(!said.contains("will be replaced"), qPrintable(said));
        } else {
            QStringList listed;
            for (const QString &name : named.split(' ')) listed << "  " + dir.filePath(name);
            QCOMPARE(said, "Corvane|These files exist and will be replaced:\n" + listed.join('\n') + "\n\nWrite them?");
        }
        if (!aside.isEmpty()) QVERIFY2(said.contains("left as it is: " + dir.filePath(aside)), qPrintable(said));
        const QMap<QString, FileSetOutcome> outcomes{{"written", FileSetOutcome::Written},
                                                     {"declined", FileSetOutcome::Declined},
                                                     {"refused", FileSetOutcome::Refused}};
        QCOMPARE(int(got), int(outcomes.value(outcome)));
        if (got == FileSetOutcome::Written) {
            QCOMPARE(readFile(dir.filePath("a")), QByteArray("A"));
            QCOMPARE(readFile(dir.filePath("b")), QByteArray("B"));
        } else {
            // Nothing of the set was written: what was there is as it was.
            QCOMPARE(readFile(dir.filePath("a")), before.contains("a=old") ? QByteArray("old") : QByteArray("(none)"));
            QCOMPARE(readFile(dir.filePath("b")), before.contains("b=old") ? QByteArray("old") : QByteArray("(none)"));
        }
        if (got == FileSetOutcome::Refused)
            QCOMPARE(problems, QStringList{"Two files of this set would both be written to " + dir.filePath("a") +
                                           "; nothing was written."});
    }
};

QTEST_MAIN(FileSetSaveTest)
#include "test_file_set_save.moc"
