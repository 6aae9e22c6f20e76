/*
 * Keeps CSS declarations as an ordered list of name and value pairs, filled by parsing declaration
 * text or by direct setting, and read back singly, as a whole or as a merged overlay. Setting a
 * name already present overwrites its value where it stands, so each name appears once, in order
 * of first appearance.
 */
#include "svg/parse/PTSVGStyle.h"

#include "svg/PTSVGUtils.h"

PTSVGStyle PTSVGStyle::parseStyleString(QStringView text)
{
    PTSVGStyle style;
    qsizetype start = 0;
    QStringView name, value;
    bool haveName = false, haveValue = false;
    const qsizetype count = text.size();
    // A name is closed by ':' and a value by ';' or the last character; in "fill: red; stroke :
    // blue" the ':' at index 4 gives "fill", the ';' at 9 gives " red", then "stroke " and " blue"
    // follow, all trimmed when stored.
    for (qsizetype i = 0; i < count; ++i) {
        const QChar c = text[i];
        if (c == u';') {
            value = text.mid(start, i - start);
            haveValue = true;
            start = i + 1;
        } else if (c == u':') {
            name = text.mid(start, i - start);
            haveName = true;
            start = i + 1;
        } else if (i == count - 1) {
            value = text.mid(start);
            haveValue = true;
        }
        if (haveName && haveValue) {
            style.setPropertyValue(value.trimmed().toString(), name.trimmed().toString());
            haveName = haveValue = false;
        }
    }
    return style;
}

QStringList PTSVGStyle::allowedColourKeys()
{
    return {QStringLiteral("fill"), QStringLiteral("stroke-colour"), QStringLiteral("stop-color"),
            QStringLiteral("stroke")};
}

bool PTSVGStyle::isNumeric(QStringView text)
{
    return PTSVGUtils::scanLeadingFloat(text).has_value();
}

void PTSVGStyle::setProperties(const std::vector<Property>& properties, bool replaceAll)
{
    if (replaceAll)
        properties_.clear();
    for (const auto& [name, value] : properties)
        setPropertyValue(value, name);
}

void PTSVGStyle::setPropertyValue(const QString& value, const QString& property)
{
    for (auto& entry : properties_) {
        if (entry.first == property) {
            entry.second = value;
            return;
        }
    }
    properties_.emplace_back(property, value);
}

// The pointer points into the list, so it lasts only until the list next grows or is cleared.
const QString* PTSVGStyle::property(QStringView name) const
{
    for (const auto& entry : properties_) {
        if (entry.first == name)
            return &entry.second;
    }
    return nullptr;
}

PTSVGStyle PTSVGStyle::mergedStyle(const PTSVGStyle& other) const
{
    // Names new to this style are appended after its own, while shared names keep this style's
    // position and take the other's value.
    PTSVGStyle merged = *this;
    for (const auto& [name, value] : other.properties_)
        merged.setPropertyValue(value, name);
    return merged;
}

QString PTSVGStyle::description() const
{
    QString text = QStringLiteral("{");
    for (const auto& [name, value] : properties_)
        text += QStringLiteral("%1%2 = %3;").arg(text.size() > 1 ? QStringLiteral(" ") : QString(), name, value);
    return text + QLatin1Char('}');
}

QDebug operator<<(QDebug debug, const PTSVGStyle& style)
{
    const QDebugStateSaver saver(debug);
    debug.noquote().nospace() << style.description();
    return debug;
}
