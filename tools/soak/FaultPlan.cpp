#include "FaultPlan.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace {

// A fault of the stone fair service (SOAP 1.1) and of the other two (SOAP 1.2).
const char Soap11Fault[] =
    R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://schemas.xmlsoap.org/soap/envelope/">)"
    R"(<soap:Body><soap:Fault><faultcode>soap:Server</faultcode><faultstring>Server was unable to process )"
    R"(request. ---&gt; Timeout expired.</faultstring><detail /></soap:Fault></soap:Body></soap:Envelope>)";
const char Soap12Fault[] =
    R"(<?xml version="1.0" encoding="utf-8"?><soap:Envelope xmlns:soap="http://www.w3.org/2003/05/soap-envelope">)"
    R"(<soap:Body><soap:Fault><soap:Code><soap:Value>soap:Receiver</soap:Value></soap:Code><soap:Reason>)"
    R"(<soap:Text xml:lang="en">Server was unable to process request. ---&gt; Timeout expired.</soap:Text>)"
    R"(</soap:Reason><soap:Detail /></soap:Fault></soap:Body></soap:Envelope>)";
const char HtmlPage[] =
    "<!DOCTYPE html><html><head><title>Service Unavailable</title></head><body><h1>Service Unavailable</h1>"
    "<p>The server is temporarily unable to service your request.</p></body></html>";

// How often each kind comes, in the order of FaultPlan::Kind; the outage is
// not drawn (it is placed once per ten minutes of run).
constexpr std::array<int, FaultPlan::KindCount> Weights{
    14, // Delay
    6,  // SlowLink
    5,  // Refused
    0,  // Outage
    8,  // Drop
    10, // Reset
    8,  // ServerError
    10, // SoapFault
    10, // TruncatedXml
    8,  // HtmlForXml
    10, // NotAPicture
};

} // namespace

QString FaultPlan::kindName(Kind kind)
{
    switch (kind) {
    case Kind::Delay:
        return QStringLiteral("delay");
    case Kind::SlowLink:
        return QStringLiteral("slow link");
    case Kind::Refused:
        return QStringLiteral("connections refused");
    case Kind::Outage:
        return QStringLiteral("portal away");
    case Kind::Drop:
        return QStringLiteral("dropped connection");
    case Kind::Reset:
        return QStringLiteral("reset mid-answer");
    case Kind::ServerError:
        return QStringLiteral("HTTP 500");
    case Kind::SoapFault:
        return QStringLiteral("SOAP fault");
    case Kind::TruncatedXml:
        return QStringLiteral("truncated XML");
    case Kind::HtmlForXml:
        return QStringLiteral("HTML for XML");
    case Kind::NotAPicture:
        return QStringLiteral("picture that is none");
    }
    return {};
}

const QStringList& FaultPlan::servicePaths()
{
    static const QStringList paths{QStringLiteral("WebService/CorvantaService.asmx"),
                                   QStringLiteral("webservice/stonefair.asmx"),
                                   QStringLiteral("WebService/WebInfo.asmx")};
    return paths;
}

const QStringList& FaultPlan::picturePaths()
{
    static const QStringList paths{QStringLiteral("Picture/"), QStringLiteral("Images/")};
    return paths;
}

FaultPlan::FaultPlan(quint32 seed, int runMs) : m_random(seed), m_runMs(runMs)
{
    // One outage in every ten minutes of run (one at least), in the middle of its stretch.
    const int stretch = 10 * 60 * 1000;
    for (int start = 0; start == 0 || start + stretch <= runMs; start += stretch) {
        const int length = std::min(stretch, runMs);
        m_outageAt.append(start + between(length / 4, length / 2));
    }
}

int FaultPlan::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

QString FaultPlan::pick(const QStringList& list)
{
    return list.at(between(0, int(list.size()) - 1));
}

QString FaultPlan::anyPath()
{
    const int which = between(0, 5);
    if (which == 0)
        return QStringLiteral("*");
    return which <= 3 ? pick(servicePaths()) : pick(picturePaths());
}

FaultPlan::Kind FaultPlan::drawKind()
{
    if (!m_outageAt.isEmpty() && m_plannedMs >= m_outageAt.first()) {
        m_outageAt.removeFirst();
        return Kind::Outage;
    }
    std::discrete_distribution<int> kinds(Weights.begin(), Weights.end());
    return Kind(kinds(m_random));
}

FaultPlan::Fault FaultPlan::next()
{
    Fault fault;
    fault.kind = drawKind();
    fault.pauseBeforeMs = between(500, 5000);
    fault.durationMs = between(2000, 12000);
    QJsonObject b;
    switch (fault.kind) {
    case Kind::Delay:
        fault.path = anyPath();
        b.insert(QStringLiteral("delayMs"), between(300, 10000));
        break;
    case Kind::SlowLink:
        fault.path = anyPath();
        b.insert(QStringLiteral("dripBytes"), between(64, 1024));
        b.insert(QStringLiteral("dripMs"), between(50, 400));
        break;
    case Kind::Refused:
        fault.durationMs = between(2000, 8000);
        break;
    case Kind::Outage:
        fault.durationMs = std::min(60000, std::max(5000, m_runMs / 4));
        break;
    case Kind::Drop:
        fault.path = anyPath();
        b.insert(QStringLiteral("drop"), true);
        break;
    case Kind::Reset:
        fault.path = anyPath();
        b.insert(QStringLiteral("resetAfterBytes"), between(1, 600));
        break;
    case Kind::ServerError:
        fault.path = anyPath();
        b.insert(QStringLiteral("status"), 500);
        break;
    case Kind::SoapFault: {
        fault.path = pick(servicePaths());
        const bool soap11 = fault.path.contains(QLatin1String("stonefair"), Qt::CaseInsensitive);
        b.insert(QStringLiteral("status"), 500);
        b.insert(QStringLiteral("body"), QString::fromLatin1(soap11 ? Soap11Fault : Soap12Fault));
        b.insert(QStringLiteral("contentType"), soap11 ? QStringLiteral("text/xml; charset=utf-8")
                                                       : QStringLiteral("application/soap+xml; charset=utf-8"));
        break;
    }
    case Kind::TruncatedXml:
        fault.path = pick(servicePaths());
        b.insert(QStringLiteral("truncateBytes"), between(1, 3000));
        break;
    case Kind::HtmlForXml:
        fault.path = pick(servicePaths());
        b.insert(QStringLiteral("body"), QString::fromLatin1(HtmlPage));
        b.insert(QStringLiteral("contentType"), QStringLiteral("text/html"));
        break;
    case Kind::NotAPicture: {
        fault.path = pick(picturePaths());
        static const QStringList bodies{QString::fromLatin1(HtmlPage),
                                        QString::fromLatin1("\xff\xd8\xff\xe0 not a jpeg"), QStringLiteral("GIF89a"),
                                        QString()};
        b.insert(QStringLiteral("body"), pick(bodies));
        b.insert(QStringLiteral("contentType"), QStringLiteral("image/jpeg"));
        break;
    }
    }
    m_plannedMs += fault.pauseBeforeMs + fault.durationMs;
    if (!fault.stopsPortal()) {
        b.insert(QStringLiteral("path"), fault.path);
        fault.behaviour = b;
    }
    return fault;
}
