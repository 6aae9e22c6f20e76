/*
 * Splits one command string of SVG path data into fixed-size groups of numbers and runs each group
 * against a path through the class registered for its letter. The constructor scans the numbers
 * once and builds one sub-command per group, each holding its numbers inline and a pointer to the
 * sub-command before it. run then hands each group to the class's function with its predecessor,
 * so smooth curves can reflect an earlier control point. registerAll must have filled the registry
 * first, or no letter finds a class and nothing is drawn.
 */
#include "svg/parse/PTSVGCommand.h"

#include "svg/parse/PTSVGPathCommands.h"
#include "svg/PTSVGUtils.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

// Indexed by lower-case ASCII letter; written only inside registerAll's one-time initialisation.
std::array<const PTSVGCommandClass*, 26>& registry()
{
    static std::array<const PTSVGCommandClass*, 26> table{};
    return table;
}

} // namespace

PTSVGCommand::PTSVGCommand(QStringView commandString)
{
    if (commandString.isEmpty())
        return;
    command_ = commandString.front();
    type_ = PTSVGUtils::typeForCommandString(commandString);
    commandClass_ = commandClassForCommandLetter(command_);
    parameters_ = PTSVGUtils::scanFloatsFromString(commandString);
    const int required = requiredParameters();
    // A letter that takes no numbers, such as z, still gets one group so that run calls it once;
    // "l 1 2 3 4 5" with two required gives 2 groups and drops the 5.
    const size_t groups = required == 0 ? 1 : parameters_.size() / size_t(required);
    // Reserving up front keeps push_back from reallocating, which would leave the previous
    // pointers taken from back() dangling.
    subCommands_.reserve(groups);
    for (size_t i = 0; i < groups; ++i) {
        const std::span<const double> group(parameters_.data() + i * size_t(required), size_t(required));
        const PTSVGCommand* previous = subCommands_.empty() ? nullptr : &subCommands_.back();
        subCommands_.push_back(PTSVGCommand(*this, group, i > 0, previous));
    }
}

PTSVGCommand::PTSVGCommand(const PTSVGCommand& parent, std::span<const double> group, bool isSubCommand,
                           const PTSVGCommand* previous)
    : command_(parent.command_), type_(parent.type_), commandClass_(parent.commandClass_),
      groupSize_(int(group.size())), isSubCommand_(isSubCommand), previousCommand_(previous)
{
    // Relies on no class needing more than MaximumGroupSize numbers, since group_ has exactly that
    // many slots.
    std::copy(group.begin(), group.end(), group_.begin());
}

std::span<const double> PTSVGCommand::parameters() const
{
    // Only a command built from text keeps groupSize_ at -1; every sub-command answers its inline
    // group, even an empty one.
    if (groupSize_ >= 0)
        return {group_.data(), size_t(groupSize_)};
    return parameters_;
}

void PTSVGCommand::registerAll()
{
    static std::once_flag once;
    std::call_once(once, [] {
        for (const PTSVGCommandClass* commandClass : PTSVGPathCommands::all())
            registerClass(commandClass, commandClass->letter);
    });
}

void PTSVGCommand::registerClass(const PTSVGCommandClass* commandClass, QChar letter)
{
    const char16_t lower = letter.toLower().unicode();
    if (lower >= 'a' && lower <= 'z')
        registry()[lower - 'a'] = commandClass;
}

const PTSVGCommandClass* PTSVGCommand::commandClassForCommandLetter(QChar letter)
{
    const char16_t lower = letter.toLower().unicode();
    return (lower >= 'a' && lower <= 'z') ? registry()[lower - 'a'] : nullptr;
}

QMap<QChar, const PTSVGCommandClass*> PTSVGCommand::registeredCommandClasses()
{
    QMap<QChar, const PTSVGCommandClass*> classes;
    for (char16_t letter = 'a'; letter <= 'z'; ++letter) {
        if (const PTSVGCommandClass* commandClass = registry()[letter - 'a'])
            classes.insert(QChar(letter), commandClass);
    }
    return classes;
}

QPointF PTSVGCommand::readCoordinatePair(std::span<const double> values, int index)
{
    const auto at = [values](qsizetype i) { return i >= 0 && size_t(i) < values.size() ? values[size_t(i)] : 0.0; };
    return {at(2 * qsizetype(index)), at(2 * qsizetype(index) + 1)};
}

const PTSVGCommand* PTSVGCommand::run(const PTSVGCommand* previous, PTSVGPath& path) const
{
    const PTSVGCommand* last = nullptr;
    for (const auto& sub : subCommands_) {
        if (commandClass_) {
            sub.resetRead();
            // The first group sees the caller's previous sub-command and each later one its
            // sibling, so "c" followed by "s" reflects across commands. The read position is
            // rewound so readFloat starts at the group's first number.
            commandClass_->run(sub.group_.data(), sub.groupSize_, sub, last ? last : previous, sub.type_, path);
        }
        last = &sub;
    }
    return last;
}

double PTSVGCommand::readFloat() const
{
    const auto values = parameters();
    return readPosition_ < values.size() ? values[readPosition_++] : 0.0;
}

QPointF PTSVGCommand::readPoint() const
{
    const double x = readFloat();
    const double y = readFloat();
    return {x, y};
}
