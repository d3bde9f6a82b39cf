/*
 * Maps each web-info operation onto one call through the SOAP proxy that the constructor hands,
 * with the service name, to the SoapInterface base. A method passes the operation's name and its
 * arguments, in parameter order, to the base helper for the kind of answer it expects: integer,
 * boolean, string or table. NewWebInfoProxy builds a proxy preset with the WSDL location, service
 * and port. GetWebInfoSoap wraps a given proxy, or a fresh one when none is given, in a new
 * interface object. Nothing here keeps state beyond the proxy held by the base.
 */
#include "services/WebInfoSoap.h"

#include "platform/PortalConfig.h"
#include "services/RegisterServices.h"

// The proxy is taken by value and moved into the base, so a caller that keeps its own pointer
// shares the same proxy rather than getting a copy of it.
WebInfoSoap::WebInfoSoap(std::shared_ptr<SoapProxy> proxy) : SoapInterface(ServiceNames::WebInfoSoap, std::move(proxy))
{
}

int WebInfoSoap::OnlineCount() const
{
    // The empty list sends the operation with no parameters at all.
    return callInt("OnlineCount", {});
}

GetNewMembersResult WebInfoSoap::GetNewMembers(int n) const
{
    callTable("GetNewMembers", {n});
    return {};
}

int WebInfoSoap::GetNaturalStoneCount() const
{
    return callInt("GetNaturalStoneCount", {});
}

bool WebInfoSoap::ModifyPassword(const QString& userName, const QString& oldpwd, const QString& newpwd) const
{
    return callBool("ModifyPassword", {userName, oldpwd, newpwd});
}

bool WebInfoSoap::checkusernotexits(const QString& username) const
{
    return callBool("checkusernotexits", {username});
}

bool WebInfoSoap::checkemailnotexits(const QString& email) const
{
    return callBool("checkemailnotexits", {email});
}

bool WebInfoSoap::RegisterUser(const QString& CompanyName, const QString& CompanyType, const QString& S_Name,
                               const QString& Email, const QString& Phone, const QString& Fax, const QString& Address,
                               const QString& PostalCode, int Countryid, const QString& country_name,
                               const QString& state_name, const QString& City_name, const QString& Username,
                               const QString& Password) const
{
    // The fourteen values go in the same order as the parameters. Countryid is the one integer,
    // and it travels inside the QVariant list beside the strings.
    return callBool("RegisterUser", {CompanyName, CompanyType, S_Name, Email, Phone, Fax, Address, PostalCode,
                                     Countryid, country_name, state_name, City_name, Username, Password});
}

GetAdvertisingResult WebInfoSoap::GetAdvertising() const
{
    callTable("GetAdvertising", {});
    return {};
}

int WebInfoSoap::GetComanyNewMessageCount(const QString& companyId) const
{
    return callInt("GetComanyNewMessageCount", {companyId});
}

bool WebInfoSoap::ContactUs(const QString& companyid, const QString& conect) const
{
    return callBool("ContactUs", {companyid, conect});
}

QString WebInfoSoap::getcompany_name(const QString& companyid) const
{
    return callString("getcompany_name", {companyid});
}

QString WebInfoSoap::getcompany_linkman(const QString& companyid) const
{
    return callString("getcompany_linkman", {companyid});
}

QString WebInfoSoap::getcompamy(const QString& companyid) const
{
    return callString("getcompamy", {companyid});
}

bool WebInfoSoap::Upatecompany_info(const QVariantList& fields) const
{
    // The list is passed through unchanged, so the caller must give every company field, in the
    // operation's declared order and count.
    return callBool("Upatecompany_info", fields);
}

bool WebInfoSoap::WeBuy(const QString& MaterialID, const QString& companyid, const QString& s_content) const
{
    return callBool("WeBuy", {MaterialID, companyid, s_content});
}

bool WebInfoSoap::contact_vendor(const QString& s_companyid, const QString& s_sendcompanyid,
                                 const QString& s_senduserid, const QString& s_title, const QString& s_content,
                                 int s_sourcetype, const QString& s_sourceid) const
{
    // s_sourcetype is the only integer among the seven values. The list keeps the parameter order,
    // as the other calls do.
    return callBool("contact_vendor",
                    {s_companyid, s_sendcompanyid, s_senduserid, s_title, s_content, s_sourcetype, s_sourceid});
}

bool WebInfoSoap::InsertEmail(const QString& s_Materialid, const QString& s_email, const QString& s_subject,
                              const QString& s_Content, const QString& flg) const
{
    return callBool("InsertEmail", {s_Materialid, s_email, s_subject, s_Content, flg});
}

std::shared_ptr<SoapProxy> NewWebInfoProxy()
{
    auto rio = std::make_shared<SoapProxy>();
    // The WSDL address is the configured base URL, then the service endpoint, then the "?wsdl"
    // query. Changing either part moves every call made through a proxy built here.
    rio->setWSDLLocation(PortalConfig::baseUrl() + QLatin1String(ServiceNames::WebInfoEndpoint) +
                         QStringLiteral("?wsdl"));
    rio->setService(QStringLiteral("WebInfo"));
    // The service and port names pick which binding of the fetched WSDL the proxy uses. The port
    // named here is the SOAP 1.2 one.
    rio->setPort(QStringLiteral("WebInfoSoap12"));
    return rio;
}

std::unique_ptr<WebInfoSoap> GetWebInfoSoap(std::shared_ptr<SoapProxy> HTTPRIO)
{
    // A null HTTPRIO builds a proxy for this interface alone. Otherwise the given proxy is moved
    // in and stays shared with its other owners.
    return std::make_unique<WebInfoSoap>(HTTPRIO ? std::move(HTTPRIO) : NewWebInfoProxy());
}
