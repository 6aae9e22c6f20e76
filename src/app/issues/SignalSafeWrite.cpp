/*
 * Formats and writes text using only write(2), loops and arithmetic, for code that may run inside
 * a signal handler. The free write functions send bytes straight to a file descriptor. Buffer
 * builds text in storage the caller owns, and writeNumber and writeHex format into a stack array
 * through it. appendTime turns epoch seconds into a UTC civil date without calling gmtime.
 */
#include "app/issues/SignalSafeWrite.h"

#include <cerrno>
#include <unistd.h>

namespace signalSafe {

void write(int fd, const char* data, std::size_t length)
{
    // Retries on EINTR. A zero-byte write or any other error ends the loop, so it never spins. A
    // short write moves data forward and shrinks length, so only the rest is sent again.
    while (length > 0) {
        const ssize_t written = ::write(fd, data, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return;
        data += written;
        length -= std::size_t(written);
    }
}

void write(int fd, const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    write(fd, text, length);
}

void writeNumber(int fd, std::uint64_t number)
{
    // 24 bytes hold the 20 decimal digits of the largest 64-bit value plus the NUL.
    char digits[24];
    const Buffer buffer = Buffer(digits, sizeof digits).appendNumber(number);
    write(fd, buffer.data(), buffer.size());
}

void writeHex(int fd, std::uint64_t number)
{
    char digits[24];
    const Buffer buffer = Buffer(digits, sizeof digits).appendHex(number);
    write(fd, buffer.data(), buffer.size());
}

Buffer::Buffer(char* data, std::size_t capacity) : data_(data), capacity_(capacity)
{
    data_[0] = '\0';
}

Buffer& Buffer::append(const char* text, std::size_t length)
{
    // Stops at capacity - 1 to keep room for the terminating NUL, and drops the rest of text.
    for (std::size_t index = 0; index < length && size_ + 1 < capacity_; ++index)
        data_[size_++] = text[index];
    data_[size_] = '\0';
    return *this;
}

Buffer& Buffer::append(const char* text)
{
    std::size_t length = 0;
    while (text[length] != '\0')
        ++length;
    return append(text, length);
}

Buffer& Buffer::appendNumber(std::uint64_t number, int width)
{
    return appendDigits(number, 10, width);
}

Buffer& Buffer::appendHex(std::uint64_t number)
{
    return appendDigits(number, 16, 1);
}

Buffer& Buffer::appendDigits(std::uint64_t number, unsigned base, int width)
{
    char reversed[24];
    int count = 0;
    // Digits come out least significant first, so they are stored reversed and appended back to
    // front; the do-while makes zero give "0".
    do {
        reversed[count++] = "0123456789abcdef"[number % base];
        number /= base;
    } while (number > 0);
    // Zero-pads up to width, capped at the array's size: appendNumber(7, 2) gives "07".
    while (count < width && count < int(sizeof reversed))
        reversed[count++] = '0';
    while (count > 0)
        append(&reversed[--count], 1);
    return *this;
}

Buffer& Buffer::appendTime(std::int64_t seconds, bool compact)
{
    // Days to a civil date in the proleptic Gregorian calendar (eras of 400 years), as gmtime would, without it.
    std::int64_t days = seconds / 86400;
    std::int64_t rest = seconds % 86400;
    // Division truncates toward zero, so -1 second gives days 0 and rest -1; this turns it into
    // day -1 at 86399, which is 23:59:59 of the day before.
    if (rest < 0) {
        rest += 86400;
        --days;
    }
    // Shifts day 0 to 0000-03-01 so a leap day falls at the end of its year. Traced for seconds 0:
    // days 719468, era 4, dayOfEra 135080, yearOfEra 369, dayOfYear 306, shiftedMonth 10, which
    // gives 1970-01-01.
    days += 719468;
    const std::int64_t era = (days >= 0 ? days : days - 146096) / 146097;
    const std::int64_t dayOfEra = days - era * 146097;
    const std::int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const std::int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const std::int64_t shiftedMonth = (5 * dayOfYear + 2) / 153;
    const std::int64_t day = dayOfYear - (153 * shiftedMonth + 2) / 5 + 1;
    const std::int64_t month = shiftedMonth < 10 ? shiftedMonth + 3 : shiftedMonth - 9;
    const std::int64_t year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);

    const char* dateSeparator = compact ? "" : "-";
    const char* timeSeparator = compact ? "" : ":";
    appendNumber(std::uint64_t(year), 4).append(dateSeparator).appendNumber(std::uint64_t(month), 2);
    append(dateSeparator).appendNumber(std::uint64_t(day), 2).append(compact ? "-" : " ");
    appendNumber(std::uint64_t(rest / 3600), 2).append(timeSeparator).appendNumber(std::uint64_t(rest / 60 % 60), 2);
    return append(timeSeparator).appendNumber(std::uint64_t(rest % 60), 2);
}

} // namespace signalSafe
