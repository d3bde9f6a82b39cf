#pragma once

#include "services/ServiceWorker.h"

#include <QString>

#include <memory>

class ClientDataSet;
class SoapProxy;
class TPerson;

// The member login in the background. The creator (the login window) makes
// the proxy and the member record, attaches its handler to completed(),
// starts the worker and reads RLoginType in the handler:
//
//   -2  stopped before the call, or the answer had more than one row
//   -3  the call returned, but no answer was converted (the dataset is not open)
//   -1  the call failed: transport, HTTP status, SOAP fault, conversion
//    0  refused: the answer has no row
//    1  accepted: one row; its companyid and email are now ACompanyID and
//       AEmail of the member record
//
// The proxy is shared: if the window closes first, the worker keeps it alive
// until it ends. The member record's two fields are written on the main
// thread just before completed(), and not at all after stop(), so a window
// that replaces the record detaches the old worker with stop().
class RLogin final : public ServiceWorker
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(RLogin)

public:
    // XMLCds is not used: the worker converts into its own dataset.
    RLogin(std::shared_ptr<SoapProxy> IO, ClientDataSet* XMLCds, TPerson* Per, QObject* parent = nullptr);
    ~RLogin() override;

    int RLoginType = -2; // read by the creator once the worker has finished
    ClientDataSet* resultDataSet() const { return AResCds.get(); }

protected:
    void run() override;
    void completeOnMainThread() override;

private:
    void SynDone();

    std::shared_ptr<SoapProxy> AIO;
    std::unique_ptr<ClientDataSet> AResCds;
    TPerson* APer;
    QString m_userName; // copied at creation: the record is not read from the worker's thread
    QString m_password;
    QString m_companyId;
    QString m_email;
};
