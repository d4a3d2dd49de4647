#pragma once
// Files read and written the same on every desktop: a test program runs
// itself again under the C locale and under decimal-comma locales, each run
// a child process whose whole environment names the locale as a desktop
// session does, and compares what the runs wrote, byte for byte. The child
// runs a test class of its own (LOCALE_TEST_MAIN) that opens, runs and saves
// as a user would and copies what it saved into the folder it is given.
#include <QByteArray>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <locale.h>

// The folder a child run copies what it saved into; set only in a child.
constexpr const char *kLocaleRunFolderVariable = "LOCALE_RUN_OUTPUT_FOLDER";

inline bool isLocaleRunChild()
{
    return qEnvironmentVariableIsSet(kLocaleRunFolderVariable);
}

inline QString localeRunFolder()
{
    return qEnvironmentVariable(kLocaleRunFolderVariable);
}

// The C locale and two desktops that write decimal commas.
inline QStringList comparedLocales()
{
    return {"C.UTF-8", "de_DE.UTF-8", "fr_FR.UTF-8"};
}

inline bool localeInstalled(const QString &name)
{
    locale_t probe = newlocale(LC_ALL_MASK, name.toLatin1().constData(), locale_t(nullptr));
    if (probe == locale_t(nullptr))
        return false;
    freelocale(probe);
    return true;
}

// Every file under folder by its path relative to it.
inline QMap<QString, QByteArray> filesUnder(const QString &folder)
{
    QMap<QString, QByteArray> files;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            files.insert(QDir(folder).relativeFilePath(path), file.readAll());
    }
    return files;
}

// A copy of the saved file for comparison: the scratch folder's path, which
// differs from run to run, written as <work>, and the lines that tell the
// processor time a run took left out.
inline QByteArray comparableContent(QByteArray content, const QString &workFolder)
{
    content.replace(workFolder.toUtf8(), "<work>");
    QList<QByteArray> lines = content.split('\n');
    QByteArray kept;
    for (int i = 0; i < lines.size(); ++i) {
        if (lines[i].contains(" seconds"))
            continue;
        kept += lines[i];
        if (i + 1 < lines.size())
            kept += '\n';
    }
    return kept;
}

// In a child: copies every file under workFolder/from into the child's
// output folder, made comparable; also notes the locale the run had.
inline bool keepForComparison(const QString &workFolder, const QString &from)
{
    const QString target = localeRunFolder();
    const QString source = QDir(workFolder).filePath(from);
    const QMap<QString, QByteArray> files = filesUnder(source);
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        const QString path = QDir(target).filePath(from + '/' + it.key());
        QDir().mkpath(QFileInfo(path).path());
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly) || out.write(comparableContent(it.value(), workFolder)) < 0)
            return false;
    }
    return !files.isEmpty();
}

// What the child's application object left of the desktop's locale, and of
// the numbers' locale: the desktop's character set and the decimal point.
inline QByteArray childLocaleReport()
{
    const lconv *numbers = localeconv();
    return QByteArray("LC_CTYPE ") + QByteArray(setlocale(LC_CTYPE, nullptr)) + "\ndecimal point "
           + QByteArray(numbers->decimal_point) + '\n';
}

// Runs this program as a child under locale, its output into folder; the
// child's messages when it fails.
inline QString runChildUnder(const QString &locale, const QString &folder)
{
    QProcess child;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *name : {"LANGUAGE", "LC_ALL", "LC_NUMERIC", "LC_CTYPE", "LC_MESSAGES"})
        env.remove(name);
    env.insert("LANG", locale);
    env.insert("LC_ALL", locale);
    env.insert(kLocaleRunFolderVariable, folder);
    child.setProcessEnvironment(env);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), QStringList());
    if (!child.waitForFinished(100000)) {
        child.kill();
        child.waitForFinished();
        return "the run under " + locale + " did not finish within 100 s";
    }
    if (child.exitStatus() != QProcess::NormalExit || child.exitCode() != 0)
        return "the run under " + locale + " failed:\n" + QString::fromLocal8Bit(child.readAll());
    return QString();
}

// The first line at which two texts differ, with both versions.
inline QString firstDifference(const QByteArray &expected, const QByteArray &actual)
{
    const QList<QByteArray> a = expected.split('\n'), b = actual.split('\n');
    for (int i = 0; i < std::max(a.size(), b.size()); ++i) {
        const QByteArray x = a.value(i), y = b.value(i);
        if (x != y)
            return QString("line %1: \"%2\" against \"%3\"").arg(i + 1).arg(QString(x), QString(y));
    }
    return QString();
}

// The parent's check: each locale installed (scripts/install-deps generates
// them), each child run passing, and every file the runs saved the same
// bytes under each locale as under C.UTF-8.
inline void compareSavedFilesAcrossLocales()
{
    QTemporaryDir runs;
    QVERIFY(runs.isValid());
    QMap<QString, QMap<QString, QByteArray>> saved;
    for (const QString &locale : comparedLocales()) {
        QVERIFY2(localeInstalled(locale),
                 qPrintable("the locale " + locale + " is not installed on this machine: scripts/install-deps "
                            "generates it"));
        const QString folder = runs.filePath(locale);
        const QString failure = runChildUnder(locale, folder);
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
        saved[locale] = filesUnder(folder);
        const QByteArray report = saved[locale].take("locale.txt");
        QVERIFY2(report.contains("LC_CTYPE " + locale.toLatin1()) && report.contains("decimal point .\n"),
                 qPrintable(locale + ": " + report));
        QVERIFY2(!saved[locale].isEmpty(), qPrintable("the run under " + locale + " saved nothing"));
    }
    const QMap<QString, QByteArray> &reference = saved["C.UTF-8"];
    for (const QString &locale : comparedLocales()) {
        QCOMPARE(saved[locale].keys(), reference.keys());
        for (auto it = reference.cbegin(); it != reference.cend(); ++it)
            QVERIFY2(saved[locale][it.key()] == it.value(),
                     qPrintable(locale + ", " + it.key() + ": " + firstDifference(it.value(), saved[locale][it.key()])));
    }
}

// In a child: notes the locale the run had beside what it saved.
inline bool noteChildLocale()
{
    QDir().mkpath(localeRunFolder());
    QFile out(QDir(localeRunFolder()).filePath("locale.txt"));
    return out.open(QIODevice::WriteOnly) && out.write(childLocaleReport()) >= 0;
}

// A main that runs Test, or in a child run Child, with the application object
// every window test has.
#define LOCALE_TEST_MAIN(Test, Child)                                                                                 \
    int main(int argc, char *argv[])                                                                                  \
    {                                                                                                                 \
        QApplication app(argc, argv);                                                                                 \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                                      \
        if (isLocaleRunChild()) {                                                                                     \
            Child child;                                                                                              \
            return QTest::qExec(&child, argc, argv);                                                                  \
        }                                                                                                             \
        Test test;                                                                                                    \
        return QTest::qExec(&test, argc, argv);                                                                       \
    }
