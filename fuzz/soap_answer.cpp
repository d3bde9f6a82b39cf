// The SOAP answer reader with the delivered transformation files: every input
// is read as the answer of each converted operation (envelope, fault, result)
// and converted into a dataset through that operation's file in data/XML.

#include "FuzzSupport.h"

#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "services/RegisterServices.h"
#include "services/SoapContract.h"
#include "services/SoapMessage.h"
#include "services/TransformationFile.h"

#include <QVector>

namespace {

struct Conversion
{
    std::shared_ptr<const SoapContract> contract;
    const SoapOperation* operation = nullptr;
    TransformationFile file;
};

const QVector<Conversion>& conversions()
{
    static const QVector<Conversion> all = [] {
        RegisterServices();
        QVector<Conversion> list;
        for (const char* op :
             {"MemberLogin", "GetStoneFairs", "GetCommendStoneFairs", "GetStoneFairsReports", "GetRecentStoneFair",
              "GetHotStoneFair", "GetPriceList", "GetBuyLeadList", "GetProductList"}) {
            Conversion c;
            c.contract = InvRegistry::findOperation(QString::fromLatin1(op), &c.operation);
            if (!c.contract)
                qFatal("operation %s is not registered", op);
            const QString fileName = TransformationFileFor(QString::fromLatin1(op));
            c.file = TransformationFile::load(Fuzz::sourceFile("data/XML/") + fileName);
            list.append(c);
        }
        return list;
    }();
    return all;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    Fuzz::application<QCoreApplication>();
    conversions();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray answer = Fuzz::bytes(data, size);
    (void)SoapMessage::faultMessage(answer);
    for (const Conversion& c : conversions()) {
        try {
            (void)SoapMessage::parse(answer, *c.contract, *c.operation);
        } catch (const Exception&) {
        }
        ClientDataSet dataSet;
        try {
            c.file.fill(answer, dataSet);
        } catch (const Exception&) {
        }
        // Whatever was stored must be a dataset the windows can show.
        if (dataSet.isActive()) {
            for (int row = 0; row < dataSet.recordCount(); ++row) {
                for (int field = 0; field < dataSet.fieldCount(); ++field)
                    (void)dataSet.textAt(row, field);
            }
        }
    }
    return 0;
}
