#include "services/TWebServerDone.h"

#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "platform/ProgramFolder.h"
#include "services/ServicesLog.h"
#include "services/SoapProxy.h"
#include "services/TransformationFile.h"

#include <QFile>

std::shared_ptr<TWebServerDone> TWebServerDone::Create(SoapProxy& IO, ClientDataSet* XMLCds, const QString& StruFile)
{
    auto hook = std::make_shared<TWebServerDone>(XMLCds, StruFile);
    IO.setOnAfterExecute(
        [hook](const QString& method, const QByteArray& response) { hook->OnAfterExecute(method, response); });
    return hook;
}

TWebServerDone::TWebServerDone(ClientDataSet* XMLCds, const QString& StruFile) : AStruFile(StruFile), AXMLCDS(XMLCds) {}

QString TWebServerDone::xmlFolder()
{
    return ProgramFolder::path() + QStringLiteral("XML/");
}

bool TWebServerDone::saveAnswerCopy(const QString& operation, const QByteArray& answer)
{
    // The program folder is the current folder of a normal run; it is named
    // here so that the copy lands beside the transformation files in every run.
    QFile copy(DataLocation::writeFolder(QStringLiteral("XML/")) + operation + QStringLiteral(".xml"));
    if (!copy.open(QIODevice::WriteOnly | QIODevice::Truncate) || copy.write(answer) != answer.size()) {
        qCWarning(lcServices).noquote() << "No answer copy for" << operation << ":" << copy.errorString();
        return false;
    }
    return true;
}

void TWebServerDone::OnAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse)
{
    saveAnswerCopy(MethodName, SOAPResponse);
    if (!AXMLCDS)
        return;
    const TransformationFile transformation = TransformationFile::load(xmlFolder() + AStruFile);
    transformation.fill(SOAPResponse, *AXMLCDS);
}

void AttachResponseHook(SoapProxy& IO, ClientDataSet* XMLCds, const QString& StruFile)
{
    if (!XMLCds)
        return;
    TWebServerDone::Create(IO, XMLCds, StruFile);
}

void ConvertAnswer(const QByteArray& SOAPResponse, const QString& StruFile, ClientDataSet& target)
{
    TransformationFile::load(TWebServerDone::xmlFolder() + StruFile).fill(SOAPResponse, target);
}
