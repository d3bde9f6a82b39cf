#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <atomic>

// A message for the portal through the web-info service: what a window sends,
// and what the outbox keeps while the portal cannot be reached. kind is the
// service's operation (ContactUs, InsertEmail, WeBuy, contact_vendor), fields
// its parameters by name, so a kept message is sent exactly as written.
struct PortalMessage
{
    QString kind;
    QJsonObject fields;

    // A complaint or request to the portal operator.
    static PortalMessage complaint(const QString& companyId, const QString& content);
    // A stone recommended by e-mail; flg "A" in English, "B" in Chinese.
    static PortalMessage recommendation(const QString& materialId, const QString& address, const QString& subject,
                                        const QString& content, const QString& flg);
    static QStringList kinds();

    enum class Outcome
    {
        Accepted,
        Refused,     // the portal answered no
        Unreachable, // the portal could not be reached: nothing says it has the message
    };

    // Sends it on the calling thread (a worker; cancel aborts the request).
    // Raises SoapError for every failure but an unreachable portal, whose
    // technical reason goes to *detail (for the log).
    Outcome send(const std::atomic_bool* cancel, QString* detail = nullptr) const;
};
