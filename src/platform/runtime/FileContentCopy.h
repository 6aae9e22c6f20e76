#pragma once

#include <QByteArrayView>

// Copying the bytes of one open file, or of memory, into another.
namespace pt::fileContentCopy {

// Copies `size` bytes from the input's offset to the output's, both descriptors advancing. copy_file_range lets
// the file system share or copy the blocks without a trip through this process; where the kernel refuses it (a
// file system of its own kind, a file that is not regular, an older kernel) or copies nothing of bytes that are
// there, the rest goes by read and write. Returns 0, or the errno value of the call that failed (ENOSPC on a full
// disk); input that ends before `size` bytes is a failure (EIO), never a shorter copy.
int copy(int input, int output, qint64 size);

// Writes the bytes to the output from its offset on: 0, or the errno value of the write that failed; a write that
// makes no progress is an I/O error (EIO).
int write(int output, QByteArrayView data);

} // namespace pt::fileContentCopy
