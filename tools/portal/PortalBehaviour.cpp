#include "portal/PortalBehaviour.h"

#include <QJsonValue>
#include <QSet>

PortalBehaviour PortalBehaviour::delayed(int ms)
{
    PortalBehaviour b;
    b.delayMs = ms;
    return b;
}

PortalBehaviour PortalBehaviour::drip(int bytes, int everyMs)
{
    PortalBehaviour b;
    b.dripBytes = bytes;
    b.dripMs = everyMs;
    return b;
}

PortalBehaviour PortalBehaviour::hangUp()
{
    PortalBehaviour b;
    b.hang = true;
    return b;
}

PortalBehaviour PortalBehaviour::dropConnection()
{
    PortalBehaviour b;
    b.drop = true;
    return b;
}

PortalBehaviour PortalBehaviour::httpStatus(int status, std::optional<QByteArray> body, QByteArray contentType)
{
    PortalBehaviour b;
    b.status = status;
    b.body = std::move(body);
    b.contentType = std::move(contentType);
    return b;
}

PortalBehaviour PortalBehaviour::replaceBody(QByteArray body, QByteArray contentType)
{
    PortalBehaviour b;
    b.body = std::move(body);
    b.contentType = std::move(contentType);
    return b;
}

PortalBehaviour PortalBehaviour::truncate(int bytes)
{
    PortalBehaviour b;
    b.truncateBytes = bytes;
    return b;
}

PortalBehaviour PortalBehaviour::resetAfter(int bytes)
{
    PortalBehaviour b;
    b.resetAfterBytes = bytes;
    return b;
}

std::optional<PortalBehaviour> PortalBehaviour::fromJson(const QJsonObject& json, QString* error)
{
    static const QSet<QString> known{
        QStringLiteral("path"),        QStringLiteral("delayMs"),       QStringLiteral("hang"),
        QStringLiteral("drop"),        QStringLiteral("status"),        QStringLiteral("body"),
        QStringLiteral("contentType"), QStringLiteral("times"),         QStringLiteral("dripBytes"),
        QStringLiteral("dripMs"),      QStringLiteral("truncateBytes"), QStringLiteral("resetAfterBytes")};
    auto fail = [error](const QString& message) {
        if (error)
            *error = message;
        return std::nullopt;
    };
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!known.contains(it.key()))
            return fail(QStringLiteral("unknown key \"%1\"").arg(it.key()));
    }
    auto intValue = [&json](const char* key, int* out) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isDouble() || v.toDouble() < 0 || v.toDouble() != double(v.toInt()))
            return false;
        *out = v.toInt();
        return true;
    };
    auto boolValue = [&json](const char* key, bool* out) {
        const QJsonValue v = json.value(QLatin1String(key));
        if (v.isUndefined())
            return true;
        if (!v.isBool())
            return false;
        *out = v.toBool();
        return true;
    };

    PortalBehaviour b;
    if (!intValue("delayMs", &b.delayMs))
        return fail(QStringLiteral("delayMs must be a whole number >= 0"));
    if (!intValue("status", &b.status) || (b.status != 0 && (b.status < 100 || b.status > 599)))
        return fail(QStringLiteral("status must be 0 or an HTTP status 100..599"));
    if (!intValue("times", &b.times))
        return fail(QStringLiteral("times must be a whole number >= 0"));
    if (!intValue("dripBytes", &b.dripBytes) || !intValue("dripMs", &b.dripMs))
        return fail(QStringLiteral("dripBytes and dripMs must be whole numbers >= 0"));
    if (!intValue("truncateBytes", &b.truncateBytes) || !intValue("resetAfterBytes", &b.resetAfterBytes))
        return fail(QStringLiteral("truncateBytes and resetAfterBytes must be whole numbers >= 0"));
    if (!boolValue("hang", &b.hang) || !boolValue("drop", &b.drop))
        return fail(QStringLiteral("hang and drop must be true or false"));
    const QJsonValue body = json.value(QLatin1String("body"));
    if (!body.isUndefined()) {
        if (!body.isString())
            return fail(QStringLiteral("body must be a string"));
        b.body = body.toString().toUtf8();
    }
    const QJsonValue type = json.value(QLatin1String("contentType"));
    if (!type.isUndefined()) {
        if (!type.isString())
            return fail(QStringLiteral("contentType must be a string"));
        b.contentType = type.toString().toUtf8();
    }
    return b;
}

QJsonObject PortalBehaviour::toJson() const
{
    QJsonObject json;
    json.insert(QLatin1String("delayMs"), delayMs);
    json.insert(QLatin1String("hang"), hang);
    json.insert(QLatin1String("drop"), drop);
    json.insert(QLatin1String("status"), status);
    if (body)
        json.insert(QLatin1String("body"), QString::fromUtf8(*body));
    if (!contentType.isEmpty())
        json.insert(QLatin1String("contentType"), QString::fromUtf8(contentType));
    json.insert(QLatin1String("times"), times);
    json.insert(QLatin1String("dripBytes"), dripBytes);
    json.insert(QLatin1String("dripMs"), dripMs);
    json.insert(QLatin1String("truncateBytes"), truncateBytes);
    json.insert(QLatin1String("resetAfterBytes"), resetAfterBytes);
    return json;
}
