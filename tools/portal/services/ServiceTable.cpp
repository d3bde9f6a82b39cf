#include "portal/services/ServiceTable.h"

namespace ServiceTable {

const Operation* Service::operation(const QString& name) const
{
    for (const Operation& op : operations) {
        if (op.name == name)
            return &op;
    }
    return nullptr;
}

const QVector<Service>& services()
{
    static const QVector<Service> table = [] {
        auto ops = [](std::initializer_list<Operation> list) { return QVector<Operation>(list); };
        auto s = [](const char* text) { return QString::fromLatin1(text).split(QLatin1Char(','), Qt::SkipEmptyParts); };
        QVector<Service> result;
        result.append(Service{QStringLiteral("CorvantaService"), QStringLiteral("CorvantaServiceSoap12"),
                              QStringLiteral("WebService/CorvantaService.asmx"), true,
                              ops({
                                  {QStringLiteral("GetProductList"), s("topNum:int,filter,countryID"), Kind::Table},
                                  {QStringLiteral("GetPriceList"), s("topNum:int,filter"), Kind::Table},
                                  {QStringLiteral("GetBuyLeadList"), s("topNum:int,filter"), Kind::Table},
                                  {QStringLiteral("MemberLogin"), s("userName,PWD"), Kind::Table},
                              })});
        result.append(Service{QStringLiteral("StoneFair"), QStringLiteral("StoneFairSoap"),
                              QStringLiteral("webservice/stonefair.asmx"), false,
                              ops({
                                  {QStringLiteral("GetRecentStoneFair"), s("stoneFairCount:int"), Kind::Table},
                                  {QStringLiteral("GetHotStoneFair"), s("stoneFairCount:int"), Kind::Table},
                                  {QStringLiteral("GetStoneFairsGroupByCountry"), {}, Kind::Table},
                                  {QStringLiteral("GetStoneFairs"), {}, Kind::Table},
                                  {QStringLiteral("GetCommendStoneFairs"), s("stoneFairCount:int"), Kind::Table},
                                  {QStringLiteral("GetStoneFairsReports"), s("reportCount:int"), Kind::Table},
                              })});
        result.append(Service{
            QStringLiteral("WebInfo"), QStringLiteral("WebInfoSoap12"), QStringLiteral("WebService/WebInfo.asmx"), true,
            ops({
                {QStringLiteral("OnlineCount"), {}, Kind::Int},
                {QStringLiteral("GetNewMembers"), s("n:int"), Kind::Table},
                {QStringLiteral("GetNaturalStoneCount"), {}, Kind::Int},
                {QStringLiteral("ModifyPassword"), s("userName,oldpwd,newpwd"), Kind::Boolean},
                {QStringLiteral("checkusernotexits"), s("username"), Kind::Boolean},
                {QStringLiteral("checkemailnotexits"), s("email"), Kind::Boolean},
                {QStringLiteral("RegisterUser"),
                 s("CompanyName,CompanyType,S_Name,Email,Phone,Fax,Address,PostalCode,Countryid:int,country_name,"
                   "state_name,City_name,Username,Password"),
                 Kind::Boolean},
                {QStringLiteral("GetAdvertising"), {}, Kind::Table},
                {QStringLiteral("GetComanyNewMessageCount"), s("companyId"), Kind::Int},
                {QStringLiteral("ContactUs"), s("companyid,conect"), Kind::Boolean},
                {QStringLiteral("getcompany_name"), s("companyid"), Kind::String},
                {QStringLiteral("getcompany_linkman"), s("companyid"), Kind::String},
                {QStringLiteral("getcompamy"), s("companyid"), Kind::String},
                {QStringLiteral("Upatecompany_info"),
                 s("companyid,cpname,countryid:int,countryname,state_name,city_name,adress,telephone,fax,s_type,"
                   "businesskey,mainproducts,introduction,number,postcode,MSN,skype,website,annual,fullname,email,"
                   "phone,datetime,book,note"),
                 Kind::Boolean},
                {QStringLiteral("WeBuy"), s("MaterialID,companyid,s_content"), Kind::Boolean},
                {QStringLiteral("contact_vendor"),
                 s("s_companyid,s_sendcompanyid,s_senduserid,s_title,s_content,s_sourcetype:int,s_sourceid"),
                 Kind::Boolean},
                {QStringLiteral("InsertEmail"), s("s_Materialid,s_email,s_subject,s_Content,flg"), Kind::Boolean},
            })});
        return result;
    }();
    return table;
}

const Service* serviceForPath(const QString& path)
{
    QString p = path;
    while (p.startsWith(QLatin1Char('/')))
        p.remove(0, 1);
    for (const Service& service : services()) {
        if (service.path.compare(p, Qt::CaseInsensitive) == 0)
            return &service;
    }
    return nullptr;
}

} // namespace ServiceTable
