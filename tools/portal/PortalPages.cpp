#include "portal/PortalPages.h"

#include "portal/PortalPath.h"

#include <QUrl>

namespace {

QString decode(QString text)
{
    text.replace(QLatin1Char('+'), QLatin1Char(' '));
    return QUrl::fromPercentEncoding(text.toUtf8());
}

QString page(const QString& title, const QString& bodyHtml, const QString& lang = QStringLiteral("en"))
{
    return QStringLiteral(
               "<!DOCTYPE html>\n<html lang=\"%1\">\n<head><meta charset=\"utf-8\"><title>%2</title></head>\n"
               "<body>\n<h1>%2</h1>\n%3</body>\n</html>\n")
        .arg(lang, title.toHtmlEscaped(), bodyHtml);
}

} // namespace

QString PortalPages::queryValue(const QString& rawQuery, const QString& key)
{
    const QStringList items = rawQuery.split(QLatin1Char('&'));
    for (const QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString name = decode(eq < 0 ? item : item.left(eq));
        if (name.compare(key, Qt::CaseInsensitive) == 0)
            return eq < 0 ? QString() : decode(item.mid(eq + 1));
    }
    return {};
}

std::optional<PortalResponse> PortalPages::answer(const QString& urlPath, const QString& rawQuery,
                                                  const QString& baseUrl)
{
    const QString path = PortalPath::normalized(urlPath);
    auto is = [&path](const char* name) { return path.compare(QLatin1String(name), Qt::CaseInsensitive) == 0; };
    if (path.isEmpty())
        return homePage();
    if (is("win/help.htm"))
        return helpPage();
    if (is("win/help_cn.htm"))
        return chineseHelpPage();
    if (is("WinLogin.aspx"))
        return loginPage(rawQuery, baseUrl);
    if (is("Main.aspx"))
        return mainPage(rawQuery);
    return std::nullopt;
}

PortalResponse PortalPages::homePage()
{
    return PortalResponse::html(page(QStringLiteral("Corvanta Stone Portal"),
                                     QStringLiteral("<p>Natural stone trade portal (local test server).</p>\n")));
}

PortalResponse PortalPages::helpPage()
{
    return PortalResponse::html(
        page(QStringLiteral("Varnelle Help"),
             QStringLiteral("<p>Varnelle is the desktop client of the Corvanta natural stone trade portal.</p>\n"
                            "<ul>\n<li>Natural Stones: search the stone catalogue by name, colour or country.</li>\n"
                            "<li>Stone Fairs: find trade fairs by time, country or name.</li>\n"
                            "<li>My Stones and My Suppliers: keep the stones and suppliers you saved.</li>\n"
                            "<li>Log in to send requests, prices and messages to the portal.</li>\n</ul>\n")));
}

PortalResponse PortalPages::chineseHelpPage()
{
    return PortalResponse::html(page(QStringLiteral("Varnelle 帮助"),
                                     QStringLiteral("<p>Varnelle 是 Corvanta 石材贸易门户的桌面客户端。</p>\n"
                                                    "<ul>\n<li>天然石材：按名称、颜色或国家查询石材。</li>\n"
                                                    "<li>石材展会：按时间、国家或名称查找展会。</li>\n"
                                                    "<li>我的石材和我的供应商：保存的石材和供应商。</li>\n"
                                                    "<li>登录后可向门户发送求购、报价和留言。</li>\n</ul>\n"),
                                     QStringLiteral("zh-CN")));
}

PortalResponse PortalPages::loginPage(const QString& rawQuery, const QString& baseUrl)
{
    // The target is appended unencoded, so it may carry its own '?' and '&':
    // it is everything after the first "url=" item.
    QString target;
    int pos = 0;
    while (pos <= rawQuery.size()) {
        int end = rawQuery.indexOf(QLatin1Char('&'), pos);
        if (end < 0)
            end = rawQuery.size();
        const QString item = rawQuery.mid(pos, end - pos);
        if (item.startsWith(QLatin1String("url="), Qt::CaseInsensitive)) {
            target = QUrl::fromPercentEncoding(rawQuery.mid(pos + 4).toUtf8());
            break;
        }
        pos = end + 1;
    }
    const QString uid = queryValue(rawQuery, QStringLiteral("uid"));

    // The password is deliberately never shown.
    QString body = uid.isEmpty()
                       ? QStringLiteral("<p>Not logged in.</p>\n")
                       : QStringLiteral("<p>Logged in as <b id=\"uid\">%1</b>.</p>\n").arg(uid.toHtmlEscaped());
    if (!target.isEmpty()) {
        const bool absolute = target.startsWith(QLatin1String("http://"), Qt::CaseInsensitive) ||
                              target.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
        QString link = target;
        if (!absolute) {
            while (link.startsWith(QLatin1Char('/')))
                link.remove(0, 1);
            link.prepend(baseUrl);
        }
        body += QStringLiteral("<p>Continue to <a id=\"target\" href=\"%1\">%2</a>.</p>\n")
                    .arg(link.toHtmlEscaped(), target.toHtmlEscaped());
    }
    return PortalResponse::html(page(QStringLiteral("Member Login"), body));
}

PortalResponse PortalPages::mainPage(const QString& rawQuery)
{
    const QString pid = queryValue(rawQuery, QStringLiteral("pid"));
    if (pid.compare(QLatin1String("Office_Register"), Qt::CaseInsensitive) == 0) {
        return PortalResponse::html(
            page(QStringLiteral("Member Registration"),
                 QStringLiteral(
                     "<p>Register as a member of the Corvanta stone portal to contact suppliers and buyers.</p>\n")));
    }
    if (pid.compare(QLatin1String("ContactInfo"), Qt::CaseInsensitive) == 0) {
        const QString product = queryValue(rawQuery, QStringLiteral("productid"));
        return PortalResponse::html(
            page(QStringLiteral("Supplier Contact"),
                 QStringLiteral("<p>Contact information of the supplier of product <b id=\"productid\">%1</b>.</p>\n")
                     .arg(product.toHtmlEscaped())));
    }

    // Any other page: its name and the parameters it was given.
    QString list;
    const QStringList items = rawQuery.split(QLatin1Char('&'), Qt::SkipEmptyParts);
    for (const QString& item : items) {
        const int eq = item.indexOf(QLatin1Char('='));
        const QString name = decode(eq < 0 ? item : item.left(eq));
        if (name.compare(QLatin1String("pid"), Qt::CaseInsensitive) == 0)
            continue;
        list += QStringLiteral("<li>%1 = %2</li>\n")
                    .arg(name.toHtmlEscaped(), (eq < 0 ? QString() : decode(item.mid(eq + 1))).toHtmlEscaped());
    }
    QString body = QStringLiteral("<p>Portal page <b id=\"pid\">%1</b>.</p>\n")
                       .arg((pid.isEmpty() ? QStringLiteral("Home") : pid).toHtmlEscaped());
    if (!list.isEmpty())
        body += QStringLiteral("<ul>\n%1</ul>\n").arg(list);
    return PortalResponse::html(page(pid.isEmpty() ? QStringLiteral("Corvanta Stone Portal") : pid, body));
}
