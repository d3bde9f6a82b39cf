#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <random>

// The portal's misbehaviour over a soak run, drawn from the run's seeded
// generator so that a run can be repeated from its seed. Each fault is one
// behaviour of the portal's behaviour table (sent to its control path) for a
// while, or the portal going away altogether (refused connections) for a while.
//
//     FaultPlan plan(seed, 10 * 60 * 1000);
//     const Fault fault = plan.next(); // wait fault.pauseBeforeMs, apply, remove after fault.durationMs
class FaultPlan
{
public:
    enum class Kind
    {
        Delay,        // answers held up to 10 s
        SlowLink,     // the body trickles in
        Refused,      // the portal is stopped for a few seconds: connections refused
        Outage,       // the portal is away for a minute (shorter in short runs), then back
        Drop,         // the connection closed before any answer
        Reset,        // the answer broken off mid-way
        ServerError,  // HTTP 500 without a SOAP body
        SoapFault,    // HTTP 500 with a SOAP fault in the service's version
        TruncatedXml, // the service's answer cut short, announced at the cut length
        HtmlForXml,   // an HTML page where the service's XML belongs
        NotAPicture,  // a picture's address answers bytes that are no picture
    };
    static constexpr int KindCount = int(Kind::NotAPicture) + 1;
    static QString kindName(Kind kind);

    struct Fault
    {
        Kind kind = Kind::Delay;
        int pauseBeforeMs = 0; // quiet time before the fault starts
        int durationMs = 0;    // how long it lasts
        QString path;          // behaviour key; empty for Refused and Outage
        QJsonObject behaviour; // the control path's JSON, "path" included; empty for Refused and Outage
        bool stopsPortal() const { return kind == Kind::Refused || kind == Kind::Outage; }
    };

    // runMs: the length of the run; one outage comes in every ten minutes of it
    // (one at least), lasting a minute or a quarter of the run, whichever is shorter.
    FaultPlan(quint32 seed, int runMs);

    Fault next();

    // The portal's paths the faults aim at: each SOAP service, the stone
    // pictures, the country flags, and everything at once.
    static const QStringList& servicePaths();
    static const QStringList& picturePaths();

private:
    Kind drawKind();
    int between(int low, int high); // inclusive
    QString pick(const QStringList& list);
    QString anyPath();

    std::mt19937 m_random;
    int m_runMs = 0;
    qint64 m_plannedMs = 0;   // the run's time the faults so far take up
    QList<qint64> m_outageAt; // when the outages come, in the run's time
};
