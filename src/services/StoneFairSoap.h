#pragma once

#include "services/ResultTypes.h"
#include "services/SoapInterface.h"

#include <memory>

// The stone fair service, spoken to in SOAP 1.1: fair lists and reports.
class StoneFairSoap final : public SoapInterface
{
public:
    explicit StoneFairSoap(std::shared_ptr<SoapProxy> proxy);

    GetRecentStoneFairResult GetRecentStoneFair(int stoneFairCount) const;
    GetHotStoneFairResult GetHotStoneFair(int stoneFairCount) const;
    GetStoneFairsGroupByCountryResult GetStoneFairsGroupByCountry() const;
    GetStoneFairsResult GetStoneFairs() const;
    GetCommendStoneFairsResult GetCommendStoneFairs(int stoneFairCount) const;
    GetStoneFairsReportsResult GetStoneFairsReports(int reportCount) const;
};

// As GetCorvantaServiceSoap, for the stone fair service (service "StoneFair",
// port "StoneFairSoap"). Any error while configuring is swallowed: the result
// is then null.
std::unique_ptr<StoneFairSoap> GetStoneFairSoap(bool UseWSDL = false, const QString& Addr = QString(),
                                                std::shared_ptr<SoapProxy> HTTPRIO = nullptr);
