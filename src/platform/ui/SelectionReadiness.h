#pragma once

#include <QString>

#include <functional>

namespace pt {

// Whether the data of a type served to other applications can be had at once, later, or not at all.
enum class SelectionReadiness { Ready, Pending, Refused };
using SelectionReadinessOf = std::function<SelectionReadiness(const QString& type)>;

} // namespace pt
