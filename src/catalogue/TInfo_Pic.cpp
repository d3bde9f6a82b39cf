/*
 * Shows a stone picture in a modal dialog, used in one of two ways. Init fixes the window to the
 * picture's size with the side panel hidden. Init2 shows the panel with the stone's record and a
 * print button. The unscaled image is kept in m_picture, and fitPicture redraws it into Image1
 * each time the label is resized, so every shown pixmap comes from that one image. showEvent
 * applies the language file's texts on every show, which is why Init2's provisional title is
 * replaced there. Printing renders the window's widgets, scaled to the page, with the print button
 * hidden while it is drawn.
 */
#include "catalogue/TInfo_Pic.h"

#include "catalogue/PrinterChoice.h"
#include "catalogue/StoneDetails.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/ProgramFolder.h"
#include "platform/ProgramTexts.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QContextMenuEvent>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// Either returns a non-null image or throws Exception with the CannotOpenFile text filled in with
// the path (native separators) and the reader's error, so callers never have to test for a null
// picture.
QImage readImage(const QString& path)
{
    QImageReader reader(path);
    // A picture stored with orientation metadata is turned upright, so the size Init fixes the
    // window to is the size as shown.
    reader.setAutoTransform(true);
    QImage image = reader.read();
    if (image.isNull())
        throw Exception(ProgramTexts::text(QStringLiteral("CannotOpenFile"))
                            .arg(QDir::toNativeSeparators(path), reader.errorString()));
    return image;
}
} // namespace

// Both uses' widgets are built here once. The panel and the details start hidden, so a dialog set
// up through Init alone never shows them.
TInfo_Pic::TInfo_Pic(QWidget* parent)
    : QDialog(parent),
      lmProductInfoManager(QStringLiteral("Mui\\1033\\EnProductInfo"), QStringLiteral("Mui\\2052\\ProductInfo"))
{
    setObjectName(QStringLiteral("Info_Pic"));
    setModal(true);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // Drawn at the label's size with its proportions kept (fitPicture): a
    // stretched picture would show the stone out of shape beside the details.
    Image1->setAlignment(Qt::AlignCenter);
    // Ignored: the pixmap fitPicture sets does not feed back into the label's size. The layout
    // alone decides the room, and fitting the picture cannot grow the window.
    Image1->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    // Resize events of the label reach eventFilter, which refits the picture to the new room.
    Image1->installEventFilter(this);
    Image1->setToolTip(QStringLiteral(" Right - click to save"));
    Image1->setContextMenuPolicy(Qt::CustomContextMenu);
    // With the Ignored policy, the label may shrink below its pixmap down to one pixel; the
    // picture is then scaled down to match.
    Image1->setMinimumSize(1, 1);
    outer->addWidget(Image1, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QAction* saveAs = PopupMenu1->addAction(QStringLiteral("Save as"));
    saveAs->setObjectName(QStringLiteral("Saveas1"));
    connect(saveAs, &QAction::triggered, this, &TInfo_Pic::Saveas1Click);
    // pos is in the label's coordinates, so it is mapped to the screen before the menu pops up.
    connect(Image1, &QLabel::customContextMenuRequested, this,
            [this](const QPoint& pos) { PopupMenu1->popup(Image1->mapToGlobal(pos)); });

    // The stone's data, shown by the print use only.
    panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("panel"));
    auto* column = new QVBoxLayout(panel);
    m_details = new QWidget(panel);
    auto* form = new QFormLayout(m_details);
    auto label = [&](const QString& name, const QString& text) {
        auto* l = new QLabel(text, m_details);
        l->setObjectName(name);
        return l;
    };
    auto line = [&](const QString& name) {
        auto* e = new QLineEdit(m_details);
        e->setObjectName(name);
        e->setReadOnly(true);
        return e;
    };
    auto memo = [&](const QString& name) {
        auto* m = new QPlainTextEdit(m_details);
        m->setObjectName(name);
        m->setReadOnly(true);
        m->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        m->setMaximumHeight(60);
        return m;
    };
    auto* title1 = label(QStringLiteral("sLabel1"), QStringLiteral("Stone Info"));
    QFont bold = title1->font();
    bold.setBold(true);
    title1->setFont(bold);
    form->addRow(title1);
    Image2 = new QLabel(m_details);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setFixedSize(16, 16);
    Image2->setScaledContents(true);
    EdName = memo(QStringLiteral("EdName"));
    EdName->setMaximumHeight(40);
    EdColor = line(QStringLiteral("EdColor"));
    EdCatalog = line(QStringLiteral("EdCatalog"));
    EdCountry = line(QStringLiteral("EdCountry"));
    auto* countryRow = new QHBoxLayout;
    countryRow->addWidget(Image2);
    countryRow->addWidget(EdCountry, 1);
    EDRecom = memo(QStringLiteral("EDRecom"));
    EdSynon = memo(QStringLiteral("EdSynon"));
    EdDes = memo(QStringLiteral("EdDes"));
    EdDes->setMaximumHeight(120);
    form->addRow(label(QStringLiteral("lbStoneName"), QStringLiteral("Name:")), EdName);
    form->addRow(label(QStringLiteral("lbColor"), QStringLiteral("Color:")), EdColor);
    form->addRow(label(QStringLiteral("lbCatalog"), QStringLiteral("Catalog:")), EdCatalog);
    form->addRow(label(QStringLiteral("lbCountry"), QStringLiteral("Country:")), countryRow);
    form->addRow(label(QStringLiteral("lblRecommendedUsage"), QStringLiteral("Recommended Usage:")), EDRecom);
    form->addRow(label(QStringLiteral("lbSynonyms"), QStringLiteral("Synonyms:")), EdSynon);
    form->addRow(EdDes);
    auto* title2 = label(QStringLiteral("sLabel2"), QStringLiteral("Testing:"));
    title2->setFont(bold);
    form->addRow(title2);
    EdCompress = line(QStringLiteral("EdCompress"));
    EdWater = line(QStringLiteral("EdWater"));
    EdBulk = line(QStringLiteral("EdBulk"));
    EdFlex = line(QStringLiteral("EdFlex"));
    form->addRow(label(QStringLiteral("lbCompressiveStrength"), QStringLiteral("CompressiveStrength:")), EdCompress);
    form->addRow(label(QStringLiteral("lbWaterAbsorption"), QStringLiteral("Water Absorption:")), EdWater);
    form->addRow(label(QStringLiteral("lbBulkDensity"), QStringLiteral("BulkDensity:")), EdBulk);
    form->addRow(label(QStringLiteral("lbFlexuralStrength"), QStringLiteral("FlexuralStrength:")), EdFlex);
    column->addWidget(m_details);
    column->addStretch(1);
    sBitBtn1 = new QPushButton(QStringLiteral("Print"), panel);
    sBitBtn1->setObjectName(QStringLiteral("sBitBtn1"));
    column->addWidget(sBitBtn1, 0, Qt::AlignRight);
    connect(sBitBtn1, &QPushButton::clicked, this, &TInfo_Pic::sBitBtn1Click);
    outer->addWidget(panel);
    m_details->hide();
    panel->hide();
}

TInfo_Pic::~TInfo_Pic() = default;

void TInfo_Pic::loadPicture(const QString& path)
{
    // If readImage throws, m_picture keeps its previous image and nothing is refitted.
    m_picture = readImage(path);
    fitPicture();
}

// Example: an 800x600 picture in a 400x400 room is set as 400x300, its shape kept. An empty room
// (before the first layout) or a room of exactly the picture's size gets the picture unscaled, so
// no smooth scaling is done for nothing.
void TInfo_Pic::fitPicture()
{
    if (m_picture.isNull())
        return;
    const QSize room = Image1->contentsRect().size();
    if (room.isEmpty() || room == m_picture.size()) {
        Image1->setPixmap(QPixmap::fromImage(m_picture));
        return;
    }
    Image1->setPixmap(QPixmap::fromImage(m_picture.scaled(room, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

bool TInfo_Pic::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == Image1 && event->type() == QEvent::Resize)
        fitPicture();
    // The base result is returned so the resize still reaches the label.
    return QDialog::eventFilter(watched, event);
}

// With zero outer margins and the panel hidden, the label fills the fixed window. Its room then
// equals the picture's size, so fitPicture sets it unscaled. If loading throws, the title and size
// are left unchanged.
void TInfo_Pic::Init(const QString& path, const QString& Titles)
{
    loadPicture(path);
    setWindowTitle(Titles);
    panel->hide();
    sBitBtn1->hide();
    // The window is exactly the picture's size.
    setFixedSize(m_picture.size());
}

void TInfo_Pic::Init2(const QString& path, ClientDataSet* ProductCds)
{
    loadPicture(path);
    // The title is the language file's ("PrintTitle"), set when the window is shown.
    setWindowTitle(QStringLiteral("Print"));
    panel->show();
    sBitBtn1->show();
    // The label's minimum keeps the picture from being squeezed away by the details column when
    // the window is made small.
    Image1->setMinimumSize(320, 240);
    resize(960, 560); // room for the picture in its shape beside the details
    // Without a usable record only the picture and the print button show; m_details stays hidden.
    if (!ProductCds || !ProductCds->isActive() || ProductCds->isEmpty())
        return;
    m_details->show();
    // The printout shows the texts as the record holds them.
    const StoneDetails stone = StoneDetails::read(*ProductCds, LanguageFlag == 1, StoneDetails::Text::AsStored);
    EdName->setPlainText(stone.name);
    EdCountry->setText(stone.country);
    EdCatalog->setText(stone.catalog);
    EdColor->setText(stone.color);
    EdDes->setPlainText(stone.description);
    EdSynon->setPlainText(stone.synonyms);
    EDRecom->setPlainText(stone.recommendedUsage);
    EdBulk->setText(stone.density);
    EdWater->setText(stone.waterAbsorption);
    EdCompress->setText(stone.compressiveStrength);
    EdFlex->setText(stone.flexuralStrength);
    // The flag is read last and throws like the picture does, after the text fields are already
    // filled.
    Image2->setPixmap(QPixmap::fromImage(readImage(stone.flagFile)));
}

// Runs on every show, so texts follow a change of LanguageFlag between shows. The print title
// replaces the provisional one only while the panel is shown; an empty translation keeps "Print".
void TInfo_Pic::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    lmProductInfoManager.setCurrentLanguageIndex(LanguageFlag);
    lmProductInfoManager.translateComponents(this);
    if (!panel->isHidden()) {
        const QString title = translate(QStringLiteral("PrintTitle"));
        if (!title.isEmpty())
            setWindowTitle(title);
    }
    if (LanguageFlag == 1) {
        const QString glyph = ProgramFolder::file(QStringLiteral("Mui/2052/print.png"));
        if (QFileInfo::exists(glyph))
            sBitBtn1->setIcon(QIcon(glyph));
    }
    // Scroll bars show only on memos with more than one line by the document's count; that count
    // exists only once Init2 has filled them.
    for (QPlainTextEdit* memo : {EDRecom, EdSynon, EdDes}) {
        memo->setVerticalScrollBarPolicy(memo->document()->lineCount() > 1 ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
    }
    panel->setFocus();
}

// Example: a 960x560 window on a 4800x6000 page fits as 4800x2800, so the scale is 5.0. qMax keeps
// a zero-width window from dividing by zero. The button's earlier visibility is put back
// afterwards.
void TInfo_Pic::renderPrintout(QPainter& painter, const QRect& page)
{
    const bool buttonShown = !sBitBtn1->isHidden();
    sBitBtn1->hide();
    QSize fitted = size();
    fitted.scale(page.size(), Qt::KeepAspectRatio);
    const double scale = double(fitted.width()) / double(qMax(1, width()));
    painter.save();
    painter.translate(page.topLeft());
    painter.scale(scale, scale);
    render(&painter, QPoint(), QRegion(), QWidget::DrawChildren | QWidget::DrawWindowBackground);
    // Restoring leaves the caller's painter untransformed for anything it draws next.
    painter.restore();
    sBitBtn1->setVisible(buttonShown);
}

void TInfo_Pic::printTo(QPrinter& printer)
{
    // The painter starts the print job on the printer; its viewport is the page in device pixels.
    QPainter painter(&printer);
    renderPrintout(painter, painter.viewport());
}

void TInfo_Pic::sBitBtn1Click()
{
    // The window closes after the printer choice, whether or not anything was printed.
    sBitBtn1->hide();
    // The window is printed as it looks: its own resolution is all the page needs.
    QPrinter printer(QPrinter::ScreenResolution);
    if (PrinterChoice::choose(printer, this))
        printTo(printer);
    close();
}

// Returns true only when the file was written. A cancelled dialog (empty name) returns false with
// no message.
bool TInfo_Pic::Saveas1Click()
{
    const QString file = FileDialogs::savePictureFileName(this, windowTitle());
    if (file.isEmpty())
        return false;
    // The format follows the chosen file name.
    if (m_picture.isNull() || !m_picture.save(file)) {
        // A picture that was not written is said so, never passed over.
        MessageBox::error(this, LanguageFlag == 1 ? QStringLiteral("图片无法保存到 %1。").arg(file)
                                                  : QStringLiteral("The picture could not be saved to %1.").arg(file));
        return false;
    }
    return true;
}
