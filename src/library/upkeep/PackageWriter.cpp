#include "library/upkeep/PackageWriter.h"

#include "platform/runtime/WholeFile.h"

#include <cerrno>

PackageWriter::PackageWriter(const QString& packagePath) : folders_(packagePath) {}

pt::Result<void> PackageWriter::write(const QString& path, const QByteArray& data)
{
    const QByteArrayList parts = folders_.partsOf(path);
    if (parts.isEmpty())
        return pt::wholeFile::failure(EINVAL, path);
    errno = 0;
    const int folder = folders_.folderOf(parts, parts.size() - 1);
    if (folder < 0)
        return pt::wholeFile::failure(errno != 0 ? errno : ENOTDIR, path);
    return pt::wholeFile::replaceIn(folder, parts.last(), data, path);
}

pt::Result<void> PackageWriter::writePropertyList(const QString& path, const QVariant& value,
                                                  pt::PropertyList::Format format)
{
    const auto data = pt::PropertyList::toData(value, format);
    if (!data)
        return data.error();
    return write(path, *data);
}
