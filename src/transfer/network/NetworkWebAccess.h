#pragma once

#include "platform/runtime/WebAccess.h"

// The network module's WebAccess: Qt's network access, with our own framing for strict GETs.
class NetworkWebAccess : public pt::WebAccess {
public:
    pt::WebReply* get(const Request& request, QObject* parent) override;
    pt::WebReply* post(const Request& request, const QByteArray& contentType, const QByteArray& body,
                       QObject* parent) override;
};
