#include "portal/PortalResponse.h"

#include <utility>

PortalResponse PortalResponse::make(int status, QByteArray contentType, QByteArray body)
{
    PortalResponse r;
    r.status = status;
    r.contentType = std::move(contentType);
    r.body = std::move(body);
    return r;
}

PortalResponse PortalResponse::html(const QString& page)
{
    return make(200, "text/html; charset=utf-8", page.toUtf8());
}

PortalResponse PortalResponse::text(int status, const QByteArray& body)
{
    return make(status, "text/plain; charset=utf-8", body);
}

PortalResponse PortalResponse::forStatus(int status)
{
    return text(status, QByteArray::number(status) + ' ' + reasonPhrase(status) + '\n');
}

QByteArray PortalResponse::reasonPhrase(int status)
{
    switch (status) {
    case 100:
        return "Continue";
    case 200:
        return "OK";
    case 201:
        return "Created";
    case 204:
        return "No Content";
    case 301:
        return "Moved Permanently";
    case 302:
        return "Found";
    case 304:
        return "Not Modified";
    case 400:
        return "Bad Request";
    case 401:
        return "Unauthorized";
    case 403:
        return "Forbidden";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 408:
        return "Request Timeout";
    case 413:
        return "Payload Too Large";
    case 431:
        return "Request Header Fields Too Large";
    case 500:
        return "Internal Server Error";
    case 501:
        return "Not Implemented";
    case 502:
        return "Bad Gateway";
    case 503:
        return "Service Unavailable";
    case 504:
        return "Gateway Timeout";
    default:
        return status < 400 ? "OK" : "Error";
    }
}
