#include "text_file_bytes.h"

#include <QCoreApplication>
#include <QFile>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "outside_text.h"
#include "text_reading.h"

namespace {

QString lineFault(int line, const char *fault)
{
    return QCoreApplication::translate("TextFileBytes", "line %1: %2").arg(line).arg(QString::fromLatin1(fault));
}

} // namespace

bool checkTextFileBytes(QByteArray *content, QString *problem)
{
    content->remove(0, int(ByteOrderMarkLength(content->constData(), std::size_t(content->size()))));
    const char *fault = TextBytesFault(content->constData(), std::size_t(content->size()), true);
    if (!fault) return true;
    *problem = lineFault(TextFaultLine(content->constData(), std::size_t(content->size()), fault), fault);
    return false;
}

bool parseDecimalText(const QString &text, double *value)
{
    const QByteArray bytes = text.trimmed().toLatin1();
    return ParseDecimal(bytes.constData(), value) == DECIMAL_NUMBER;
}

namespace {

bool openCheckedDescriptor(QFile *file, QString *problem, QIODevice::OpenMode mode,
                           int (*open)(const char *, const char **))
{
    const char *refused = nullptr;
    const int fd = open(QFile::encodeName(file->fileName()).constData(), &refused);
    if (fd < 0) {
        *problem = refused ? QString::fromLatin1(refused) : QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    // Opened again by its name, which a QFile opened on a descriptor
    // forgets and every reader's message uses; it must still be the file
    // just checked.
    struct stat checked;
    const bool known = ::fstat(fd, &checked) == 0;
    ::close(fd);
    if (!known || !file->open(mode | QIODevice::ReadOnly)) {
        *problem = file->errorString();
        return false;
    }
    struct stat opened;
    if (::fstat(file->handle(), &opened) != 0 || opened.st_dev != checked.st_dev || opened.st_ino != checked.st_ino) {
        file->close();
        *problem = QString::fromLatin1(TEXT_SPECIAL_FILE_FAULT);
        return false;
    }
    return true;
}

// The first line longer than TEXT_LINE_BYTE_LIMIT of the open file fd,
// "line <n>: <why>", read a block at a time up to it (without moving the
// file's offset); empty when it has none.
QString overlongLineProblem(int fd)
{
    std::vector<char> block(1 << 16);
    int line = 1;
    std::size_t lineLength = 0;
    off_t offset = 0;
    for (ssize_t got; (got = ::pread(fd, block.data(), block.size(), offset)) > 0; offset += got) {
        for (const char *c = block.data(), *end = block.data() + got; c < end;) {
            const char *eol = static_cast<const char *>(std::memchr(c, '\n', std::size_t(end - c)));
            lineLength += std::size_t((eol ? eol : end) - c);
            if (lineLength > TEXT_LINE_BYTE_LIMIT) return lineFault(line, TEXT_LONG_LINE_FAULT);
            if (!eol) break;
            ++line;
            lineLength = 0;
            c = eol + 1;
        }
    }
    return {};
}

} // namespace

bool openTextFileForReading(QFile *file, QString *problem, QIODevice::OpenMode mode)
{
    if (!openCheckedDescriptor(file, problem, mode, OpenTextFileDescriptor)) return false;
    // Refused here, so that no reader line by line spends time and memory on
    // a line that no file of either program holds.
    const QString overlong = overlongLineProblem(file->handle());
    if (overlong.isEmpty()) return true;
    file->close();
    *problem = overlong;
    return false;
}

bool openRunOutputForReading(QFile *file, QString *problem, QIODevice::OpenMode mode)
{
    return openCheckedDescriptor(file, problem, mode, OpenRegularFileDescriptor);
}

bool runOutputWrittenBinary(const QString &path)
{
    // The first record of any binary output lies within this many bytes.
    const qint64 probe = 4096;
    QFile file(path);
    QString why;
    return openRunOutputForReading(&file, &why) && file.read(probe).contains('\0');
}

QString readableExcerpt(const QString &text, int most)
{
    QString shown;
    for (const QChar c : text) {
        const bool prints = c.isPrint() && c != QChar::ReplacementCharacter;
        shown += prints ? c : QLatin1Char('?');
        if (shown.size() > most) break;
    }
    if (shown.size() > most) {
        shown.truncate(std::max(0, most - 3));
        shown += QStringLiteral("...");
    }
    return shown;
}

bool readTextFile(const QString &path, QByteArray *content, QString *problem)
{
    QFile file(path);
    if (!openTextFileForReading(&file, problem)) return false;
    *content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

bool readTextFileLines(const QString &path, QStringList *lines, QString *problem)
{
    QByteArray content;
    if (!readTextFile(path, &content, problem) || !checkTextFileBytes(&content, problem)) return false;
    *lines = textLines(content);
    return true;
}

QStringList textLines(const QByteArray &content)
{
    if (content.isEmpty()) return {};
    QStringList lines = QString::fromUtf8(content).split(QLatin1Char('\n'));
    if (lines.last().isEmpty()) lines.removeLast();
    for (QString &line : lines)
        if (line.endsWith(QLatin1Char('\r'))) line.chop(1);
    return lines;
}

bool decodeOutsideText(const QByteArray &content, QStringList *lines, QString *problem)
{
    const OutsideText text = DecodeOutsideText(content.constData(), std::size_t(content.size()));
    if (text.fault) {
        *problem = lineFault(text.faultLine, text.fault);
        return false;
    }
    *lines = textLines(QByteArray::fromStdString(text.utf8));
    return true;
}

bool readOutsideTextBytes(const QString &path, QByteArray *content, QString *problem)
{
    // Opened without the long-line check, which counts LF alone: a file of
    // lone CRs is judged once its line ends are read.
    QFile file(path);
    if (!openCheckedDescriptor(&file, problem, QIODevice::ReadOnly, OpenTextFileDescriptor)) return false;
    *content = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        *problem = file.errorString();
        return false;
    }
    return true;
}

bool readOutsideTextLines(const QString &path, QStringList *lines, QString *problem)
{
    QByteArray content;
    return readOutsideTextBytes(path, &content, problem) && decodeOutsideText(content, lines, problem);
}

QString missingLineFault(int lineCount, const QString &what)
{
    if (lineCount < 1)
        return QCoreApplication::translate("TextFileBytes", "the file has no lines, so no %1").arg(what);
    return QCoreApplication::translate("TextFileBytes", "line %1, the file's last: no %2 in the file")
        .arg(lineCount)
        .arg(what);
}
