// services_bench: a GetProductList call with a 20-row answer against the
// substitute portal on 127.0.0.1, converted into a dataset through the
// "Supplier" transformation file, end to end; and the client's own work
// (request message, answer reading, conversion) without the network.
//
//   services_bench [calls]      (default 500)

#include "platform/ClientDataSet.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
#include "portal/PortalThread.h"
#include "portal/services/PortalServices.h"
#include "services/CorvantaServiceSoap.h"
#include "services/RegisterServices.h"
#include "services/SoapMessage.h"
#include "services/SoapProxy.h"
#include "services/TWebServerDone.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

struct Figures
{
    double median = 0;
    double p90 = 0;
    double min = 0;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.front()};
}

void report(const char* what, const Figures& f)
{
    std::printf("%-44s median %8.3f ms   p90 %8.3f ms   min %8.3f ms\n", what, f.median, f.p90, f.min);
}

// A GetProductList answer of exactly `rows` suppliers in the portal's form, from the demo market.
QByteArray answerOf(const DemoMarket& market, int rows)
{
    QVector<MarketRow> all;
    for (const DemoMarket::Stone& stone : market.stones())
        all += market.products(stone);
    all.resize(rows);
    QByteArray out;
    QXmlStreamWriter w(&out);
    const QString env = QStringLiteral("http://www.w3.org/2003/05/soap-envelope");
    w.writeStartDocument();
    w.writeNamespace(env, QStringLiteral("soap12"));
    w.writeStartElement(env, QStringLiteral("Envelope"));
    w.writeStartElement(env, QStringLiteral("Body"));
    w.writeStartElement(QStringLiteral("GetProductListResponse"));
    w.writeDefaultNamespace(PortalConfig::namespaceUri());
    w.writeStartElement(QStringLiteral("GetProductListResult"));
    w.writeStartElement(QStringLiteral("NewDataSet"));
    w.writeDefaultNamespace(QString());
    for (const MarketRow& row : all) {
        w.writeStartElement(QStringLiteral("Table"));
        for (const auto& [column, value] : row)
            w.writeTextElement(column, value);
        w.writeEndElement();
    }
    w.writeEndDocument();
    return out;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    const int calls = argc > 1 ? qMax(20, QString::fromLocal8Bit(argv[1]).toInt()) : 500;

    QTemporaryDir programDir;
    QTemporaryDir portalDir;
    ProgramFolder::setOverride(programDir.path());
    QDir().mkpath(programDir.filePath(QStringLiteral("XML")));
    for (const QString& name : QDir(QStringLiteral(VARNELLE_SOURCE_XML_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(VARNELLE_SOURCE_XML_DIR "/") + name, programDir.filePath(QStringLiteral("XML/") + name));

    PortalThread portal(portalDir.path());
    if (!portal.start()) {
        std::fprintf(stderr, "the portal did not start\n");
        return 1;
    }
    const auto services = PortalServices::install(*portal.server(), PortalServicesSettings());
    PortalConfig::setBaseUrl(portal.baseUrl());
    RegisterServices();

    const QByteArray answer = answerOf(services->market(), 20);
    portal.server()->setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"),
                                  PortalBehaviour::replaceBody(answer, "application/soap+xml; charset=utf-8"));

    // End to end, as the product window does it: call, capture, convert (no answer copy).
    auto rio = std::make_shared<SoapProxy>();
    const auto service = GetCorvantaServiceSoap(false, QString(), rio);
    ClientDataSet suppliers;
    rio->setOnAfterExecute([&](const QString&, const QByteArray& response) {
        ConvertAnswer(response, QStringLiteral("Supplier"), suppliers);
    });
    std::vector<double> endToEnd;
    QElapsedTimer timer;
    for (int i = 0; i < calls + 10; ++i) {
        timer.start();
        service->GetProductList(20, QStringLiteral("Carrara White"), QStringLiteral("100"));
        if (i >= 10) // the first calls open the connection path and warm the caches
            endToEnd.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (suppliers.recordCount() != 20) {
            std::fprintf(stderr, "expected 20 rows, got %d\n", suppliers.recordCount());
            return 1;
        }
    }

    // The client's own work, without the network.
    const auto contract = InvRegistry::lookup(QStringLiteral("CorvantaServiceSoap"));
    const SoapOperation* op = contract->operation(QStringLiteral("GetProductList"));
    std::vector<double> message, reading, conversion, own;
    const int rounds = calls * 4;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray request = SoapMessage::request(*contract, *op, {20, QStringLiteral("Carrara White"), QStringLiteral("100")});
        const qint64 a = t.nsecsElapsed();
        SoapMessage::parse(answer, *contract, *op);
        const qint64 b = t.nsecsElapsed();
        ClientDataSet ds;
        ConvertAnswer(answer, QStringLiteral("Supplier"), ds);
        const qint64 c = t.nsecsElapsed();
        if (request.isEmpty() || ds.recordCount() != 20)
            return 1;
        message.push_back(double(a) / 1e6);
        reading.push_back(double(b - a) / 1e6);
        conversion.push_back(double(c - b) / 1e6);
        own.push_back(double(c) / 1e6);
    }

    std::printf("GetProductList, 20 rows, answer %lld bytes, %d calls, %d rounds of client work\n",
                static_cast<long long>(answer.size()), calls, rounds);
    report("end to end (call + capture + conversion)", figures(endToEnd));
    report("client work: request message", figures(message));
    report("client work: answer reading", figures(reading));
    report("client work: conversion (file + rows)", figures(conversion));
    report("client work: total", figures(own));
    std::printf("goals: end to end median <= 5 ms, client work <= 1 ms\n");
    return 0;
}
