#include "services/RLogin.h"

#include "platform/ClientDataSet.h"
#include "services/CorvantaServiceSoap.h"
#include "services/ServicesLog.h"
#include "services/SoapProxy.h"
#include "services/TPerson.h"
#include "services/TWebServerDone.h"

RLogin::RLogin(std::shared_ptr<SoapProxy> IO, ClientDataSet* XMLCds, TPerson* Per, QObject* parent)
    : ServiceWorker(parent), AIO(std::move(IO)), AResCds(std::make_unique<ClientDataSet>()), APer(Per)
{
    Q_UNUSED(XMLCds)
    if (APer) {
        m_userName = APer->AUserName;
        m_password = APer->AUSerPsw;
    }
}

RLogin::~RLogin()
{
    wait(); // the dataset and proxy outlive the thread
}

void RLogin::run()
{
    SynDone();
    // The proxy may outlive the worker (the window owns it too): leave
    // nothing on it that points into this worker.
    if (AIO) {
        AIO->setOnAfterExecute({});
        AIO->setCancelFlag(nullptr);
    }
    qCInfo(lcServices) << "RLogin result" << RLoginType;
}

void RLogin::SynDone()
{
    try {
        if (!AIO)
            AIO = std::make_shared<SoapProxy>();
        const auto service = GetCorvantaServiceSoap(false, QString(), AIO);
        AIO->setCancelFlag(stopFlag());
        AttachResponseHook(*AIO, AResCds.get(), QStringLiteral("User"));
        if (stopRequested())
            return;
        service->MemberLogin(m_userName, m_password);
    } catch (const std::exception& e) {
        RLoginType = -1;
        qCWarning(lcServices).noquote() << "RLogin: MemberLogin failed:" << QString::fromUtf8(e.what());
        return;
    }

    if (!AResCds->isActive()) {
        RLoginType = -3;
    } else if (AResCds->recordCount() == 0) {
        RLoginType = 0;
    } else if (AResCds->recordCount() == 1) {
        try {
            AResCds->first();
            m_companyId = AResCds->text(QStringLiteral("companyid"));
            m_email = AResCds->text(QStringLiteral("email"));
            RLoginType = 1;
        } catch (const std::exception& e) {
            RLoginType = -1;
            qCWarning(lcServices).noquote()
                << "RLogin: the member record is not usable:" << QString::fromUtf8(e.what());
        }
    }
}

void RLogin::completeOnMainThread()
{
    if (RLoginType == 1 && APer) {
        APer->ACompanyID = m_companyId;
        APer->AEmail = m_email;
    }
}
