#include "member/TfrmOutbox.h"

#include "member/MemberLog.h"
#include "platform/DiagnosticLog.h"
#include "platform/Exception.h"
#include "platform/QtTranslation.h"
#include "services/Outbox.h"
#include "ui/MessageBox.h"
#include "ui/SharedState.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace {
enum Column
{
    KindColumn,
    CreatedColumn,
    AttemptsColumn,
    LastErrorColumn,
    ColumnCount,
};
} // namespace

TfrmOutbox::TfrmOutbox(Outbox* outbox, QWidget* parent)
    : QDialog(parent), m_outbox(outbox),
      lmOutboxManager(QStringLiteral("Mui\\1033\\EnBrisova"), QStringLiteral("Mui\\2052\\Tamsker"))
{
    setObjectName(QStringLiteral("frmOutbox"));
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("Messages waiting to be sent"));
    lmOutboxManager.setCurrentLanguageIndex(LanguageFlag);

    auto* column = new QVBoxLayout(this);
    gridOutbox = new QTableWidget(0, ColumnCount, this);
    gridOutbox->setObjectName(QStringLiteral("gridOutbox"));
    gridOutbox->setHorizontalHeaderLabels(
        {translate(QStringLiteral("OutboxKind")), translate(QStringLiteral("OutboxCreated")),
         translate(QStringLiteral("OutboxAttempts")), translate(QStringLiteral("OutboxLastError"))});
    gridOutbox->setSelectionBehavior(QAbstractItemView::SelectRows);
    gridOutbox->setSelectionMode(QAbstractItemView::SingleSelection);
    gridOutbox->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridOutbox->verticalHeader()->hide();
    gridOutbox->horizontalHeader()->setStretchLastSection(true);
    column->addWidget(gridOutbox, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btnSendNow = new QPushButton(QStringLiteral("Send now"), this);
    btnSendNow->setObjectName(QStringLiteral("btnSendNow"));
    btnDelete = new QPushButton(QStringLiteral("Delete"), this);
    btnDelete->setObjectName(QStringLiteral("btnDelete"));
    btnClose = new QPushButton(QStringLiteral("Close"), this);
    btnClose->setObjectName(QStringLiteral("btnClose"));
    buttons->addWidget(btnSendNow);
    buttons->addWidget(btnDelete);
    buttons->addWidget(btnClose);
    column->addLayout(buttons);
    resize(640, 300);

    connect(btnSendNow, &QPushButton::clicked, this, &TfrmOutbox::btnSendNowClick);
    connect(btnDelete, &QPushButton::clicked, this, &TfrmOutbox::btnDeleteClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    connect(gridOutbox, &QTableWidget::itemSelectionChanged, this, &TfrmOutbox::updateButtons);
    if (outbox) {
        connect(outbox, &Outbox::changed, this, &TfrmOutbox::refresh);
        connect(outbox, &Outbox::sendingChanged, this, &TfrmOutbox::updateButtons);
    }
    lmOutboxManager.translateComponents(this);
    refresh();
}

TfrmOutbox::~TfrmOutbox() = default;

void TfrmOutbox::refresh()
{
    const qint64 selected =
        gridOutbox->currentRow() >= 0 && gridOutbox->item(gridOutbox->currentRow(), KindColumn)
            ? gridOutbox->item(gridOutbox->currentRow(), KindColumn)->data(Qt::UserRole).toLongLong()
            : 0;
    QList<OutboxEntry> entries;
    try {
        if (m_outbox)
            entries = m_outbox->entries();
    } catch (const Exception& e) {
        DiagnosticLog::error(lcMember(), DiagnosticLog::where(u"TfrmOutbox", u"refresh"), e);
    }
    const QLocale locale = QtTranslation::locale(LanguageFlag);
    gridOutbox->setRowCount(int(entries.size()));
    for (int row = 0; row < entries.size(); ++row) {
        const OutboxEntry& e = entries[row];
        // The kinds are the service's operation names; the user reads them in words.
        auto* kind = new QTableWidgetItem(translate(QStringLiteral("OutboxKind") + e.kind));
        kind->setData(Qt::UserRole, e.id);
        gridOutbox->setItem(row, KindColumn, kind);
        gridOutbox->setItem(row, CreatedColumn,
                            new QTableWidgetItem(locale.toString(e.created.toLocalTime(), QLocale::ShortFormat)));
        gridOutbox->setItem(row, AttemptsColumn, new QTableWidgetItem(QString::number(e.attempts)));
        gridOutbox->setItem(row, LastErrorColumn, new QTableWidgetItem(e.lastError));
        if (e.id == selected)
            gridOutbox->selectRow(row);
    }
    gridOutbox->resizeColumnsToContents();
    updateButtons();
}

void TfrmOutbox::updateButtons()
{
    const bool sending = m_outbox && m_outbox->isSending();
    btnSendNow->setEnabled(m_outbox && !sending && gridOutbox->rowCount() > 0);
    btnDelete->setEnabled(m_outbox && !gridOutbox->selectedItems().isEmpty());
}

void TfrmOutbox::btnSendNowClick()
{
    if (m_outbox)
        m_outbox->sendNow();
    updateButtons();
}

void TfrmOutbox::btnDeleteClick()
{
    const int row = gridOutbox->currentRow();
    if (!m_outbox || row < 0 || !gridOutbox->item(row, KindColumn))
        return;
    if (!MessageBox::question(this, translate(QStringLiteral("OutboxDeleteQuestion"))))
        return;
    try {
        m_outbox->remove(gridOutbox->item(row, KindColumn)->data(Qt::UserRole).toLongLong());
    } catch (const Exception& e) {
        DiagnosticLog::error(lcMember(), DiagnosticLog::where(u"TfrmOutbox", u"btnDeleteClick"), e);
        MessageBox::error(this, e.message());
    }
}
