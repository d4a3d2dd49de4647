#include "text_file_bytes.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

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

// The line, counted from 1, of the file's first line longer than
// TEXT_LINE_BYTE_LIMIT, read a block at a time up to it; 0 when it has none.
// The file is left at its start for its reader.
int firstOverlongLine(QFile *file)
{
    int line = 1;
    qint64 lineLength = 0;
    for (QByteArray block = file->read(1 << 16); !block.isEmpty(); block = file->read(1 << 16)) {
        int from = 0;
        for (int eol = block.indexOf('\n'); eol >= 0; from = eol + 1, eol = block.indexOf('\n', from)) {
            if (lineLength + (eol - from) > qint64(TEXT_LINE_BYTE_LIMIT)) break;
            lineLength = 0;
            ++line;
        }
        lineLength += block.size() - from;
        if (lineLength > qint64(TEXT_LINE_BYTE_LIMIT)) {
            file->seek(0);
            return line;
        }
    }
    file->seek(0);
    return 0;
}

} // namespace

bool openTextFileForReading(QFile *file, QString *problem, QIODevice::OpenMode mode)
{
    if (!openCheckedDescriptor(file, problem, mode, OpenTextFileDescriptor)) return false;
    // Refused here, so that no reader line by line spends time and memory on
    // a line that no file of either program holds.
    if (const int line = firstOverlongLine(file)) {
        file->close();
        *problem = lineFault(line, TEXT_LONG_LINE_FAULT);
        return false;
    }
    return true;
}

bool openRunOutputForReading(QFile *file, QString *problem, QIODevice::OpenMode mode)
{
    return openCheckedDescriptor(file, problem, mode, OpenRegularFileDescriptor);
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
