#pragma once

#include "services/ServiceWorker.h"

#include <QString>

#include <memory>

class ClientDataSet;
class SoapProxy;

// Fetches the five stone-fair lists for the stone fairs window, one call
// each on its own stone fair proxy. A failed call leaves its list empty and
// the next still runs; completed() follows in every case (unless stopped),
// and the handler copies what it needs from the datasets before the worker
// and its datasets are freed.
class RGetMainData final : public ServiceWorker
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RGetMainData)

public:
    explicit RGetMainData(const QString& Fflg1, QObject* parent = nullptr);
    ~RGetMainData() override;

    const std::unique_ptr<ClientDataSet> AHotFairCds;         // GetHotStoneFair(6), "HotStoneFair"
    const std::unique_ptr<ClientDataSet> ANewMemCds;          // not filled
    const std::unique_ptr<ClientDataSet> AdCds;               // not filled
    const std::unique_ptr<ClientDataSet> AFairCds;            // GetStoneFairs, "fair"
    const std::unique_ptr<ClientDataSet> AComFairCds;         // GetCommendStoneFairs(10), "CommendStoneFairs"
    const std::unique_ptr<ClientDataSet> AFairsReportsCds;    // GetStoneFairsReports(3), "FairsReports"
    const std::unique_ptr<ClientDataSet> ARecentStoneFairCds; // GetRecentStoneFair(6), "RecentStoneFair"
    QString AMessageCountStr;
    QString ANatrualCountStr;
    QString ANatrualCountStr_ch;
    const QString Fflg; // the creator's tag; kept, not used

protected:
    void run() override;

private:
    void SynDone();
    void GetMeninfo();

    std::shared_ptr<SoapProxy> AIO;
};
