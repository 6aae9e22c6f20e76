#include "transfer/import/PTImportCheckedFiles.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct stat statusOf(const QString& path)
{
    struct stat status {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &status), 0) << path.toStdString();
    return status;
}

void write(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

} // namespace

// A verdict follows the file, not its name, and only for as long as the file stays as it was checked.
TEST(ImportCheckedFiles, AFileIsKnownByItselfAndOnlyAsItWasChecked)
{
    QTemporaryDir dir;
    const QString checked = dir.filePath("checked.svg");
    const QString alias = dir.filePath("alias.svg");
    const QString copy = dir.filePath("copy.svg");
    write(checked, "<svg/>");
    write(copy, "<svg/>");
    ASSERT_EQ(::link(QFile::encodeName(checked).constData(), QFile::encodeName(alias).constData()), 0);
    PTImportCheckedFiles files;
    EXPECT_FALSE(files.knownValid(statusOf(checked)));
    files.noteValid(statusOf(checked), {"Red", "Blue Sky"});
    EXPECT_EQ(files.knownValid(statusOf(checked)), QStringList({"Red", "Blue Sky"}));
    EXPECT_EQ(files.knownValid(statusOf(alias)), QStringList({"Red", "Blue Sky"}));
    EXPECT_FALSE(files.knownValid(statusOf(copy)));

    // Rewritten at the same size: its times tell it apart.
    write(checked, "<svg >");
    const timespec later[2]{{0, UTIME_OMIT}, {statusOf(checked).st_mtim.tv_sec + 5, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(checked).constData(), later, 0), 0);
    EXPECT_FALSE(files.knownValid(statusOf(alias)));
    // Grown: its size does.
    files.noteValid(statusOf(checked));
    EXPECT_EQ(files.knownValid(statusOf(checked)), QStringList());
    write(checked, QByteArray(4096, '\0'));
    EXPECT_FALSE(files.knownValid(statusOf(alias)));
}
