// The remembered-logins file "DUI" in the program folder: anyone with the
// folder can edit it. Every entry is read as the login window reads it
// (damaged passwords are refused, the offline check never throws), then a
// login is recorded, which must be what the next offline check and the next
// read find: the user last in the file, its password and company id.

#include "FuzzSupport.h"

#include "member/RememberedLogins.h"
#include "platform/Exception.h"

#include <QDir>
#include <QFile>

namespace {

const QString Key = QStringLiteral("fuzz key text");

QString fileName()
{
    static const QString name =
        QDir::tempPath() + QStringLiteral("/varnelle-fuzz-DUI-%1").arg(QCoreApplication::applicationPid());
    return name;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        QFile file(fileName());
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(Fuzz::bytes(data, size)) != qint64(size))
            qFatal("cannot write %s", qPrintable(fileName()));
    }
    const RememberedLogins logins(fileName(), Key);
    const QStringList names = logins.userNames();
    for (const QString& name : names.mid(0, 8)) {
        (void)logins.rememberPassword(name);
        try {
            (void)logins.rememberedPassword(name);
        } catch (const Exception&) {
        }
        QString company;
        (void)logins.offlineLogin(name, QStringLiteral("secret"), &company);
    }

    const QString user = QStringLiteral("Fuzz User");
    const QString password = QStringLiteral("p\u00e4ss w0rd");
    if (!logins.save(user, password, QStringLiteral("C1\r\n2"), true))
        qFatal("a login was not recorded");
    QString company;
    if (!logins.offlineLogin(user.toUpper(), password, &company))
        qFatal("the recorded login does not match");
    if (company != QLatin1String("C12"))
        qFatal("the company id read back is \"%s\"", qPrintable(company));
    if (logins.rememberedPassword(user) != password || !logins.rememberPassword(user))
        qFatal("the remembered password read back differs");
    const QStringList after = logins.userNames();
    if (after.isEmpty() || after.last().compare(user, Qt::CaseInsensitive) != 0)
        qFatal("the recorded user is not last in the file");
    return 0;
}
