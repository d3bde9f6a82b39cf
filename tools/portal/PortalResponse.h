#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <utility>

// An answer of the portal: status, content type, extra headers and body.
// Content-Length and Connection are added when it is written.
struct PortalResponse
{
    int status = 200;
    QByteArray contentType;
    QByteArray body;
    QList<QPair<QByteArray, QByteArray>> headers;

    static PortalResponse make(int status, QByteArray contentType, QByteArray body)
    {
        PortalResponse r;
        r.status = status;
        r.contentType = std::move(contentType);
        r.body = std::move(body);
        return r;
    }
    static PortalResponse html(const QString& page)
    {
        return make(200, "text/html; charset=utf-8", page.toUtf8());
    }
    static PortalResponse text(int status, const QByteArray& body)
    {
        return make(status, "text/plain; charset=utf-8", body);
    }
};
