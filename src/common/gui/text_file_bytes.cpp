#include "text_file_bytes.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>

#include <sys/stat.h>
#include <unistd.h>

#include "text_reading.h"

namespace {

int loneCarriageReturn(const QByteArray &content)
{
    for (int at = content.indexOf('\r'); at >= 0; at = content.indexOf('\r', at + 1))
        if (at + 1 < content.size() && content.at(at + 1) != '\n') return at;
    return -1;
}

} // namespace

bool checkTextFileBytes(QByteArray *content, QString *problem)
{
    content->remove(0, int(ByteOrderMarkLength(content->constData(), std::size_t(content->size()))));
    const char *fault = TextBytesFault(content->constData(), std::size_t(content->size()), true);
    if (!fault) return true;
    const int at = fault == TEXT_LONE_CR_FAULT ? loneCarriageReturn(*content) : content->indexOf('\0');
    const int line = fault == TEXT_UTF16_FAULT || at < 0 ? 1 : 1 + content->left(at).count('\n');
    *problem = QCoreApplication::translate("TextFileBytes", "line %1: %2").arg(line).arg(QString::fromLatin1(fault));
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

} // namespace

bool openTextFileForReading(QFile *file, QString *problem, QIODevice::OpenMode mode)
{
    return openCheckedDescriptor(file, problem, mode, OpenTextFileDescriptor);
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
