#include "ui/SetViewPage.h"

#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/ProgramTexts.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

namespace {
SetViewPage::PictureSetter& pictureSetter()
{
    static SetViewPage::PictureSetter setter;
    return setter;
}

QStringList splitList(const QString& list)
{
    QStringList names;
    for (const QString& name : list.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        if (!name.trimmed().isEmpty())
            names << name.trimmed();
    }
    return names;
}
} // namespace

SetViewPage::SetViewPage(QObject* owner) : QObject(owner) {}

SetViewPage::~SetViewPage()
{
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
}

void SetViewPage::setPictureSetter(PictureSetter setter)
{
    pictureSetter() = std::move(setter);
}

int SetViewPage::tagOf(const QObject* control)
{
    const QVariant tag = control ? control->property("Tag") : QVariant();
    return tag.isValid() ? tag.toInt() : -1;
}

void SetViewPage::init(CardView* View, ClientDataSet* CauseCds, int PerPageItemCount, const QString& ShowFieldsList,
                       const QString& PicUrlField, QWidget* ControlPanel, QProgressBar* Bar, const QString& HtmlField,
                       bool OnLine, int HandPointRowIndex, const QString& ShowDateField, QPushButton* PriorButton,
                       QPushButton* NextButton)
{
    // Any failure leaves the pager as far as it got; nothing is reported.
    try {
        ACanFocusedEvent = false;
        APerPageItemCount = PerPageItemCount;
        if (PerPageItemCount <= 0 || !CauseCds)
            return;
        m_source.reset();
        m_sourceCount = 0;
        m_counting = false;
        ++m_countGeneration; // a count still on its way is for the source just dropped
        m_base = 0;
        if (!ACds)
            ACds = new ClientDataSet(this);
        if (CauseCds->isActive())
            ACds->setData(CauseCds->data()); // a snapshot; later changes to the source are not seen
        else
            ACds->close();
        if (!ControlPanel) {
            if (PriorButton)
                APriorPageButton = PriorButton;
            if (NextButton)
                ANextPageButton = NextButton;
        }
        bindCommon(View, CauseCds->recordCount(), PerPageItemCount, ShowFieldsList, PicUrlField, ControlPanel, Bar,
                   HtmlField, OnLine, HandPointRowIndex, ShowDateField);
        ViewSet();
    } catch (const std::exception&) {
    }
}

void SetViewPage::init(CardView* View, std::unique_ptr<Source> source, int PerPageItemCount,
                       const QString& ShowFieldsList, const QString& PicUrlField, QWidget* ControlPanel,
                       QProgressBar* Bar, const QString& HtmlField, bool OnLine, int HandPointRowIndex,
                       const QString& ShowDateField)
{
    try {
        ACanFocusedEvent = false;
        APerPageItemCount = PerPageItemCount;
        if (PerPageItemCount <= 0 || !source)
            return;
        m_source = std::move(source);
        m_base = 0;
        m_sourceCount = 0;
        if (!ACds)
            ACds = new ClientDataSet(this);
        ACds->close(); // holds the shown page once it is read
        const int generation = ++m_countGeneration;
        const int count = m_source->startCount(this, [this, generation](int n) { countArrived(generation, n); });
        // Until a count on its way arrives, the first page stands for the whole.
        m_counting = count < 0;
        m_sourceCount = m_counting ? PerPageItemCount : count;
        bindCommon(View, m_sourceCount, PerPageItemCount, ShowFieldsList, PicUrlField, ControlPanel, Bar, HtmlField,
                   OnLine, HandPointRowIndex, ShowDateField);
        ViewSet();
    } catch (const std::exception&) {
        // A source that cannot be counted shows nothing.
        if (ACardView)
            ACardView->setDataSet(nullptr);
        setIndicator(QStringLiteral("0/0"));
    }
}

void SetViewPage::showWaiting(CardView* View, QWidget* ControlPanel)
{
    m_source.reset();
    ++m_countGeneration; // a count still on its way is for the source just dropped
    m_counting = true;
    m_base = 0;
    m_sourceCount = 0;
    if (ACds)
        ACds->close();
    ACardView = View;
    if (ACardView)
        ACardView->setDataSet(nullptr);
    if (ControlPanel)
        bindControls(ControlPanel);
    // One page, the first: every page button is disabled.
    APageIndex = 0;
    APageCount = 1;
    updateButtons();
    setIndicator(ProgramTexts::text(QStringLiteral("Counting")));
}

void SetViewPage::bindCommon(CardView* View, int records, int PerPageItemCount, const QString& ShowFieldsList,
                             const QString& PicUrlField, QWidget* ControlPanel, QProgressBar* Bar,
                             const QString& HtmlField, bool OnLine, int HandPointRowIndex, const QString& ShowDateField)
{
    APerPageItemCount = PerPageItemCount;
    APageCount = pageCountOf(records);
    APageIndex = 0;
    ACardView = View;
    APicUrlField = PicUrlField;
    AShowFieldStr = ShowFieldsList;
    AHtmlField = HtmlField;
    AOnLine = OnLine;
    AClickIndex = HandPointRowIndex;
    AShowDateField = ShowDateField;
    ABar = Bar;
    if (ControlPanel)
        bindControls(ControlPanel);
}

int SetViewPage::recordCount() const
{
    if (m_source)
        return m_sourceCount;
    return ACds && ACds->isActive() ? ACds->recordCount() : 0;
}

int SetViewPage::position() const
{
    return m_base + (ACds && ACds->isActive() ? ACds->recNo() : 0);
}

void SetViewPage::moveTo(int recordNumber)
{
    if (ACds && ACds->isActive() && recordNumber - m_base >= 1 && recordNumber - m_base <= ACds->recordCount())
        ACds->setRecNo(recordNumber - m_base);
}

void SetViewPage::bindControls(QWidget* panel)
{
    // The first child of each kind with each tag fills that role; roles no child fills keep their binding.
    QPointer<QPushButton>* buttonRoles[] = {&AFristPageButton, &APriorPageButton, &ANextPageButton, &ALastPageButton,
                                            &AGoPageButton};
    bool buttonFound[5] = {false, false, false, false, false};
    bool editFound[2] = {false, false};
    const QList<QWidget*> children = panel->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    for (QWidget* child : children) {
        const int tag = tagOf(child);
        if (auto* button = qobject_cast<QPushButton*>(child)) {
            if (tag >= 0 && tag <= 4 && !buttonFound[tag]) {
                *buttonRoles[tag] = button;
                buttonFound[tag] = true;
            }
        } else if (auto* edit = qobject_cast<QLineEdit*>(child)) {
            if (tag == 0 && !editFound[0]) {
                AShowPageCountEdit = edit;
                editFound[0] = true;
            } else if (tag == 1 && !editFound[1]) {
                APageIndexEdit = edit;
                editFound[1] = true;
            }
        }
    }
}

int SetViewPage::pageCountOf(int records) const
{
    return records / APerPageItemCount + (records % APerPageItemCount != 0 ? 1 : 0);
}

void SetViewPage::showPosition(int record)
{
    setIndicator(QString::number(record) + QLatin1Char('/') +
                 (m_counting ? ProgramTexts::text(QStringLiteral("Counting")) : QString::number(recordCount())));
}

void SetViewPage::countArrived(int generation, int count)
{
    if (generation != m_countGeneration || !m_counting)
        return;
    m_counting = false;
    // A count that failed leaves the first page as the whole.
    if (count < 0)
        count = m_sourceCount;
    m_sourceCount = count;
    APageCount = pageCountOf(count);
    updateButtons();
    showPosition(qMax(1, position()));
}

void SetViewPage::setIndicator(const QString& text)
{
    if (AShowPageCountEdit)
        AShowPageCountEdit->setText(text);
}

void SetViewPage::ViewSet()
{
    try {
        if (APerPageItemCount == 0)
            return;
        if (recordCount() == 0) {
            if (ACardView)
                ACardView->setDataSet(nullptr);
            setIndicator(QStringLiteral("0/0"));
            return;
        }
        setIndicator(QStringLiteral("1/") + QString::number(recordCount()));
        installHandlers();
        updateButtons();
        loadPage(APageIndex);
        if (m_counting && ACds->isActive() && ACds->recordCount() < APerPageItemCount) {
            // A first page that is not full holds every record: counted.
            ++m_countGeneration;
            m_counting = false;
            m_sourceCount = ACds->recordCount();
            if (m_sourceCount == 0) {
                if (ACardView)
                    ACardView->setDataSet(nullptr);
                setIndicator(QStringLiteral("0/0"));
                return;
            }
        }
        showPosition(1);
        if (ACds->isActive())
            ACds->first();
    } catch (const std::exception&) {
    }
}

void SetViewPage::installHandlers()
{
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    if (ACardView) {
        ACardView->setEditKeyHandler([](QKeyEvent*) { return true; }); // no cell can be typed into
        m_connections << connect(ACardView, &CardView::mouseMoved, this, &SetViewPage::mouseMoved);
        m_connections << connect(ACardView, &CardView::focusedRecordChanged, this, &SetViewPage::focusChanged);
    }
    if (APageIndexEdit) {
        APageIndexEdit->removeEventFilter(this);
        APageIndexEdit->installEventFilter(this);
        m_filteredEdit = APageIndexEdit.data();
        m_connections << connect(APageIndexEdit, &QObject::destroyed, this, [this] { m_filteredEdit = nullptr; });
    }
    m_connections << connect(ACds, &ClientDataSet::afterDelete, this, &SetViewPage::afterDelete);
    for (QPushButton* button : {AFristPageButton.data(), APriorPageButton.data(), ANextPageButton.data(),
                                ALastPageButton.data(), AGoPageButton.data()}) {
        if (button)
            m_connections << connect(button, &QPushButton::clicked, this, [this, button] { buttonClicked(button); });
    }
}

bool SetViewPage::copyPage(int n)
{
    try {
        const int s = n * APerPageItemCount + 1;
        if (!ACds || recordCount() < s || n < 0)
            return false;
        if (m_source) {
            // Only this page is read; Cds holds it once it is read whole.
            ClientDataSet page;
            m_source->readPage(page, s - 1, APerPageItemCount);
            ACds->setData(page.data());
            m_base = s - 1;
        }
        if (!AShowCds)
            AShowCds = new ClientDataSet(this);
        if (AShowCds->fieldDefs() == ACds->fieldDefs()) {
            if (!AShowCds->isActive())
                AShowCds->open();
            AShowCds->emptyDataSet();
        } else {
            // First page, or the source's fields changed: the shown page takes
            // them. It stays the same object, which the card view and the
            // picture library hold.
            AShowCds->close();
            AShowCds->clearFields();
            for (const FieldDef& def : ACds->fieldDefs())
                AShowCds->addField(def.name, def.type, def.size);
            AShowCds->createDataSet();
        }
        AShowCds->disableControls();
        const int c = qMin(APerPageItemCount, ACds->recordCount() - (s - m_base) + 1);
        if (c > 0)
            ACds->setRecNo(s - m_base);
        const int fields = ACds->fieldCount();
        try {
            for (int k = 0; k < c; ++k) {
                AShowCds->append();
                for (int i = 0; i < fields; ++i)
                    AShowCds->setValue(i, ACds->value(i));
                ACds->next();
            }
            AShowCds->post();
        } catch (...) {
            AShowCds->cancel();
            AShowCds->enableControls();
            throw;
        }
        AShowCds->enableControls();
        AShowCds->mergeChangeLog();
        AShowCds->first();
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

bool SetViewPage::loadPage(int n)
{
    if (AShowCds) {
        if (!AShowCds->isActive())
            AShowCds->open();
        AShowCds->first();
    }
    if (!copyPage(n))
        return false;
    if (ACardView)
        ACardView->setDataSet(nullptr);
    if (!AShowDateField.isEmpty()) {
        try {
            CommonMethod::FormatDisplayDates(AShowCds, AShowDateField);
        } catch (const std::exception&) {
            // The page is shown with the dates as they came.
            AShowCds->checkBrowseMode();
        }
    }
    if (ACardView && ACardView->rowCount() == 0)
        buildRows();
    if (ACardView)
        ACardView->setDataSet(AShowCds);
    if (!ACds->isActive())
        ACds->open();
    if (ACardView) {
        for (int i = 0; i < ACardView->rowCount(); ++i)
            ACardView->row(i)->captionVisible = false;
        ACardView->rowsChanged();
    }
    ACanFocusedEvent = false;
    try {
        if (pictureSetter())
            pictureSetter()(AShowCds, APicUrlField, ABar, AOnLine, &ACanFocusedEvent);
        else
            PicCdsSet(AShowCds, APicUrlField, ABar, AOnLine, &ACanFocusedEvent);
    } catch (const std::exception&) {
    }
    APageIndex = n;
    return true;
}

void SetViewPage::buildRows()
{
    const QString viewName = ACardView->objectName();
    for (const QString& field : splitList(AShowFieldStr)) {
        const bool selected = (field == QLatin1String("Selected"));
        CardRow* row = ACardView->createRow(field, selected ? CardRow::Kind::CheckBox : CardRow::Kind::Text);
        row->setObjectName(viewName + QLatin1Char('_') + field);
        if (selected) {
            row->editable = true;
            row->checkedValue = 1;
            row->uncheckedValue = 0;
            row->caption.clear();
        } else {
            row->editable = false;
            row->caption = field;
        }
        if (field != QLatin1String("CountryName_2") && field != QLatin1String("CountryName_en_2") && !selected)
            row->alignment = Qt::AlignCenter;
    }
    for (const QString& field : splitList(APicUrlField)) {
        CardRow* row = ACardView->createRow(field + QStringLiteral("_Pic"), CardRow::Kind::Picture);
        row->setObjectName(viewName + QLatin1Char('_') + field + QStringLiteral("_Pic"));
        row->editable = false;
    }
}

void SetViewPage::updateButtons()
{
    for (QPushButton* button :
         {AFristPageButton.data(), APriorPageButton.data(), ANextPageButton.data(), ALastPageButton.data()}) {
        if (button)
            button->setEnabled(true);
    }
    if (APageCount == APageIndex + 1) {
        if (ANextPageButton)
            ANextPageButton->setEnabled(false);
        if (ALastPageButton)
            ALastPageButton->setEnabled(false);
    }
    if (APageIndex == 0) {
        if (APriorPageButton)
            APriorPageButton->setEnabled(false);
        if (AFristPageButton)
            AFristPageButton->setEnabled(false);
    }
}

void SetViewPage::buttonClicked(QPushButton* button)
{
    ACanFocusedEvent = false;
    const int shown = APageIndex;
    switch (tagOf(button)) {
    case 0:
        APageIndex = 0;
        break;
    case 1:
        APageIndex -= 1;
        break;
    case 2:
        APageIndex += 1;
        break;
    case 3:
        APageIndex = APageCount - 1;
        break;
    case 4:
        pageEntryEnter();
        showPosition(APageIndex * APerPageItemCount + 1);
        return;
    default:
        return;
    }
    if (ABar)
        ABar->setMaximum(0);
    if (APageIndex < 0)
        return;
    if (!loadPage(APageIndex)) {
        APageIndex = shown; // the page could not be read: the one shown stays
        return;
    }
    updateButtons();
    const int first = APageIndex * APerPageItemCount + 1;
    showPosition(first);
    if (position() != first)
        moveTo(first);
}

// Enter in the page-number entry; true when it was handled (the key is then discarded).
bool SetViewPage::pageEntryEnter()
{
    if (!APageIndexEdit)
        return false;
    const QString text = APageIndexEdit->text();
    if (text.isEmpty())
        return false;
    bool ok = false;
    const int p = text.toInt(&ok);
    if (!ok) {
        MessageBox::error(APageIndexEdit, ProgramTexts::text(QStringLiteral("NotAnInteger")).arg(text));
        return false;
    }
    if (p > APageCount || p < 1)
        return false;
    if (!loadPage(p - 1))
        return true; // the page could not be read: the one shown stays
    updateButtons();
    return true;
}

bool SetViewPage::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_filteredEdit && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter)
            return pageEntryEnter();
        if (key->key() == Qt::Key_Backspace)
            return false;
        const QString text = key->text();
        // Only digits pass; other characters are discarded, keys without text (arrows) pass.
        if (!text.isEmpty() && !(text.size() == 1 && text[0] >= QLatin1Char('0') && text[0] <= QLatin1Char('9')))
            return true;
    }
    return QObject::eventFilter(watched, event);
}

void SetViewPage::focusChanged()
{
    if (!ACanFocusedEvent || !ACds || !ACds->isActive() || !AShowCds)
        return;
    if (APageIndex < 0)
        APageIndex = 0;
    const int r = AShowCds->recNo();
    const int t = r + APageIndex * APerPageItemCount;
    if (t > recordCount())
        ACds->last();
    else
        moveTo(t);
    if (AShowPageCountEdit) {
        AShowPageCountEdit->setVisible(true);
        showPosition(position());
    }
}

bool SetViewPage::selectCard(int card)
{
    if (!ACds || !ACds->isActive() || !AShowCds || !AShowCds->isActive() || card < 0 || card >= AShowCds->recordCount())
        return false;
    const int t = card + 1 + qMax(APageIndex, 0) * APerPageItemCount;
    if (t > recordCount() || t - m_base < 1 || t - m_base > ACds->recordCount())
        return false;
    moveTo(t);
    return true;
}

void SetViewPage::afterDelete()
{
    if (!AShowCds || !AShowCds->isActive() || AShowCds->isEmpty())
        return;
    AShowCds->deleteRecord();
    AShowCds->mergeChangeLog();
}

void SetViewPage::mouseMoved(const QPoint& pos)
{
    if (AClickIndex == -1 || !ACardView || ACardView->rowCount() == 0)
        return;
    const CardView::Hit hit = ACardView->hitTest(pos);
    // The hand is shown over the view only, not application-wide, so it can never stick elsewhere.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (hit.record >= 0 && hit.rowIndex == AClickIndex && ACardView->window())
        shape = Qt::PointingHandCursor;
    ACardView->viewport()->setCursor(shape);
}

void SetViewPage::Refresh()
{
    if (!AShowCds || !AShowCds->isActive() || AShowCds->isEmpty())
        return;
    if (APageIndexEdit)
        APageIndexEdit->clear();
    installHandlers();
    if (ACds)
        showPosition(position());
    updateButtons();
}
