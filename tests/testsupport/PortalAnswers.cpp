/*
 * Builds the portal's SOAP 1.2 answers as raw bytes, or loads recorded ones. Each builder formats
 * numbered table rows and wraps them in one envelope, without XML escaping.
 */
#include "PortalAnswers.h"

#include "FileBytes.h"

namespace PortalAnswers {

namespace {
// The SOAP 1.2 envelope around one method's dataset rows.
QByteArray envelope(const QByteArray& method, const QByteArray& rows)
{
    // The method name is used three times: the Response element, its Result element and the
    // closing tags; NewDataSet gets an empty default namespace so its rows sit in no namespace.
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap12:Envelope "
           "xmlns:soap12=\"http://www.w3.org/2003/05/soap-envelope\"><soap12:Body><" +
           method + "Response xmlns=\"http://www.corvanta-stone.com/\"><" + method + "Result><NewDataSet xmlns=\"\">" +
           rows + "</NewDataSet></" + method + "Result></" + method + "Response></soap12:Body></soap12:Envelope>";
}
} // namespace

QByteArray suppliers(int count)
{
    QByteArray rows;
    // Rows are numbered from 1; a count of zero gives an empty NewDataSet.
    for (int i = 1; i <= count; ++i) {
        rows += QStringLiteral("<Table><ProductID>P%1</ProductID><ProductName>Slabs %1</ProductName>"
                               "<CompanyID>C%1</CompanyID><Name>Quarry %1 Ltd</Name><Country>86</Country>"
                               "<CountryName>China</CountryName><Picture>Picture/Product/p%1B.jpg</Picture>"
                               "<productUrl>Main.aspx?pid=Product&amp;id=P%1</productUrl>"
                               "<companyurl>http://quarry%1.example/</companyurl></Table>")
                    .arg(i)
                    .toUtf8();
    }
    return envelope("GetProductList", rows);
}

QByteArray priceLists(const QStringList& updateTimes)
{
    QByteArray rows;
    // One row per update time, numbered from 1: {"t1","t2"} gives L1 with UpdateTime t1 and L2
    // with t2.
    for (int i = 0; i < updateTimes.size(); ++i) {
        rows += QStringLiteral("<Table><PriceListID>L%1</PriceListID><Title>Price list %1</Title>"
                               "<UpdateTime>%2</UpdateTime><CountryName>China</CountryName><Name>Quarry %1</Name>"
                               "<PricelistUrl>Main.aspx?pid=Price&amp;id=L%1</PricelistUrl>"
                               "<PictureUrl>Picture/Price/l%1.jpg</PictureUrl><Country>86</Country></Table>")
                    .arg(i + 1)
                    .arg(updateTimes[i])
                    .toUtf8();
    }
    return envelope("GetPriceList", rows);
}

QByteArray recorded(const QString& name)
{
    // VARNELLE_RECORDED_ANSWERS is a folder path fixed at build time.
    return FileBytes::read(QStringLiteral(VARNELLE_RECORDED_ANSWERS) + QLatin1Char('/') + name);
}

} // namespace PortalAnswers
