#pragma once

#include "services/ResultTypes.h"
#include "services/SoapInterface.h"

#include <QString>

#include <memory>

// The web-info service (SOAP 1.2), reached only through its WSDL: messages to
// the portal and member and company functions. ContactUs, WeBuy and
// contact_vendor answer false for a refusal, which is not an error.
class WebInfoSoap final : public SoapInterface
{
public:
    explicit WebInfoSoap(std::shared_ptr<SoapProxy> proxy);

    int OnlineCount() const;
    GetNewMembersResult GetNewMembers(int n) const;
    int GetNaturalStoneCount() const;
    bool ModifyPassword(const QString& userName, const QString& oldpwd, const QString& newpwd) const;
    bool checkusernotexits(const QString& username) const;
    bool checkemailnotexits(const QString& email) const;
    bool RegisterUser(const QString& CompanyName, const QString& CompanyType, const QString& S_Name,
                      const QString& Email, const QString& Phone, const QString& Fax, const QString& Address,
                      const QString& PostalCode, int Countryid, const QString& country_name, const QString& state_name,
                      const QString& City_name, const QString& Username, const QString& Password) const;
    GetAdvertisingResult GetAdvertising() const;
    int GetComanyNewMessageCount(const QString& companyId) const;
    bool ContactUs(const QString& companyid, const QString& conect) const;
    QString getcompany_name(const QString& companyid) const;
    QString getcompany_linkman(const QString& companyid) const;
    QString getcompamy(const QString& companyid) const;
    // The 25 company fields in declared order: companyid, cpname, countryid, countryname, ... note.
    bool Upatecompany_info(const QVariantList& fields) const;
    bool WeBuy(const QString& MaterialID, const QString& companyid, const QString& s_content) const;
    bool contact_vendor(const QString& s_companyid, const QString& s_sendcompanyid, const QString& s_senduserid,
                        const QString& s_title, const QString& s_content, int s_sourcetype,
                        const QString& s_sourceid) const;
    bool InsertEmail(const QString& s_Materialid, const QString& s_email, const QString& s_subject,
                     const QString& s_Content, const QString& flg) const;
};

// A web-info proxy as the windows keep one: preset with the WSDL location
// (base URL + "WebService/WebInfo.asmx?wsdl"), service "WebInfo" and port
// "WebInfoSoap12". The endpoint is read from the WSDL on the first call; a
// WSDL that cannot be fetched fails that call.
std::shared_ptr<SoapProxy> NewWebInfoProxy();

// The interface on such a proxy, obtained just before a call.
std::unique_ptr<WebInfoSoap> GetWebInfoSoap(std::shared_ptr<SoapProxy> HTTPRIO);
