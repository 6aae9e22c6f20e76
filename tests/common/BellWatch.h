#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

namespace pt::test {

// Hears the bell (pt::Bell) while it lives: the windows it rang for, in order.
class BellWatch {
public:
    BellWatch();
    ~BellWatch();
    BellWatch(const BellWatch&) = delete;
    BellWatch& operator=(const BellWatch&) = delete;

    QList<QPointer<QWidget>> rungFor;

private:
    QMetaObject::Connection connection_;
};

} // namespace pt::test
