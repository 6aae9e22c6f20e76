#pragma once

#include <QString>

namespace pt::test {

// A mount made for one test over a folder of its own, taken away again (detached, so that files still open do not
// hold it) when the object goes: a small tmpfs, to run out of space, or the folder bound read-only onto itself.
// Mounting needs root with the right to mount, as on CI; ok() says whether it was made, and tests skip otherwise.
class ScratchMount {
public:
    // An empty tmpfs of that many bytes over the folder.
    static ScratchMount smallDisk(const QString& folder, qint64 bytes);
    // The folder, as it is, read-only.
    static ScratchMount readOnly(const QString& folder);
    ScratchMount(ScratchMount&& other) noexcept;
    ScratchMount(const ScratchMount&) = delete;
    ScratchMount& operator=(const ScratchMount&) = delete;
    ~ScratchMount();

    bool ok() const { return mounted_; }
    // Why the mount could not be made, for the skip message.
    const QString& error() const { return error_; }
    // Writes a filler file until the disk has no room left.
    void fillUp() const;

private:
    explicit ScratchMount(const QString& folder) : folder_(folder) {}
    QString folder_;
    QString error_;
    bool mounted_ = false;
};

} // namespace pt::test
