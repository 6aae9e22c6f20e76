#include "library/upkeep/PTImportJournal.h"

namespace {

const QByteArray BeganRecord = QByteArrayLiteral("began ");
// File times come from the kernel's coarse clock, which may lag the one read for the record by a tick.
constexpr qint64 ClockSlackMs = 100;
const QByteArray ContainerRecord = QByteArrayLiteral("container ");
const QByteArray TemporaryRecord = QByteArrayLiteral("temporary ");
const QByteArray FileRecord = QByteArrayLiteral("file ");
// Written by a copy between sets alone; a launch that does not know it passes over it and tidies an import.
const QByteArray CopyRecord = QByteArrayLiteral("copy\n");
// Written with the first record, and struck once the user is told of the interruption: marking it then takes no byte
// more. Earlier versions pass over both forms.
const QByteArray UntoldRecord = QByteArrayLiteral("untold\n");
const QByteArray ToldRecord = '#' + UntoldRecord.mid(1);

} // namespace

PTImportJournal::PTImportJournal(Kind kind) : file_(FolderName, Extension)
{
    const QByteArray began = BeganRecord + QByteArray::number(QDateTime::currentMSecsSinceEpoch() - ClockSlackMs) + '\n';
    file_.append((kind == Kind::Copy ? began + CopyRecord : began) + UntoldRecord);
}

void PTImportJournal::recordContainer(const pt::store::ObjectID& id)
{
    file_.append(ContainerRecord + id.uriString().toUtf8() + '\n');
}

void PTImportJournal::recordTemporaryContainer(const pt::store::ObjectID& id)
{
    file_.append(TemporaryRecord + id.uriString().toUtf8() + '\n');
}

void PTImportJournal::recordFile(const QString& path)
{
    recordFiles({path});
}

void PTImportJournal::recordFiles(const QStringList& paths)
{
    QByteArray lines;
    for (const QString& path : paths)
        lines += FileRecord + file_.encodedPath(path) + '\n';
    if (!lines.isEmpty())
        file_.append(lines);
}

void PTImportJournal::finish()
{
    file_.remove();
}

const QByteArray& PTImportJournal::temporaryRecordKind()
{
    return TemporaryRecord;
}

bool PTImportJournal::markTold(const QString& journal, const QString& libraryPath)
{
    return PTJournalFile::strike(journal, libraryPath, {UntoldRecord.chopped(1)}, ToldRecord);
}

QStringList PTImportJournal::journalsIn(const QString& libraryPath)
{
    return PTJournalFile::journalsIn(libraryPath, FolderName, Extension);
}

std::optional<PTImportJournal::Entries> PTImportJournal::read(const QString& journal, const QString& libraryPath)
{
    const std::optional<QList<QByteArray>> lines = PTJournalFile::readLines(journal, MaximumSize);
    if (!lines)
        return std::nullopt;
    Entries entries;
    for (const QByteArray& line : *lines) {
        if (line == CopyRecord.chopped(1)) {
            entries.kind = Kind::Copy;
        } else if (line == ToldRecord.chopped(1)) {
            entries.told = true;
        } else if (line.startsWith(BeganRecord)) {
            entries.began = QDateTime::fromMSecsSinceEpoch(line.mid(BeganRecord.size()).toLongLong());
        } else if (line.startsWith(ContainerRecord)) {
            entries.containers << QString::fromUtf8(line.mid(ContainerRecord.size()));
        } else if (line.startsWith(TemporaryRecord)) {
            entries.temporaries << QString::fromUtf8(line.mid(TemporaryRecord.size()));
        } else if (line.startsWith(FileRecord)) {
            const QString path = PTJournalFile::decodedPath(line.mid(FileRecord.size()), libraryPath);
            // Imports copy into set folders only, never below them.
            if (PTJournalFile::depthInSets(path, libraryPath) == 2)
                entries.files << path;
        }
    }
    return entries;
}
