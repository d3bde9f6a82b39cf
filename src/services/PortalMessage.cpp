#include "services/PortalMessage.h"

#include "services/SoapError.h"
#include "services/WebInfoSoap.h"

namespace {
const QString ContactUs = QStringLiteral("ContactUs");
const QString InsertEmail = QStringLiteral("InsertEmail");
const QString WeBuy = QStringLiteral("WeBuy");
const QString ContactVendor = QStringLiteral("contact_vendor");
} // namespace

PortalMessage PortalMessage::complaint(const QString& companyId, const QString& content)
{
    return {ContactUs, QJsonObject{{QStringLiteral("companyid"), companyId}, {QStringLiteral("conect"), content}}};
}

PortalMessage PortalMessage::recommendation(const QString& materialId, const QString& address, const QString& subject,
                                            const QString& content, const QString& flg)
{
    return {InsertEmail, QJsonObject{{QStringLiteral("s_Materialid"), materialId},
                                     {QStringLiteral("s_email"), address},
                                     {QStringLiteral("s_subject"), subject},
                                     {QStringLiteral("s_Content"), content},
                                     {QStringLiteral("flg"), flg}}};
}

QStringList PortalMessage::kinds()
{
    return {ContactUs, InsertEmail, WeBuy, ContactVendor};
}

PortalMessage::Outcome PortalMessage::send(const std::atomic_bool* cancel, QString* detail) const
{
    auto text = [this](const char* name) { return fields.value(QLatin1String(name)).toString(); };
    auto proxy = NewWebInfoProxy();
    proxy->setCancelFlag(cancel);
    const auto service = GetWebInfoSoap(proxy);
    bool accepted = false;
    try {
        if (kind == ContactUs) {
            accepted = service->ContactUs(text("companyid"), text("conect"));
        } else if (kind == InsertEmail) {
            accepted = service->InsertEmail(text("s_Materialid"), text("s_email"), text("s_subject"), text("s_Content"),
                                            text("flg"));
        } else if (kind == WeBuy) {
            accepted = service->WeBuy(text("MaterialID"), text("companyid"), text("s_content"));
        } else if (kind == ContactVendor) {
            accepted = service->contact_vendor(text("s_companyid"), text("s_sendcompanyid"), text("s_senduserid"),
                                               text("s_title"), text("s_content"),
                                               fields.value(QLatin1String("s_sourcetype")).toInt(), text("s_sourceid"));
        } else {
            throw SoapError(SoapError::Kind::BadRequest, QStringLiteral("%1 is not a kind of message").arg(kind));
        }
    } catch (const SoapError& e) {
        if (!e.unreachable())
            throw;
        if (detail)
            *detail = e.message();
        return Outcome::Unreachable;
    }
    return accepted ? Outcome::Accepted : Outcome::Refused;
}
