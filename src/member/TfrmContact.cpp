#include "member/TfrmContact.h"

#include "platform/PortalConfig.h"
#include "ui/CommonMethod.h"
#include "ui/SharedState.h"

#include <QLabel>
#include <QVBoxLayout>

QPointer<TfrmContact> frmContact;

namespace {
QWidget* contactPanel(QWidget* parent, const QString& name, const QString& details, const QString& detailsName,
                      QLabel*& link, const QString& linkName, const QString& linkText)
{
    auto* panel = new QWidget(parent);
    panel->setObjectName(name);
    auto* column = new QVBoxLayout(panel);
    auto* text = new QLabel(details, panel);
    text->setObjectName(detailsName);
    text->setTextInteractionFlags(Qt::TextSelectableByMouse);
    text->setWordWrap(true);
    column->addWidget(text);
    link = new QLabel(QStringLiteral("<a href=\"#\">%1</a>").arg(linkText.toHtmlEscaped()), panel);
    link->setObjectName(linkName);
    link->setCursor(Qt::PointingHandCursor);
    column->addWidget(link);
    column->addStretch(1);
    return panel;
}
} // namespace

TfrmContact::TfrmContact(QWidget* parent)
    : QDialog(parent), lmContactManager(QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Tamsker"))
{
    frmContact = this;
    setObjectName(QStringLiteral("frmContact"));
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(true);
    setWindowTitle(QStringLiteral("Varnelle"));
    auto* column = new QVBoxLayout(this);
    panel_Cn = contactPanel(this, QStringLiteral("panel_Cn"),
                            QStringLiteral("<b>Corvanta 石材网 运营中心</b><br>"
                                           "厦门运营中心：福建省厦门市思明区石材大厦 18 层（邮编 361000）<br>"
                                           "电话：0592-5551234　传真：0592-5551235<br>"
                                           "电子邮件：service@corvanta-stone.com<br><br>"
                                           "<b>水头运营中心</b><br>"
                                           "福建省南安市水头镇石材城 A 区 6 号（邮编 362342）<br>"
                                           "电话：0595-8601234　传真：0595-8601235<br>"
                                           "电子邮件：shuitou@corvanta-stone.com"),
                            QStringLiteral("lblContactCn"), sWebLabel1, QStringLiteral("sWebLabel1"),
                            QStringLiteral("我有新石种，加入石种库"));
    panel_En = contactPanel(this, QStringLiteral("panel_En"),
                            QStringLiteral("<b>Corvanta Stone operation centre</b><br>"
                                           "18/F Stone Tower, Siming District, Xiamen 361000, China<br>"
                                           "Tel: +86 592 555 1234 &nbsp; Fax: +86 592 555 1235<br>"
                                           "E-mail: service@corvanta-stone.com"),
                            QStringLiteral("lblContactEn"), sWebLabel2, QStringLiteral("sWebLabel2"),
                            QStringLiteral("Submit your new stones in the Natural Stone Database."));
    lmContactManager.setCurrentLanguageIndex(LanguageFlag);
    lmContactManager.translateComponents(this);
    column->addWidget(panel_Cn);
    column->addWidget(panel_En);
    if (LanguageFlag == 1) {
        panel_En->hide();
        resize(440, 407);
    } else {
        panel_Cn->hide();
        resize(378, 190);
    }
    connect(sWebLabel1, &QLabel::linkActivated, this, &TfrmContact::openNewStonePage);
    connect(sWebLabel2, &QLabel::linkActivated, this, &TfrmContact::openNewStonePage);
}

TfrmContact::~TfrmContact() = default;

void TfrmContact::openNewStonePage()
{
    // The base URL ends in a slash, so two slashes meet, as the portal's own links have them.
    Url = PortalConfig::baseUrl() + QStringLiteral("/Main.aspx?pid=Office_SubmitNaturalStone");
    CommonMethod::OpenUrl(this, Url,
                          {translate(QStringLiteral("AddressNotOpened")), translate(QStringLiteral("CopyAddress"))});
}
