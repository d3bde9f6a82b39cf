/*
 * Reads the installed version from the program folder's version.txt, fetches the published update
 * description over HTTP and turns both into a VersionCheckResult. check fetches and passes the
 * body to evaluate. When an installation key is given, check also fetches the signature and goes
 * through evaluateSigned, which lets a description reach evaluate only when it is verified and
 * carries its checksum. paneText turns a finished result into the version pane's caption.
 */
#include "update/VersionCheck.h"

#include "platform/HttpClient.h"
#include "platform/IniFile.h"
#include "updatecore/UpdateDescription.h"
#include "updatecore/UpdateSignature.h"
#include "updatecore/VersionNumber.h"

namespace VersionCheck {

QString installedVersion(const QString& programFolder)
{
    return IniFile(programFolder + QStringLiteral("version.txt"))
        .readString(QStringLiteral("update"), QStringLiteral("Version"));
}

// When nothing was fetched, published and stoneData keep their defaults, and newer is decided from
// an empty published version against the installed one.
VersionCheckResult evaluate(const QByteArray& description, bool fetched, const QString& installed)
{
    VersionCheckResult r;
    r.fetched = fetched;
    r.installed = installed;
    if (fetched) {
        const UpdateDescription d = UpdateDescription::parse(description);
        r.published = d.version();
        r.stoneData = d.stoneDataAvailable();
    }
    r.newer = VersionNumber::isNewer(r.published, r.installed);
    return r;
}

VersionCheckResult evaluateSigned(const QByteArray& description, const QByteArray& signatureFile,
                                  const QByteArray& publicKeyFile, const QString& installed)
{
    // The signature is checked first and the checksum second. The second check runs only when the
    // first passed, and the first non-empty text becomes the refusal.
    QString refusal = UpdateSignature::check(description, signatureFile, publicKeyFile);
    if (refusal.isEmpty())
        refusal = UpdateSignature::missingChecksum(UpdateDescription::parse(description));
    if (refusal.isEmpty())
        return evaluate(description, true, installed);
    // A refused description is evaluated as if it were empty, so none of its content reaches
    // published, newer or stoneData; fetched stays true because the description did arrive.
    VersionCheckResult r = evaluate(QByteArray(), true, installed);
    r.refusal = refusal;
    return r;
}

VersionCheckResult check(const QString& programFolder, const QString& baseUrl, const std::atomic_bool* cancel,
                         const QByteArray& publicKeyFile)
{
    // No cached copy is accepted, and the description gets at most 15 s and 1 MiB. The same
    // options, cancel flag included, serve the signature request below, with only the size cap
    // lowered.
    HttpRequestOptions options;
    options.bypassCache = true;
    options.timeoutMs = 15000;
    options.maxBodyBytes = 1024 * 1024;
    options.cancel = cancel;
    const QString installed = installedVersion(programFolder);
    const HttpResponse answer = HttpClient::get(QUrl(baseUrl + QLatin1String(DescriptionPath)), options);
    // Without an answer there is nothing to verify, and without a key the body is taken unsigned.
    // A failed request gives evaluate an empty body with fetched false.
    if (!answer.ok() || publicKeyFile.isEmpty())
        return evaluate(answer.ok() ? answer.body : QByteArray(), answer.ok(), installed);
    // A missing signature leaves the description unsigned, and so refused.
    options.maxBodyBytes = 64 * 1024;
    const HttpResponse signature = HttpClient::get(
        QUrl(baseUrl + QLatin1String(DescriptionPath) + QLatin1String(UpdateSignature::SignatureSuffix)), options);
    // Only the description's own request decides fetched; the signature request's outcome shows
    // only through the refusal.
    return evaluateSigned(answer.body, signature.ok() ? signature.body : QByteArray(), publicKeyFile, installed);
}

QString paneText(const VersionCheckResult& result, const QString& Fcn, const QString& s_version,
                 const QString& s_version1, const QString& s_packageTool)
{
    const bool chinese = Fcn == QLatin1String("cn");
    // The package-tool text wins in both languages, so it needs no language test. Otherwise the
    // installed version follows the prefix directly: "Current Version:" and "2.1" give "Current
    // Version:2.1".
    if (result.newer && result.packageManaged)
        return s_packageTool;
    if (result.newer)
        return chinese ? s_version1 : QStringLiteral("There is a latest version");
    return (chinese ? s_version : QStringLiteral("Current Version:")) + result.installed;
}

} // namespace VersionCheck
