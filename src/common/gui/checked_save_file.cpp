#include "checked_save_file.h"

#include <QCoreApplication>
#include <QFile>

CheckedSaveFile::CheckedSaveFile(const QString& fileName) : fileName_(fileName) {}

CheckedSaveFile::~CheckedSaveFile() { cancelWriting(); }

bool CheckedSaveFile::open(OpenMode mode)
{
    if ((mode & (ReadOnly | Append)) || !(mode & WriteOnly)) {
        setErrorString(QStringLiteral("Unsupported open mode"));
        return false;
    }
    if (!file_.open(QFile::encodeName(fileName_).toStdString())) {
        setErrorString(QString::fromStdString(file_.error()));
        return false;
    }
    return QIODevice::open(mode | Unbuffered);
}

qint64 CheckedSaveFile::writeData(const char* data, qint64 len)
{
    if (file_.write(data, static_cast<std::size_t>(len))) return len;
    setErrorString(QString::fromStdString(file_.error()));
    return -1;
}

bool CheckedSaveFile::commit()
{
    if (!isOpen()) return false;
    QIODevice::close();
    if (file_.commit()) return true;
    setErrorString(QString::fromStdString(file_.error()));
    return false;
}

void CheckedSaveFile::cancelWriting()
{
    if (isOpen()) QIODevice::close();
    file_.cancel();
}

QString cannotWriteText(const QString& path, const QString& reason)
{
    return QCoreApplication::translate("CheckedSaveFile", "Cannot write file %1:\n%2.").arg(path, reason);
}

bool copyFileReplacing(const QString& source, const QString& target, QString* problem)
{
    if (!QFile::exists(source)) {
        *problem = QCoreApplication::translate("CheckedSaveFile", "Cannot read file %1:\n%2.")
                       .arg(source, QStringLiteral("No such file or directory"));
        return false;
    }
    std::string why;
    if (CopyFileReplacing(QFile::encodeName(source).toStdString(), QFile::encodeName(target).toStdString(), &why))
        return true;
    *problem = cannotWriteText(target, QString::fromStdString(why));
    return false;
}

bool writeFileReplacing(const QString& path, const QByteArray& data, QString* problem)
{
    std::string why;
    if (WriteFileReplacing(QFile::encodeName(path).toStdString(), data.toStdString(), &why)) return true;
    *problem = cannotWriteText(path, QString::fromStdString(why));
    return false;
}

namespace {

// The second half of an all-or-none save: every file of the set is finished,
// and all take their targets' places together or none does.
bool commitAllOrNone(std::vector<std::unique_ptr<ReplacementFile>>& pending, QStringList* failed)
{
    if (failed->isEmpty()) {
        std::vector<ReplacementFile*> set;
        for (auto& p : pending)
            set.push_back(p.get());
        if (CommitTogether(set))
            return true;
        for (auto& p : pending)
            if (p->failed())
                *failed << cannotWriteText(QFile::decodeName(p->target().c_str()), QString::fromStdString(p->error()));
    }
    for (auto& p : pending)
        p->cancel();
    return false;
}

} // namespace

bool writeAllOrNone(const std::vector<FileText>& files, QStringList* failed)
{
    std::vector<std::unique_ptr<ReplacementFile>> pending;
    for (const FileText& f : files) {
        pending.push_back(std::make_unique<ReplacementFile>());
        ReplacementFile& out = *pending.back();
        if (!out.open(QFile::encodeName(f.name).toStdString()) || !out.write(f.text.constData(), std::size_t(f.text.size()))
            || !out.finishWriting()) {
            *failed << cannotWriteText(f.name, QString::fromStdString(out.error()));
            break;
        }
    }
    return commitAllOrNone(pending, failed);
}

bool copyAllOrNone(const std::vector<FileCopy>& copies, QStringList* failed)
{
    std::vector<std::unique_ptr<ReplacementFile>> pending;
    for (const FileCopy& c : copies) {
        pending.push_back(std::make_unique<ReplacementFile>());
        ReplacementFile& out = *pending.back();
        std::string why;
        if (!CopyIntoReplacement(QFile::encodeName(c.source).toStdString(), QFile::encodeName(c.target).toStdString(),
                                 out, &why)) {
            *failed << cannotWriteText(c.target, QString::fromStdString(why));
            break;
        }
        if (!out.finishWriting()) {
            *failed << cannotWriteText(c.target, QString::fromStdString(out.error()));
            break;
        }
    }
    return commitAllOrNone(pending, failed);
}

QStringList takeWriteFailureTexts()
{
    QStringList texts;
    QStringList named;
    for (const WriteFailure& f : TakeWriteFailures()) {
        const QString path = QFile::decodeName(f.path.c_str());
        if (named.contains(path)) continue;
        named << path;
        texts << cannotWriteText(path, QString::fromStdString(f.reason));
    }
    return texts;
}
