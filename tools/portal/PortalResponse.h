#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// An answer of the portal: status, content type, extra headers and body.
// Content-Length and Connection are added when it is written.
struct PortalResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static PortalResponse make(int status, QByteArray contentType, QByteArray body);
    static PortalResponse html(const QString& page); // 200, UTF-8
    static PortalResponse text(int status, const QByteArray& body);
    static PortalResponse forStatus(int status); // a one-line text naming the status

    static QByteArray reasonPhrase(int status);
};
