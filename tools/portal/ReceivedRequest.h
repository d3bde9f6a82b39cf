#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// One request as the portal received it, kept in the request log so tests can
// check what the client sent.
struct ReceivedRequest
{
    QByteArray method; // "GET", "POST", ...
    QString path;      // percent-decoded, as sent, e.g. "/Images/Country/3.jpg" or "//WinLogin.aspx"
    QString query;     // raw query text after '?', still percent-encoded
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header, matched without regard to letter case; empty if absent.
    QByteArray header(const QByteArray& name) const
    {
        for (const auto& h : headers) {
            if (h.first.compare(name, Qt::CaseInsensitive) == 0)
                return h.second;
        }
        return {};
    }
};
