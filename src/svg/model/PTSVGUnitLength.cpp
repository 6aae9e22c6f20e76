/*
 * Parses SVG lengths and opacities from text into a plain number or a percentage kept as a
 * fraction, and turns them back into attribute or debug text. unitWithPercentageString reuses
 * unitWithString and only retypes its result, and computeValue resolves a percentage against
 * whatever reference the caller passes.
 */
#include "svg/model/PTSVGUnitLength.h"

#include "svg/PTSVGUtils.h"

std::optional<PTSVGUnitLength> PTSVGUnitLength::unitWithString(QStringView text)
{
    const QStringView trimmed = text.trimmed();
    if (trimmed == u"inherit")
        return std::nullopt;
    PTSVGUnitLength length(PTSVGUtils::leadingFloat(trimmed));
    // "50%" reads 50 from leadingFloat and becomes 0.5 here; without the division,
    // computeValue(200) would give 10000 instead of 100.
    if (trimmed.endsWith(u'%')) {
        length.value_ /= 100.0;
        length.type_ = Percentage;
    }
    return length;
}

std::optional<PTSVGUnitLength> PTSVGUnitLength::unitWithPercentageString(QStringView text)
{
    auto length = unitWithString(text);
    if (length)
        length->type_ = Percentage;
    return length;
}

double PTSVGUnitLength::computeValue(double reference) const
{
    return type_ == Percentage ? value_ * reference : value_;
}

QString PTSVGUnitLength::stringValue() const
{
    if (type_ == Percentage)
        return PTSVGShortFloatString(value_ * 100) + QLatin1Char('%');
    return PTSVGShortFloatString(value_);
}

QString PTSVGUnitLength::description() const
{
    // A percentage is stored as its fraction; printed as the fraction, 50% would read 0.5%.
    if (type_ == Percentage)
        return QString::number(value_ * 100, 'f', 6) + QLatin1Char('%');
    return QString::number(value_, 'f', 6);
}

QDebug operator<<(QDebug debug, const PTSVGUnitLength& length)
{
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << length.description();
    return debug;
}
