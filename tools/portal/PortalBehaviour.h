#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

// How the portal misbehaves for the requests of one path, so that tests can
// prove the client's handling of faults. The steps apply in this order:
//   1. wait delayMs (on a timer: other requests are served meanwhile);
//   2. hang: keep the connection open and never answer (until the server stops);
//   3. drop: close the connection without answering;
//   4. status and/or body: answer with them instead of the normal answer
//      (status 0 = 200; no body = a short text naming the status);
//   5. otherwise the normal answer, only later.
// dripBytes > 0 sends the body of the answer (from step 4 or 5) dripBytes at a
// time, one piece every dripMs, as a slow link or a hostile server would.
// truncateBytes > 0 cuts the body to that many bytes and announces the cut
// length: a whole answer, short of its end (XML that stops in the middle).
// resetAfterBytes > 0 announces the whole body, sends that many bytes of it
// and then resets the connection: an answer broken off mid-way.
// times > 0 limits the behaviour to that many requests; 0 = every request.
struct PortalBehaviour
{
    int delayMs = 0;
    bool hang = false;
    bool drop = false;
    int status = 0;
    std::optional<QByteArray> body;
    QByteArray contentType; // for body; empty = "text/plain; charset=utf-8"
    int times = 0;
    int dripBytes = 0; // 0 = the body at once
    int dripMs = 0;
    int truncateBytes = 0;   // 0 = the whole body
    int resetAfterBytes = 0; // 0 = no reset

    static PortalBehaviour delayed(int ms);
    static PortalBehaviour drip(int bytes, int everyMs);
    static PortalBehaviour hangUp();
    static PortalBehaviour dropConnection();
    static PortalBehaviour httpStatus(int status, std::optional<QByteArray> body = std::nullopt,
                                      QByteArray contentType = {});
    static PortalBehaviour replaceBody(QByteArray body, QByteArray contentType);
    static PortalBehaviour truncate(int bytes);
    static PortalBehaviour resetAfter(int bytes);

    // True when the answer itself is replaced (step 4).
    bool replacesAnswer() const { return status != 0 || body.has_value(); }

    // The control path's JSON form:
    // {"path": "...", "delayMs": 0, "hang": false, "drop": false, "status": 0,
    //  "body": "text", "contentType": "...", "times": 0, "dripBytes": 0, "dripMs": 0,
    //  "truncateBytes": 0, "resetAfterBytes": 0};
    // unknown keys are refused.
    static std::optional<PortalBehaviour> fromJson(const QJsonObject& json, QString* error);
    QJsonObject toJson() const;
};
