/*
 * Rewrites the description of a failed unzip into a sentence for the user. sentenceFor picks the
 * sentence from the error's domain and code, naming the failing entry by the file name in the
 * error's file path, shortened for display. unpackFailure copies the error and swaps only its
 * localized description, so the domain, code and other user info pass through unchanged.
 */
#include "transfer/UnpackFailure.h"

#include "foundation/QuotedInput.h"
#include "foundation/SSZipArchive.h"
#include "transfer/PTURLDownloader.h"

#include <QFileInfo>
#include <QLocale>

#include <cerrno>

namespace {

// Chooses in three tiers: POSIX errors raised during the unzip, codes of the zip library's own
// domain, and any other domain, which keeps its description as it came.
QString sentenceFor(const pt::Error& error)
{
    const QString path = error.userInfo.value(pt::Error::FilePathKey).toString();
    // Only the last path component is shown, so "icons/a/b.svg" reads as "b.svg". An error without
    // a file path gives an empty name from QFileInfo.
    const QString entry = quotedInput::shortened(QFileInfo(path).fileName());
    // Disk full (ENOSPC) gets its own sentence. Any other POSIX error wraps the system's text into
    // a sentence about unpacking.
    if (error.domain == SSZipArchive::POSIXErrorDomain) {
        if (error.code == ENOSPC)
            return QStringLiteral("There is not enough space on the disk to unpack the archive.");
        return QStringLiteral("The archive could not be unpacked: %1.").arg(error.localizedDescription());
    }
    if (error.domain != SSZipArchive::ErrorDomain)
        return error.localizedDescription();
    switch (error.code) {
    case SSZipArchive::ErrorFailedOpenZipFile:
        return QStringLiteral("The archive could not be opened: it is damaged or not a zip archive.");
    case SSZipArchive::ErrorFailedOpenFileInZip:
        return QStringLiteral("The archive could not be unpacked: it is empty or damaged, or its files are locked "
                              "with a password.");
    case SSZipArchive::ErrorFileInfoNotLoadable:
        // Without an entry name, the failure is described as the archive's file list being
        // unreadable rather than one file.
        return entry.isEmpty() ? QStringLiteral("The archive is damaged: the list of its files cannot be read.")
                               : QStringLiteral("The archive is damaged: \"%1\" did not unpack intact.").arg(entry);
    case SSZipArchive::ErrorFileContentNotReadable:
        return QStringLiteral("The archive is damaged: \"%1\" could not be read to its end.").arg(entry);
    case SSZipArchive::ErrorArchiveTooLarge:
        return QStringLiteral("The archive is too large to unpack.");
    case SSZipArchive::ErrorEntryTooLarge:
        // The limit is formatted with SI units and no decimals, so it reads in kB or MB of 1000
        // bytes.
        return QStringLiteral("The archive's file \"%1\" unpacks to more than %2, far more than an icon or an icon "
                              "font needs, so the archive was not unpacked.")
            .arg(entry, QLocale().formattedDataSize(PTURLDownloader::MaximumUnpackedFileBytes, 0,
                                                    QLocale::DataSizeSIFormat));
    case SSZipArchive::ErrorExpansionTooLarge:
        return QStringLiteral("The archive unpacks to more than %1 times its own size, far more than icons need, so "
                              "it was not unpacked.")
            .arg(PTURLDownloader::MaximumUnpackRatio);
    case SSZipArchive::ErrorFailedWriteFile:
        return QStringLiteral("The archive's file \"%1\" could not be written.").arg(entry);
    default:
        // Our own refusals (an entry outside the folder, a link in the way) are sentences already.
        return error.localizedDescription();
    }
}

} // namespace

pt::Error unpackFailure(const pt::Error& unzipError)
{
    pt::Error said = unzipError;
    // Only the copy gets the new description; the caller's error is left untouched.
    said.userInfo.insert(pt::Error::LocalizedDescriptionKey, sentenceFor(unzipError));
    return said;
}
