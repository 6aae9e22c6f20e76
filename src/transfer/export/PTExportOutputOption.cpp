/*
 * Holds one export output setting and interprets its size text. readSize turns texts such as "64",
 * "32x48", "128h" or "2x" into a reading. proposedSizeFromOriginalSize turns that reading into
 * pixels for a given source, sets proposedSizeFormat and may fill the suffix. setProposedSize and
 * calculateSuffix keep an automatic "@…" suffix in step with the size. The rest compares options,
 * counting blank texts as equal, and converts to and from the keyed-archive dictionary form.
 */
#include "transfer/export/PTExportOutputOption.h"

#include "foundation/Rounding.h"
#include "platform/plist/KeyedArchive.h"
#include "svg/PTSVGUtils.h"

#include <cmath>

namespace {

const QString kSizeFormat = QStringLiteral("sizeFormat");
const QString kQuality = QStringLiteral("quality");
const QString kFillColor = QStringLiteral("fillColor");
const QString kBackgroundColor = QStringLiteral("backgroundColor");
const QString kFormat = QStringLiteral("format");
const QString kTrimWhitespace = QStringLiteral("trimWhitespace");
const QString kPrefix = QStringLiteral("prefix");
const QString kSuffix = QStringLiteral("suffix");
const QString kEnabled = QStringLiteral("enabled");
const QString kProgressive = QStringLiteral("progressive");
const QString kReplacementColors = QStringLiteral("replacementColors");

// "%g" of a scale, without the C library's locale.
QString scaleText(double scale)
{
    // Up to six significant digits: 1.5 gives "1.5" and 2 gives "2".
    return QString::number(scale, 'g', 6);
}

bool blankEqual(const QString& a, const QString& b)
{
    // Blank and empty texts match each other; any other text must match exactly, spaces included,
    // so " a" differs from "a".
    const QString ta = a.trimmed(), tb = b.trimmed();
    if (ta.isEmpty() || tb.isEmpty())
        return ta.isEmpty() && tb.isEmpty();
    return a == b;
}

QSizeF rounded(QSizeF size)
{
    return {double(PTRoundFloat(float(size.width()))), double(PTRoundFloat(float(size.height())))};
}

QVariant colorOrNil(const QColor& color)
{
    // An invalid colour gives an invalid variant, which archivedObject's putObject leaves out.
    return color.isValid() ? pt::KeyedArchive::colorObject(color) : QVariant();
}

QColor colorFrom(const QVariant& object)
{
    // A missing or unreadable colour becomes an invalid QColor, the same state colorOrNil leaves
    // unarchived.
    return pt::KeyedArchive::colorFromObject(object).value_or(QColor());
}

// What the size grammar reads from a size text: two sides, a height or a width (the other side in proportion to
// the source), or a scale of the source.
struct SizeReading {
    enum Kind { Sides, Height, Width, Scale } kind;
    double first;
    double second;
};

// Two numbers are the sides whatever stands between and after them; otherwise the last letter says what the first
// number is. Nothing when the text holds no number.
std::optional<SizeReading> readSize(const QString& trimmed)
{
    const std::vector<double> numbers = PTSVGUtils::scanFloatsFromString(trimmed);
    if (numbers.empty())
        return std::nullopt;
    const double a = numbers[0];
    // With exactly two numbers the letters do not matter. With more than two, only the first
    // number is used and the letters decide its meaning.
    const QChar last = trimmed.back().toLower();
    if (numbers.size() == 2)
        return SizeReading{SizeReading::Sides, a, numbers[1]};
    // "px" is checked before the last letter, whose 'x' would otherwise mean a scale. So "64px" is
    // 64 by 64, while "2x" is a scale of 2.
    if (trimmed.endsWith(QLatin1String("px")))
        return SizeReading{SizeReading::Sides, a, a};
    if (last == u'h')
        return SizeReading{SizeReading::Height, a, a};
    if (last == u'w')
        return SizeReading{SizeReading::Width, a, a};
    if (last == u'x')
        return SizeReading{SizeReading::Scale, a, a};
    // A bare number, or any other last letter, gives a square of that side: "64" is 64 by 64.
    return SizeReading{SizeReading::Sides, a, a};
}

} // namespace

QSizeF PTExportOutputOption::proposedSizeFromOriginalSize(QSizeF original)
{
    // A text without any number (blank ones too) reads as "1x".
    const SizeReading reading = readSize(sizeFormat.trimmed()).value_or(SizeReading{SizeReading::Scale, 1, 1});
    const double a = reading.first;
    const double w0 = original.width(), h0 = original.height();
    // Explicit unless the reading is a scale, which changes it below.
    proposedSizeFormat = Explicit;
    double w = 0, h = 0;
    switch (reading.kind) {
    case SizeReading::Sides:
        w = a;
        h = reading.second;
        break;
    case SizeReading::Height:
        h = a;
        // The other side keeps the source's proportion, rounded up. For example, "100h" on a 50×30
        // source gives ceil(100/30×50) = 167 by 100. A zero-height source gives width 0.
        w = h0 > 0 ? std::ceil(a / h0 * w0) : 0;
        break;
    case SizeReading::Width:
        w = a;
        h = w0 > 0 ? std::ceil(a / w0 * h0) : 0;
        break;
    case SizeReading::Scale:
        w = w0 * a;
        h = h0 * a;
        proposedSizeFormat = Scaled;
        // Only a scale other than 1 with an empty suffix gets a suffix. "2x" gives "@2x" and
        // ScaledWithSuffix; "1x", or a suffix already typed, stays Scaled.
        if (suffix.isEmpty() && a != 1.0) {
            suffix = QLatin1Char('@') + scaleText(a) + QLatin1Char('x');
            proposedSizeFormat = ScaledWithSuffix;
        }
        break;
    }
    // Rounded before and after the constraint; constrainSize also makes ICO outputs square.
    return constrainSize(rounded({w, h}));
}

void PTExportOutputOption::setProposedSize(QSizeF size)
{
    proposedSize_ = size;
    // Recomputes the automatic suffix for the new size, but only while autoAppend_ is on.
    calculateSuffix();
}

void PTExportOutputOption::setAutoAppendProposedSizeSuffix(bool on)
{
    autoAppend_ = on;
    if (on)
        calculateSuffix();
}

void PTExportOutputOption::calculateSuffix()
{
    if (!autoAppend_)
        return;
    // No size, or a plain scale, gives no suffix. A scale with a suffix reuses the size text, as
    // in "@2x". Any other size gives truncated pixels, so 64.7 by 32 gives "@64x32".
    if (proposedSize_.isNull() || proposedSizeFormat == Scaled)
        suffix = QString();
    else if (proposedSizeFormat == ScaledWithSuffix)
        suffix = QLatin1Char('@') + sizeFormat;
    else
        suffix = QStringLiteral("@%1x%2").arg(qint64(proposedSize_.width())).arg(qint64(proposedSize_.height()));
}

QSizeF PTExportOutputOption::constrainSize(QSizeF size) const
{
    if (format == PTExportFormatICO) {
        // ICO outputs are square: each side is capped at MaximumICOSide and the larger capped side
        // is used for both. For example, 48×32 becomes 48×48 when 48 is within the cap.
        const double side = std::max(std::min(size.width(), MaximumICOSide), std::min(size.height(), MaximumICOSide));
        size = {side, side};
    }
    return rounded(size);
}

bool PTExportOutputOption::isWritableSize(QSizeF size)
{
    // Both sides must lie between MinimumSide and MaximumSide, inclusive.
    const auto inRange = [](double side) { return side >= MinimumSide && side <= MaximumSide; };
    return inRange(size.width()) && inRange(size.height());
}

bool PTExportOutputOption::isReadableSizeFormat(const QString& text)
{
    const QString trimmed = text.trimmed();
    // An empty text is accepted; proposedSizeFromOriginalSize reads it as "1x".
    if (trimmed.isEmpty())
        return true;
    // A text without a number would export at the source's own size, which nobody typed.
    const std::optional<SizeReading> reading = readSize(trimmed);
    if (!reading)
        return false;
    // Sides are judged after rounding, so a side that rounds below MinimumSide is refused.
    const auto atLeastAPixel = [](double side) { return PTRoundFloat(float(side)) >= MinimumSide; };
    switch (reading->kind) {
    case SizeReading::Sides:
        return atLeastAPixel(reading->first) && atLeastAPixel(reading->second);
    case SizeReading::Height:
    case SizeReading::Width:
        return atLeastAPixel(reading->first);
    case SizeReading::Scale:
        // How many pixels a scale gives depends on each source; only no size at all is known beforehand.
        return reading->first > 0;
    }
    return false;
}

bool PTExportOutputOption::equalsOption(const PTExportOutputOption& other) const
{
    // Size text, prefix and suffix compare with blank texts equal. replacementColors compares as
    // an optional, so having none differs from having an empty table.
    return quality == other.quality && fillColor == other.fillColor && backgroundColor == other.backgroundColor
           && format == other.format && trimWhitespace == other.trimWhitespace
           && blankEqual(sizeFormat, other.sizeFormat) && blankEqual(prefix, other.prefix)
           && blankEqual(suffix, other.suffix) && enabled == other.enabled && progressive == other.progressive
           && replacementColors == other.replacementColors;
}

QVariant PTExportOutputOption::archivedObject() const
{
    // ClassName comes first in the class list, which fromArchivedObject checks. Quality is
    // narrowed to float, matching how it is read back.
    QVariantMap fields{{pt::KeyedArchive::ClassesKey, QStringList{ClassName, QStringLiteral("NSObject")}},
                       {kQuality, double(float(quality))},
                       {kFormat, format},
                       {kTrimWhitespace, trimWhitespace},
                       {kEnabled, enabled},
                       {kProgressive, progressive}};
    // Only the colours can be invalid here; the strings are always written, even when empty.
    const auto putObject = [&fields](const QString& key, const QVariant& value) {
        if (value.isValid())
            fields.insert(key, value);
    };
    putObject(kSizeFormat, sizeFormat);
    putObject(kFillColor, colorOrNil(fillColor));
    putObject(kBackgroundColor, colorOrNil(backgroundColor));
    putObject(kPrefix, prefix);
    putObject(kSuffix, suffix);
    if (replacementColors) {
        QVariantList keys, values;
        for (auto it = replacementColors->begin(); it != replacementColors->end(); ++it) {
            // Keys are stored as QRgb, so they are turned back into colours, alpha included, for
            // archiving.
            keys.append(pt::KeyedArchive::colorObject(QColor::fromRgba(it.key())));
            values.append(pt::KeyedArchive::colorObject(it.value()));
        }
        fields.insert(kReplacementColors, pt::KeyedArchive::dictionaryObject(keys, values));
    }
    return fields;
}

std::optional<PTExportOutputOption> PTExportOutputOption::fromArchivedObject(const QVariant& object)
{
    const QVariantMap fields = object.toMap();
    // Anything but a map whose class list starts with ClassName is refused.
    if (object.typeId() != QMetaType::QVariantMap
        || fields.value(pt::KeyedArchive::ClassesKey).toStringList().value(0) != ClassName)
        return std::nullopt;
    PTExportOutputOption option;
    option.sizeFormat = fields.value(kSizeFormat).toString();
    // Read as a float and widened, mirroring archivedObject.
    option.quality = double(fields.value(kQuality).toFloat());
    option.fillColor = colorFrom(fields.value(kFillColor));
    option.backgroundColor = colorFrom(fields.value(kBackgroundColor));
    // A missing key reads as 0, false or an empty string.
    option.format = fields.value(kFormat).toLongLong();
    option.trimWhitespace = fields.value(kTrimWhitespace).toBool();
    option.prefix = fields.value(kPrefix).toString();
    option.suffix = fields.value(kSuffix).toString();
    option.enabled = fields.value(kEnabled).toBool();
    option.progressive = fields.value(kProgressive).toBool();
    // Pairs whose key or value is not a readable colour are dropped. A table that is present but
    // entirely unreadable still sets an empty replacementColors.
    if (const auto pairs = pt::KeyedArchive::dictionaryPairs(fields.value(kReplacementColors))) {
        QHash<QRgb, QColor> colors;
        for (const auto& [key, value] : *pairs) {
            const auto from = pt::KeyedArchive::colorFromObject(key);
            const auto to = pt::KeyedArchive::colorFromObject(value);
            if (from && to)
                colors.insert(from->rgba(), *to);
        }
        option.replacementColors = colors;
    }
    return option;
}
