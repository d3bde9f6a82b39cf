#pragma once

#include <QByteArray>
#include <QString>

#include <memory>

class ClientDataSet;
class SoapProxy;

// Captures the raw answer of a service call and converts it into a dataset.
// Creating one installs it as the proxy's after-execute handler, replacing
// the one before; a caller that makes several calls on one proxy installs a
// fresh hook (next transformation file, next dataset) before each call.
//
// The handler runs inside the call on the calling thread: it keeps a copy of
// the answer in XML/<operation>.xml below the program folder, then fills the
// dataset through the transformation file XML/<AStruFile>. A conversion
// failure fails the call; a copy that cannot be written does not (the copy is
// only there for inspection).
class TWebServerDone
{
public:
    // Installs a new hook on IO; IO keeps it alive. XMLCds stays the caller's
    // and must outlive the call.
    static std::shared_ptr<TWebServerDone> Create(SoapProxy& IO, ClientDataSet* XMLCds, const QString& StruFile);

    TWebServerDone(ClientDataSet* XMLCds, const QString& StruFile);

    void OnAfterExecute(const QString& MethodName, const QByteArray& SOAPResponse);

    // The folder of the transformation files and answer copies: program folder + "XML/".
    static QString xmlFolder();
    // Writes the answer copy; false (and a warning in the log) when it cannot.
    static bool saveAnswerCopy(const QString& operation, const QByteArray& answer);

    const QString AStruFile;
    ClientDataSet* const AXMLCDS;
};

// Installs a TWebServerDone on IO for XMLCds and StruFile; does nothing when
// XMLCds does not exist (null), so the next call on IO fills no dataset.
void AttachResponseHook(SoapProxy& IO, ClientDataSet* XMLCds, const QString& StruFile);

// The same conversion without an answer copy, for a caller that makes its own
// dataset per answer (the product window): fills target from the answer
// through the transformation file XML/<StruFile>.
void ConvertAnswer(const QByteArray& SOAPResponse, const QString& StruFile, ClientDataSet& target);
