#include "services/RegisterServices.h"

#include "platform/PortalConfig.h"
#include "services/SoapContract.h"

namespace {

SoapParameter str(const char* name)
{
    return {QString::fromLatin1(name), SoapType::String};
}

SoapParameter num(const char* name)
{
    return {QString::fromLatin1(name), SoapType::Int};
}

// An operation whose answer is a tabular fragment, returned as an empty wrapper.
SoapOperation table(const char* name, QVector<SoapParameter> parameters)
{
    SoapOperation op{QString::fromLatin1(name), std::move(parameters), SoapType::None, {}};
    op.resultTypeName = op.resultElement();
    return op;
}

SoapOperation scalar(const char* name, QVector<SoapParameter> parameters, SoapType result)
{
    return SoapOperation{QString::fromLatin1(name), std::move(parameters), result, {}};
}

SoapContract corvanta(const QString& ns)
{
    SoapContract c;
    c.interfaceName = QString::fromLatin1(ServiceNames::CorvantaServiceSoap);
    c.namespaceUri = ns;
    c.version = SoapVersion::Soap12;
    c.serviceName = QStringLiteral("CorvantaService");
    c.portName = QStringLiteral("CorvantaServiceSoap12");
    c.endpointPath = QString::fromLatin1(ServiceNames::CorvantaEndpoint);
    c.operations = {
        table("GetProductList", {num("topNum"), str("filter"), str("countryID")}),
        table("GetPriceList", {num("topNum"), str("filter")}),
        table("GetBuyLeadList", {num("topNum"), str("filter")}),
        table("MemberLogin", {str("userName"), str("PWD")}),
    };
    return c;
}

SoapContract stoneFair(const QString& ns)
{
    SoapContract c;
    c.interfaceName = QString::fromLatin1(ServiceNames::StoneFairSoap);
    c.namespaceUri = ns;
    c.version = SoapVersion::Soap11;
    c.serviceName = QStringLiteral("StoneFair");
    c.portName = QStringLiteral("StoneFairSoap");
    c.endpointPath = QString::fromLatin1(ServiceNames::StoneFairEndpoint);
    c.operations = {
        table("GetRecentStoneFair", {num("stoneFairCount")}),
        table("GetHotStoneFair", {num("stoneFairCount")}),
        table("GetStoneFairsGroupByCountry", {}),
        table("GetStoneFairs", {}),
        table("GetCommendStoneFairs", {num("stoneFairCount")}),
        table("GetStoneFairsReports", {num("reportCount")}),
    };
    return c;
}

SoapContract webInfo(const QString& ns)
{
    SoapContract c;
    c.interfaceName = QString::fromLatin1(ServiceNames::WebInfoSoap);
    c.namespaceUri = ns;
    c.version = SoapVersion::Soap12;
    c.serviceName = QStringLiteral("WebInfo");
    c.portName = QStringLiteral("WebInfoSoap12");
    c.endpointPath = QString::fromLatin1(ServiceNames::WebInfoEndpoint);
    c.operations = {
        scalar("OnlineCount", {}, SoapType::Int),
        table("GetNewMembers", {num("n")}),
        scalar("GetNaturalStoneCount", {}, SoapType::Int),
        scalar("ModifyPassword", {str("userName"), str("oldpwd"), str("newpwd")}, SoapType::Boolean),
        scalar("checkusernotexits", {str("username")}, SoapType::Boolean),
        scalar("checkemailnotexits", {str("email")}, SoapType::Boolean),
        scalar("RegisterUser",
               {str("CompanyName"), str("CompanyType"), str("S_Name"), str("Email"), str("Phone"), str("Fax"),
                str("Address"), str("PostalCode"), num("Countryid"), str("country_name"), str("state_name"),
                str("City_name"), str("Username"), str("Password")},
               SoapType::Boolean),
        table("GetAdvertising", {}),
        scalar("GetComanyNewMessageCount", {str("companyId")}, SoapType::Int),
        scalar("ContactUs", {str("companyid"), str("conect")}, SoapType::Boolean),
        scalar("getcompany_name", {str("companyid")}, SoapType::String),
        scalar("getcompany_linkman", {str("companyid")}, SoapType::String),
        scalar("getcompamy", {str("companyid")}, SoapType::String),
        scalar("Upatecompany_info",
               {str("companyid"),   str("cpname"),       num("countryid"),    str("countryname"), str("state_name"),
                str("city_name"),   str("adress"),       str("telephone"),    str("fax"),         str("s_type"),
                str("businesskey"), str("mainproducts"), str("introduction"), str("number"),      str("postcode"),
                str("MSN"),         str("skype"),        str("website"),      str("annual"),      str("fullname"),
                str("email"),       str("phone"),        str("datetime"),     str("book"),        str("note")},
               SoapType::Boolean),
        scalar("WeBuy", {str("MaterialID"), str("companyid"), str("s_content")}, SoapType::Boolean),
        scalar("contact_vendor",
               {str("s_companyid"), str("s_sendcompanyid"), str("s_senduserid"), str("s_title"), str("s_content"),
                num("s_sourcetype"), str("s_sourceid")},
               SoapType::Boolean),
        scalar("InsertEmail", {str("s_Materialid"), str("s_email"), str("s_subject"), str("s_Content"), str("flg")},
               SoapType::Boolean),
    };
    return c;
}

} // namespace

void RegisterServices()
{
    const QString ns = PortalConfig::namespaceUri();
    InvRegistry::registerInterface(corvanta(ns));
    InvRegistry::registerInterface(stoneFair(ns));
    InvRegistry::registerInterface(webInfo(ns));
}
