// services_bench: a GetProductList call with a 20-row answer in the portal's
// dataset form (inline schema, then a diffgram around the rows) against the
// substitute portal on 127.0.0.1, converted into a dataset through the
// "Supplier" transformation file, end to end, from one worker thread as the
// windows call it; how many connections the worker's calls opened; and the
// client's own work (request message, answer reading, conversion) without
// the network.
//
//   services_bench [calls]      (default 500)
#include "../BenchSupport.h"
#include "LocalPortal.h"

#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/PortalConfig.h"
#include "platform/ProgramFolder.h"
#include "portal/PortalBehaviour.h"
#include "portal/PortalServer.h"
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
#include <QLoggingCategory>
#include <QTemporaryDir>
#include <QThread>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

void report(const char* what, const BenchSupport::Figures& f)
{
    std::printf("%-44s median %8.3f ms   p90 %8.3f ms   min %8.3f ms\n", what, f.median, f.p90, f.best);
}

// A GetProductList answer of exactly `rows` suppliers, from the demo market,
// in the form the portal's web service writes it.
QByteArray answerOf(const DemoMarket& market, int rows)
{
    QVector<MarketRow> all;
    for (const DemoMarket::Stone& stone : market.stones())
        all += market.products(stone);
    all.resize(rows);
    return PortalServices::listAnswer(QStringLiteral("GetProductList"), PortalConfig::namespaceUri(), true, &all);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The portal's debug lines per request are not the client's cost (QT_LOGGING_RULES still wins).
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));
    const int calls = argc > 1 ? qMax(20, QString::fromLocal8Bit(argv[1]).toInt()) : 500;

    QTemporaryDir programDir;
    ProgramFolder::setOverride(programDir.path());
    QDir().mkpath(programDir.filePath(QStringLiteral("XML")));
    for (const QString& name : QDir(QStringLiteral(VARNELLE_SOURCE_XML_DIR)).entryList(QDir::Files))
        QFile::copy(QStringLiteral(VARNELLE_SOURCE_XML_DIR "/") + name,
                    programDir.filePath(QStringLiteral("XML/") + name));

    const LocalPortal portal(programDir.path());
    if (!portal.started()) {
        std::fprintf(stderr, "the portal did not start\n");
        return 1;
    }
    const auto services = PortalServices::install(*portal.server(), PortalServicesSettings());
    RegisterServices();

    const QByteArray answer = answerOf(services->market(), 20);
    portal.server()->setBehaviour(QStringLiteral("WebService/CorvantaService.asmx"),
                                  PortalBehaviour::replaceBody(answer, "application/soap+xml; charset=utf-8"));

    // End to end, as the product window does it, from a worker thread: call,
    // capture, convert (no answer copy). The first 20 calls show how many
    // connections one worker opens.
    std::vector<double> endToEnd;
    int connectionsFor20 = -1;
    QString failure;
    portal.server()->resetConnectionCount();
    std::unique_ptr<QThread> worker(QThread::create([&] {
        auto rio = std::make_shared<SoapProxy>();
        const auto service = GetCorvantaServiceSoap(false, QString(), rio);
        ClientDataSet suppliers;
        rio->setOnAfterExecute([&](const QString&, const QByteArray& response) {
            ConvertAnswer(response, QStringLiteral("Supplier"), suppliers);
        });
        QElapsedTimer timer;
        try {
            for (int i = 0; i < calls + 20; ++i) {
                timer.start();
                service->GetProductList(20, QStringLiteral("Carrara White"), QStringLiteral("100"));
                if (i >= 20) // the first calls open the connection and warm the caches
                    endToEnd.push_back(double(timer.nsecsElapsed()) / 1e6);
                if (i == 19)
                    connectionsFor20 = portal.server()->connectionsAccepted();
                if (suppliers.recordCount() != 20) {
                    failure = QStringLiteral("expected 20 rows, got %1").arg(suppliers.recordCount());
                    return;
                }
            }
        } catch (const Exception& e) {
            failure = e.message();
        }
    }));
    worker->start();
    worker->wait();
    if (!failure.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    const int connectionsForAll = portal.server()->connectionsAccepted();

    // The client's own work, without the network.
    const auto contract = InvRegistry::lookup(QStringLiteral("CorvantaServiceSoap"));
    const SoapOperation* op = contract->operation(QStringLiteral("GetProductList"));
    std::vector<double> message, reading, conversion, own;
    const int rounds = calls * 4;
    for (int i = 0; i < rounds; ++i) {
        QElapsedTimer t;
        t.start();
        const QByteArray request =
            SoapMessage::request(*contract, *op, {20, QStringLiteral("Carrara White"), QStringLiteral("100")});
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

    std::printf("GetProductList, 20 rows in the dataset form, answer %lld bytes, %d calls from one worker, "
                "%d rounds of client work\n",
                static_cast<long long>(answer.size()), calls, rounds);
    std::printf("connections opened: %d for the first 20 calls, %d for all %d\n", connectionsFor20, connectionsForAll,
                calls + 20);
    report("end to end (call + capture + conversion)", BenchSupport::figures(endToEnd));
    report("client work: request message", BenchSupport::figures(message));
    report("client work: answer reading", BenchSupport::figures(reading));
    report("client work: conversion (file + rows)", BenchSupport::figures(conversion));
    report("client work: total", BenchSupport::figures(own));
    std::printf("goals: 20 calls from one worker open 1 connection; end to end median <= 1.5 ms\n");
    return 0;
}
