#include "services/RGetMainData.h"

#include "platform/ClientDataSet.h"
#include "platform/DiagnosticLog.h"
#include "services/ServicesLog.h"
#include "services/SoapError.h"
#include "services/SoapProxy.h"
#include "services/StoneFairSoap.h"
#include "services/TWebServerDone.h"

#include <functional>

namespace {
const QString ClassName = QStringLiteral("RGetMainData");
}

RGetMainData::RGetMainData(const QString& Fflg1, QObject* parent)
    : ServiceWorker(parent), AHotFairCds(std::make_unique<ClientDataSet>()),
      ANewMemCds(std::make_unique<ClientDataSet>()), AdCds(std::make_unique<ClientDataSet>()),
      AFairCds(std::make_unique<ClientDataSet>()), AComFairCds(std::make_unique<ClientDataSet>()),
      AFairsReportsCds(std::make_unique<ClientDataSet>()), ARecentStoneFairCds(std::make_unique<ClientDataSet>()),
      Fflg(Fflg1), AIO(std::make_shared<SoapProxy>())
{
}

RGetMainData::~RGetMainData()
{
    wait();
}

void RGetMainData::run()
{
    DiagnosticLog::enterMethod(lcServices(), DiagnosticLog::where(u"RGetMainData", u"Execute"));
    SynDone();
    DiagnosticLog::exitMethod(lcServices(), DiagnosticLog::where(u"RGetMainData", u"Execute"));
}

void RGetMainData::SynDone()
{
    DiagnosticLog::enterMethod(lcServices(), DiagnosticLog::where(u"RGetMainData", u"SynDone"));
    try {
        GetMeninfo();
    } catch (const std::exception& e) {
        DiagnosticLog::error(lcServices(), DiagnosticLog::where(u"RGetMainData", u"SynDone", u"GetMeninfo"), e);
        return;
    }
    DiagnosticLog::exitMethod(lcServices(), DiagnosticLog::where(u"RGetMainData", u"SynDone"));
}

void RGetMainData::GetMeninfo()
{
    DiagnosticLog::enterMethod(lcServices(), DiagnosticLog::where(u"RGetMainData", u"GetMeninfo"));
    AIO = std::make_shared<SoapProxy>();
    const std::unique_ptr<StoneFairSoap> service = GetStoneFairSoap(false, QString(), AIO);
    AIO->setCancelFlag(stopFlag());

    struct Step
    {
        const char* previous; // the step whose "Done." line comes before this one
        const char* transformation;
        ClientDataSet* dataSet;
        std::function<void(const StoneFairSoap&)> call;
    };
    const Step steps[] = {
        {"GetStoneFairSoap", "fair", AFairCds.get(), [](const StoneFairSoap& s) { s.GetStoneFairs(); }},
        {"GetStoneFairs", "CommendStoneFairs", AComFairCds.get(),
         [](const StoneFairSoap& s) { s.GetCommendStoneFairs(10); }},
        {"GetCommendStoneFairs", "FairsReports", AFairsReportsCds.get(),
         [](const StoneFairSoap& s) { s.GetStoneFairsReports(3); }},
        {"GetStoneFairsReports", "RecentStoneFair", ARecentStoneFairCds.get(),
         [](const StoneFairSoap& s) { s.GetRecentStoneFair(6); }},
        {"GetRecentStoneFair", "HotStoneFair", AHotFairCds.get(), [](const StoneFairSoap& s) { s.GetHotStoneFair(6); }},
    };
    for (const Step& step : steps) {
        if (stopRequested())
            return;
        DiagnosticLog::done(lcServices(), ClassName, QLatin1String(step.previous));
        try {
            AttachResponseHook(*AIO, step.dataSet, QLatin1String(step.transformation));
            if (!service)
                throw SoapError(SoapError::Kind::BadRequest, QStringLiteral("The stone fair service is not available"));
            step.call(*service);
        } catch (const std::exception& e) {
            // The list stays as the failure left it; the next one still runs.
            qCWarning(lcServices).noquote() << "RGetMainData:" << step.transformation << QString::fromUtf8(e.what());
        }
    }
    DiagnosticLog::done(lcServices(), ClassName, QStringLiteral("GetHotStoneFair"));
}
