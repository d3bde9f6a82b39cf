#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// Answers of the portal's web service as it sends them, for tests and
// benchmarks that make the substitute portal answer in a particular way.
namespace PortalAnswers {

// A GetProductList answer with count suppliers: product "P<n>" ("Slabs <n>")
// of company "C<n>" ("Quarry <n> Ltd", China), with a picture, a product page
// and a company address.
QByteArray suppliers(int count);
// A GetPriceList answer: one price list "L<n>" per update time given.
QByteArray priceLists(const QStringList& updateTimes);
// A recorded answer from the answers folder beside this file (e.g. "fault12.xml");
// empty when there is no such file.
QByteArray recorded(const QString& name);

} // namespace PortalAnswers
