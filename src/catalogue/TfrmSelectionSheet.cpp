/*
 * Collects a sheet's options from the dialog, runs a SheetJob thread on the shown stones, and acts
 * on its result when the thread finishes. Each button calls start with a path and a Then value.
 * start records the Then value, builds the job, and disables the inputs. The job's progress signal
 * drives the label and bar. jobFinished then cancels, paints to a printer or preview, reports a
 * failed write, hands the file to the mail program, or reports it saved. Only one job exists at a
 * time, held in m_job; closing or destroying the dialog cancels it and waits for its thread.
 */
#include "catalogue/TfrmSelectionSheet.h"

#include "catalogue/CatalogueLog.h"
#include "catalogue/PrinterChoice.h"
#include "catalogue/SheetJob.h"
#include "catalogue/SheetPainter.h"
#include "platform/Connectivity.h"
#include "platform/DataLocation.h"
#include "platform/Exception.h"
#include "platform/MailAttachment.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
// The built-in texts of the dialog's run-time keys, in English.
QString builtIn(const QString& key)
{
    // English fallback texts, used when the language files give nothing for a key; an unknown key
    // gives an empty string.
    static const QHash<QString, QString> texts{
        {QStringLiteral("DefaultTitle"), QStringLiteral("Stone selection")},
        {QStringLiteral("PaperA4"), QStringLiteral("A4")},
        {QStringLiteral("PaperLetter"), QStringLiteral("Letter")},
        {QStringLiteral("LayoutOne"), QStringLiteral("One stone per page")},
        {QStringLiteral("LayoutGrid"), QStringLiteral("Six stones per page (2 × 3)")},
        {QStringLiteral("LanguageEnglish"), QStringLiteral("English")},
        {QStringLiteral("LanguageChinese"), QStringLiteral("Chinese")},
        {QStringLiteral("LanguageBoth"), QStringLiteral("Both names")},
        {QStringLiteral("StoneCount"), QStringLiteral("%1 stones")},
        {QStringLiteral("StepSuppliers"), QStringLiteral("Asking the portal for suppliers…")},
        {QStringLiteral("StepPictures"), QStringLiteral("Downloading pictures…")},
        {QStringLiteral("StepPages"), QStringLiteral("Writing the pages…")},
        {QStringLiteral("SheetSaved"), QStringLiteral("The selection sheet has been saved.")},
        {QStringLiteral("SheetCancelled"), QStringLiteral("Cancelled: no file was written.")},
        {QStringLiteral("SheetNotSaved"), QStringLiteral("The selection sheet could not be saved: %1")},
        {QStringLiteral("SheetFolderOpened"),
         QStringLiteral("No mail program could be opened: the folder with the sheet is open, attach it from there.")},
        {QStringLiteral("SheetNotSent"),
         QStringLiteral("Neither a mail program nor the folder could be opened. The sheet is at %1")},
        {QStringLiteral("SheetSubject"), QStringLiteral("Stone selection")},
    };
    return texts.value(key);
}
} // namespace

TfrmSelectionSheet::TfrmSelectionSheet(QWidget* parent)
    : QDialog(parent),
      m_language(QStringLiteral("Mui\\1033\\EnSelectionSheet"), QStringLiteral("Mui\\2052\\SelectionSheet"))
{
    setObjectName(QStringLiteral("TfrmSelectionSheet"));
    // The language index is set before the window is built, since buildWindow already fetches
    // texts through translate.
    m_language.setCurrentLanguageIndex(LanguageFlag);
    buildWindow();
    // Runs after buildWindow so that every widget it translates already exists.
    m_language.translateComponents(this);
}

TfrmSelectionSheet::~TfrmSelectionSheet()
{
    // A QThread must not be destroyed while running; the job is parented to the dialog, so it is
    // cancelled and its thread awaited before QObject deletes it.
    if (m_job) {
        m_job->cancel();
        m_job->wait();
    }
}

QString TfrmSelectionSheet::translate(const QString& key) const
{
    const QString text = m_language.translate(key);
    // An empty text from the language files falls back to English, e.g. a missing "StoneCount"
    // gives "%1 stones".
    return text.isEmpty() ? builtIn(key) : text;
}

void TfrmSelectionSheet::buildWindow()
{
    setWindowTitle(QStringLiteral("Selection sheet"));
    auto* column = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(QString::fromUtf8(text), this);
        l->setObjectName(QString::fromLatin1(name));
        return l;
    };
    edtTitle = new QLineEdit(this);
    edtTitle->setObjectName(QStringLiteral("edtTitle"));
    edtTitle->setText(translate(QStringLiteral("DefaultTitle")));
    edtClient = new QLineEdit(this);
    edtClient->setObjectName(QStringLiteral("edtClient"));
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setFixedHeight(70);
    cbbLayout = new QComboBox(this);
    cbbLayout->setObjectName(QStringLiteral("cbbLayout"));
    // Each item carries its enum value as data, which options() reads back through currentData;
    // the grid layout is listed first and so is the default.
    cbbLayout->addItem(translate(QStringLiteral("LayoutGrid")), int(SheetArrangement::Grid2x3));
    cbbLayout->addItem(translate(QStringLiteral("LayoutOne")), int(SheetArrangement::OnePerPage));
    cbbPaper = new QComboBox(this);
    cbbPaper->setObjectName(QStringLiteral("cbbPaper"));
    cbbPaper->addItem(translate(QStringLiteral("PaperA4")), int(QPageSize::A4));
    cbbPaper->addItem(translate(QStringLiteral("PaperLetter")), int(QPageSize::Letter));
    cbbLanguage = new QComboBox(this);
    cbbLanguage->setObjectName(QStringLiteral("cbbLanguage"));
    cbbLanguage->addItem(translate(QStringLiteral("LanguageEnglish")), int(SheetLanguage::English));
    cbbLanguage->addItem(translate(QStringLiteral("LanguageChinese")), int(SheetLanguage::Chinese));
    cbbLanguage->addItem(translate(QStringLiteral("LanguageBoth")), int(SheetLanguage::Both));
    // The names language starts at the program's language: LanguageFlag 1 picks the Chinese item,
    // any other value English.
    cbbLanguage->setCurrentIndex(LanguageFlag == 1 ? 1 : 0);
    chkSuppliers = new QCheckBox(QStringLiteral("Include suppliers from the portal"), this);
    chkSuppliers->setObjectName(QStringLiteral("chkSuppliers"));
    form->addRow(label("lblTitle", "Title"), edtTitle);
    form->addRow(label("lblClient", "Client"), edtClient);
    form->addRow(label("lblNote", "Note"), memNote);
    form->addRow(label("lblLayout", "Layout"), cbbLayout);
    form->addRow(label("lblPaper", "Paper"), cbbPaper);
    form->addRow(label("lblLanguage", "Names"), cbbLanguage);
    form->addRow(QString(), chkSuppliers);
    column->addLayout(form);

    lblStones = new QLabel(this);
    lblStones->setObjectName(QStringLiteral("lblStones"));
    column->addWidget(lblStones);
    auto* progressRow = new QHBoxLayout;
    lblState = new QLabel(this);
    lblState->setObjectName(QStringLiteral("lblState"));
    pbSheet = new QProgressBar(this);
    pbSheet->setObjectName(QStringLiteral("pbSheet"));
    pbSheet->setFormat(QStringLiteral("%p%"));
    pbSheet->hide();
    progressRow->addWidget(lblState, 1);
    progressRow->addWidget(pbSheet, 1);
    column->addLayout(progressRow);

    auto* buttons = new QHBoxLayout;
    auto button = [&](const char* name, const char* text, void (TfrmSelectionSheet::*handler)()) {
        auto* b = new QPushButton(QString::fromUtf8(text), this);
        b->setObjectName(QString::fromLatin1(name));
        // Without this, a focused or default push button in the dialog would be pressed by Enter
        // typed in the title or client box.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, handler);
        buttons->addWidget(b);
        return b;
    };
    btnSave = button("btnSave", "Save PDF…", &TfrmSelectionSheet::btnSaveClick);
    btnPrint = button("btnPrint", "Print…", &TfrmSelectionSheet::btnPrintClick);
    btnPreview = button("btnPreview", "Preview…", &TfrmSelectionSheet::btnPreviewClick);
    btnSend = button("btnSend", "Send…", &TfrmSelectionSheet::btnSendClick);
    buttons->addStretch(1);
    btnCancel = button("btnCancel", "Cancel", &TfrmSelectionSheet::btnCancelClick);
    column->addLayout(buttons);
    resize(520, 420);
}

void TfrmSelectionSheet::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Recounts on every show, in the program's language.
    lblStones->setText(translate(QStringLiteral("StoneCount")).arg(m_stones.size()));
}

void TfrmSelectionSheet::setStones(const QStringList& materialIds)
{
    setStones(SheetStone::readCatalogue(materialIds));
}

void TfrmSelectionSheet::setStones(QVector<SheetStone> stones)
{
    m_stones = std::move(stones);
    lblStones->setText(translate(QStringLiteral("StoneCount")).arg(m_stones.size()));
    // Save, print, preview and send need at least one stone.
    for (QPushButton* b : {btnSave, btnPrint, btnPreview, btnSend})
        b->setEnabled(!m_stones.isEmpty());
}

void TfrmSelectionSheet::open(QWidget* parent, const QStringList& materialIds)
{
    auto* dialog = new TfrmSelectionSheet(parent);
    // The dialog frees itself when closed, so the caller keeps no pointer.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    try {
        dialog->setStones(materialIds);
    } catch (const Exception& e) {
        // A failed catalogue read deletes the dialog before it is ever shown, and the error goes
        // over the parent instead.
        delete dialog;
        MessageBox::error(parent, e.message());
        return;
    }
    // Modal to its window, without a nested event loop.
    dialog->setWindowModality(Qt::WindowModal);
    dialog->show();
}

bool TfrmSelectionSheet::isWorking() const
{
    // m_job is a QPointer, so it also reads null once the job object has been destroyed.
    return m_job != nullptr;
}

SheetOptions TfrmSelectionSheet::options() const
{
    SheetOptions options;
    options.title = edtTitle->text().trimmed();
    options.client = edtClient->text().trimmed();
    options.note = memNote->toPlainText().trimmed();
    options.arrangement = SheetArrangement(cbbLayout->currentData().toInt());
    options.paper = QPageSize::PageSizeId(cbbPaper->currentData().toInt());
    options.language = SheetLanguage(cbbLanguage->currentData().toInt());
    options.suppliers = chkSuppliers->isChecked();
    options.date = QDate::currentDate();
    return options;
}

SheetTexts TfrmSelectionSheet::sheetTexts() const
{
    // Both names: the words in the program's language.
    const SheetLanguage language = SheetLanguage(cbbLanguage->currentData().toInt());
    // Both names takes the words from the program's language: Both with LanguageFlag 1 loads
    // Chinese texts, Both with 0 English ones.
    const bool chinese = language == SheetLanguage::Chinese || (language == SheetLanguage::Both && LanguageFlag == 1);
    return SheetTexts::load(chinese);
}

// ---------------------------------------------------------------- the work

void TfrmSelectionSheet::start(const QString& path, Then then)
{
    // A second start while a job runs is ignored; the buttons are disabled then as well.
    if (m_job)
        return;
    m_then = then;
    // The job gets the options, texts and stones as they stand now, plus whether the machine is
    // connected at this moment, and is parented to the dialog.
    auto* job = new SheetJob(options(), sheetTexts(), m_stones, path, Connectivity::isConnected(), this);
    m_job = job;
    // The job emits from its own thread, so this auto connection is queued and showProgress runs
    // on the window's thread.
    connect(job, &SheetJob::progress, this,
            [this](SheetJob::Step step, int done, int total) { showProgress(int(step), done, total); });
    connect(job, &QThread::finished, this, &TfrmSelectionSheet::jobFinished);
    setWorking(true);
    // Started only after the connections, so no progress or finished signal can be missed.
    job->start();
}

void TfrmSelectionSheet::showProgress(int step, int done, int total)
{
    static const char* const keys[] = {"StepSuppliers", "StepPictures", "StepPages"};
    // Steps outside 0..2 are clamped, e.g. step 3 shows "StepPages" and -1 "StepSuppliers".
    lblState->setText(translate(QString::fromLatin1(keys[std::clamp(step, 0, 2)])));
    // A total of 0 would give the range 0..0, which shows a busy bar; max keeps it determinate at
    // 0..1.
    pbSheet->setRange(0, std::max(1, total));
    pbSheet->setValue(done);
}

void TfrmSelectionSheet::setWorking(bool working)
{
    for (QPushButton* b : {btnSave, btnPrint, btnPreview, btnSend})
        b->setEnabled(!working && !m_stones.isEmpty());
    for (QWidget* w :
         std::initializer_list<QWidget*>{edtTitle, edtClient, memNote, cbbLayout, cbbPaper, cbbLanguage, chkSuppliers})
        w->setEnabled(!working);
    pbSheet->setVisible(working);
    if (working) {
        // A busy bar until the job's first progress sets a real range.
        pbSheet->setRange(0, 0);
        lblState->clear();
    }
}

void TfrmSelectionSheet::jobFinished()
{
    SheetJob* job = m_job;
    if (!job)
        return;
    // QThread::finished is sent just before the thread really ends, so waiting makes sure it has
    // stopped before the job is released.
    job->wait();
    m_job = nullptr;
    // deleteLater defers the deletion to the event loop, so job stays usable for the rest of this
    // method.
    job->deleteLater();
    setWorking(false);
    const SheetWriter::Result result = job->result();
    // Either the writer's own result or the job's cancel flag counts as cancelled; nothing is
    // printed, sent or reported saved then.
    if (result.cancelled || job->isCancelled()) {
        lblState->setText(translate(QStringLiteral("SheetCancelled")));
        return;
    }
    if (m_then == Then::Print || m_then == Then::Preview) {
        // The suppliers the job asked for go into the printed pages too.
        m_stones = job->stones();
        lblState->clear();
        QPrinter printer(QPrinter::HighResolution);
        if (m_then == Then::Preview) {
            // The preview calls paintRequested whenever it needs pages, and each time printPages
            // paints them afresh on this thread.
            QPrintPreviewDialog preview(&printer, this);
            preview.setObjectName(QStringLiteral("SheetPreview"));
            connect(&preview, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter* p) { printPages(*p); });
            preview.exec();
            return;
        }
        // Nothing is printed when the printer choice is declined.
        if (PrinterChoice::choose(printer, this))
            printPages(printer);
        return;
    }
    // Save and send both need the written file; result.error fills the message.
    if (!result.written) {
        lblState->clear();
        MessageBox::error(this, translate(QStringLiteral("SheetNotSaved")).arg(result.error));
        return;
    }
    if (m_then == Then::Send) {
        lblState->clear();
        const auto outcome = MailAttachment::send(
            job->path(), options().title.isEmpty() ? translate(QStringLiteral("SheetSubject")) : options().title);
        // Folder means the sheet's folder was opened instead of a mail program; any other outcome
        // besides Failed shows nothing.
        if (outcome == MailAttachment::Outcome::Folder)
            MessageBox::information(this, translate(QStringLiteral("SheetFolderOpened")));
        else if (outcome == MailAttachment::Outcome::Failed)
            MessageBox::error(this, translate(QStringLiteral("SheetNotSent")).arg(job->path()));
        return;
    }
    lblState->setText(translate(QStringLiteral("SheetSaved")));
}

void TfrmSelectionSheet::printPages(QPrinter& printer)
{
    const SheetPainter painter(options(), sheetTexts(), m_stones);
    // Full-page mode makes the painter's coordinates start at the paper's edge rather than at the
    // printable area.
    printer.setFullPage(true);
    painter.paintAll(printer);
}

// ---------------------------------------------------------------- buttons

namespace {
QString suggestedFileName(const SheetOptions& options)
{
    // The title, with " - " and the client appended when a client is given.
    QString name = options.client.isEmpty() ? options.title : options.title + QStringLiteral(" - ") + options.client;
    // Characters no file system takes are left out.
    static const QString refused = QStringLiteral("\\/:*?\"<>|");
    QString plain;
    for (const QChar c : std::as_const(name)) {
        // Also drops control characters below 0x20, such as a tab or newline typed into the
        // note-less fields.
        if (!refused.contains(c) && c.unicode() >= 0x20)
            plain += c;
    }
    plain = plain.trimmed();
    // A name made only of refused characters or spaces falls back to "Selection".
    if (plain.isEmpty())
        plain = QStringLiteral("Selection");
    // E.g. title "Lobby" and client "Hall: 2" give "Lobby - Hall 2", then the date as yyyy-MM-dd,
    // then ".pdf".
    return plain + options.date.toString(QStringLiteral(" yyyy-MM-dd")) + QStringLiteral(".pdf");
}
} // namespace

void TfrmSelectionSheet::btnSaveClick()
{
    QString path = FileDialogs::savePdfFileName(this, suggestedFileName(options()));
    // An empty path means the file dialog was cancelled.
    if (path.isEmpty())
        return;
    // Adds the extension only when missing; the case-insensitive check keeps "plan.PDF" as it is.
    if (!path.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        path += QStringLiteral(".pdf");
    start(path, Then::Nothing);
}

void TfrmSelectionSheet::btnPrintClick()
{
    // No path: jobFinished paints the pages itself from the stones the job returns.
    start(QString(), Then::Print);
}

void TfrmSelectionSheet::btnPreviewClick()
{
    start(QString(), Then::Preview);
}

void TfrmSelectionSheet::btnSendClick()
{
    // Sending writes the sheet into the program's data folder under "Sheets/", created here when
    // it does not exist, with the same suggested name as a save.
    const QString folder = DataLocation::writeFolder(QStringLiteral("Sheets/"));
    QDir().mkpath(folder);
    start(folder + suggestedFileName(options()), Then::Send);
}

void TfrmSelectionSheet::btnCancelClick()
{
    if (m_job) {
        // Cancel during a job only cancels it, and a second Cancel then closes the dialog.
        m_job->cancel(); // the window stays; jobFinished says it was cancelled
        return;
    }
    close();
}

void TfrmSelectionSheet::closeEvent(QCloseEvent* event)
{
    if (m_job) {
        // Nothing of the job reaches the window after this; it stops at the next stone, picture or page.
        disconnect(m_job, nullptr, this, nullptr);
        m_job->cancel();
        m_job->wait();
        m_job->deleteLater();
        // Cleared so the destructor finds no job left to cancel.
        m_job = nullptr;
    }
    QDialog::closeEvent(event);
}
