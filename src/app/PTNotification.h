#pragma once

#include <QImage>
#include <QString>
#include <QUuid>

#include <functional>

// One desktop notification as the rest of the program describes it.
struct PTNotification {
    QString title;
    QString subtitle;
    QString message;
    // A new one for every notification.
    QString identifier = QUuid::createUuid().toString(QUuid::WithoutBraces);
    QImage image;
    // What a click on it does besides bringing Pictern forward; empty when the notice names nothing to show.
    std::function<void()> action;
};
