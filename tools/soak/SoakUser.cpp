#include "SoakUser.h"

#include "app/TfrmTamsker.h"
#include "catalogue/TInfo_Pic.h"
#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TproductForm.h"
#include "favourites/FavouritesTable.h"
#include "favourites/TfrmFavourites.h"
#include "localdb/LocalDb.h"
#include "member/TfrmContact.h"
#include "member/TfrmLogin.h"
#include "member/TfrmOutbox.h"
#include "member/Tfrm_ContactUs.h"
#include "member/Tfrmsender_Email.h"
#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "services/Outbox.h"
#include "ui/CardRow.h"
#include "ui/CardView.h"
#include "ui/FileDialogs.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QToolButton>

namespace {

// Names a person types beside the catalogue's own: quotes, wildcards, Chinese, junk.
const QStringList OddNames{QStringLiteral("'"),       QStringLiteral("%"),      QStringLiteral("_"),
                           QStringLiteral("\\"),      QStringLiteral("\""),     QStringLiteral("a' or '1'='1"),
                           QStringLiteral("石"),      QStringLiteral("黑金沙"), QStringLiteral("gr"),
                           QStringLiteral("zzzzqqq"), QStringLiteral("   "),    QString(150, QLatin1Char('m'))};

const QString MemberName = QStringLiteral("demo");
const QString MemberPassword = QStringLiteral("stone2026");

// How long the person at most waits in a modal window before closing it.
constexpr qint64 ModalPatienceMs = 40000;

// Types text into a widget key by key, as a keyboard would (Qt's own test
// typing knows only the ASCII keys; Chinese characters arrive as text).
void typeText(QWidget* widget, const QString& text)
{
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &press);
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(widget, &release);
    }
}

QToolButton* toolButton(TfrmTamsker* main, const char* name)
{
    return main ? main->findChild<QToolButton*>(QString::fromLatin1(name)) : nullptr;
}

} // namespace

SoakUser::SoakUser(TfrmTamsker& main, quint32 seed, QString workFolder, QObject* parent)
    : QObject(parent), m_main(&main), m_random(seed), m_workFolder(std::move(workFolder))
{
    m_clock.start();
    m_trace.setFileName(QDir(m_workFolder).filePath(QStringLiteral("trace.log")));
    m_trace.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text);
    const FavouritesTable stones = FavouritesTable::stones();
    const FavouritesTable suppliers = FavouritesTable::suppliers();
    m_stones = {stones.table, stones.addKey, stones.deleteKey, {}, {}};
    m_suppliers = {suppliers.table, suppliers.addKey, suppliers.deleteKey, {}, {}};

    MessageBox::setInterceptor([this](const MessageBox::Shown& box) {
        m_boxes.append({box.kind, box.text});
        trace(QStringLiteral("  box: ") + box.text);
        // The program says so while its window is still open, and closes it right after.
        if (!m_pending.text.isEmpty() && box.text == m_pending.sentBox)
            m_sent.insert(m_pending.text, m_pending.kind);
        if (!m_pending.text.isEmpty() && box.text == m_pending.keptBox)
            m_queued.insert(m_pending.text, m_pending.kind);
        if (m_boxes.size() > 100000)
            m_boxes.removeFirst();
        return box.kind == MessageBox::Kind::YesNo ? m_answerYes : true;
    });
    FileDialogs::setSavePictureChooser([this](QWidget*, const QString& suggested) {
        return chance(0.3) ? QString() : QDir(m_workFolder).filePath(QStringLiteral("picture-") + suggested);
    });
    FileDialogs::setSaveCalendarChooser(
        [this](QWidget*, const QString&) { return QDir(m_workFolder).filePath(QStringLiteral("fairs.ics")); });
    FileDialogs::setListFileChooser([this](QWidget*, FileDialogs::ListFile, const QString&) { return m_nextListFile; });

    try {
        ClientDataSet names;
        LocalDb::read(LocalDb::StoneData, names, QStringLiteral("select top 300 MaterialName from StoneInfo_View"));
        for (int r = 0; r < names.recordCount(); ++r)
            m_names << names.valueAt(r, 0).toString();
    } catch (const Exception& e) {
        trace(QStringLiteral("the catalogue's names could not be read: ") + e.message());
    }
    if (m_names.isEmpty())
        m_names << QStringLiteral("Black Galaxy") << QStringLiteral("Carrara White");

    trace(QStringLiteral("%1 stone names to type from").arg(m_names.size()));
    m_hand.setInterval(100);
    connect(&m_hand, &QTimer::timeout, this, &SoakUser::answerModals);
    m_hand.start();
}

SoakUser::~SoakUser()
{
    MessageBox::setInterceptor({});
    FileDialogs::setSavePictureChooser({});
    FileDialogs::setSaveCalendarChooser({});
    FileDialogs::setListFileChooser({});
}

int SoakUser::between(int low, int high)
{
    return std::uniform_int_distribution<int>(low, high)(m_random);
}

bool SoakUser::chance(double p)
{
    return std::bernoulli_distribution(p)(m_random);
}

void SoakUser::act()
{
    if (!m_main)
        return;
    struct Choice
    {
        const char* name;
        int weight;
        void (SoakUser::*run)();
    };
    static const Choice choices[] = {
        {"search", 16, &SoakUser::search},
        {"filter", 8, &SoakUser::filter},
        {"page turn", 10, nullptr},
        {"open product window", 10, &SoakUser::openProduct},
        {"product tab", 8, &SoakUser::productTab},
        {"product page turn", 5, &SoakUser::productPage},
        {"close product window", 5, &SoakUser::closeProduct},
        {"stone details", 3, &SoakUser::stoneDetails},
        {"save stones (catalogue)", 4, &SoakUser::saveStoneFromCatalogue},
        {"save stone (product)", 3, &SoakUser::saveStoneFromProduct},
        {"save suppliers", 3, &SoakUser::saveSuppliers},
        {"recommend", 3, &SoakUser::recommend},
        {"fairs", 4, &SoakUser::fairs},
        {"My Stones", 3, nullptr},
        {"delete stones", 3, nullptr},
        {"export stones", 2, nullptr},
        {"import stones", 2, nullptr},
        {"My Suppliers", 3, nullptr},
        {"delete suppliers", 2, nullptr},
        {"export suppliers", 2, nullptr},
        {"import suppliers", 2, nullptr},
        {"dictionary", 4, &SoakUser::dictionary},
        {"login", 3, &SoakUser::login},
        {"logout", 2, &SoakUser::logout},
        {"complaint", 3, &SoakUser::complaint},
        {"contact page", 1, &SoakUser::contactPage},
        {"close window", 3, &SoakUser::closeHosted},
        {"outbox", 3, &SoakUser::outbox},
    };
    std::vector<int> weights;
    for (const Choice& c : choices)
        weights.push_back(c.weight);
    const Choice& choice = choices[std::discrete_distribution<int>(weights.begin(), weights.end())(m_random)];
    const QString name = QString::fromLatin1(choice.name);
    m_current = name;
    ++m_actions[name];
    trace(name);
    if (choice.run) {
        (this->*choice.run)();
    } else if (name == QLatin1String("page turn")) {
        turnPage(catalogue() ? catalogue()->findChild<QWidget*>(QStringLiteral("PageConspan")) : nullptr);
    } else {
        const bool stones = name.contains(QLatin1String("tones"));
        if (name.startsWith(QLatin1String("My ")))
            favouritesWindow(stones);
        else if (name.startsWith(QLatin1String("delete")))
            deleteFavourites(stones);
        else if (name.startsWith(QLatin1String("export")))
            exportFavourites(stones);
        else
            importFavourites(stones);
    }
    m_current = name + QStringLiteral(" (done)");
}

// ---------------------------------------------------------------- catalogue

QWidget* SoakUser::catalogue()
{
    if (!m_main->frmNaturalStones)
        m_main->showNaturalStones();
    return m_main->frmNaturalStones;
}

QString SoakUser::typedName()
{
    if (chance(0.2))
        return pick(OddNames);
    const QString name = pick(m_names);
    return chance(0.5) ? name.left(between(1, std::max<int>(1, int(name.size())))) : name;
}

void SoakUser::search()
{
    auto* window = qobject_cast<TfrmNaturalStones*>(catalogue());
    if (!window)
        return;
    if (chance(0.5)) {
        for (QComboBox* box : {window->cbbCatalog, window->cbbCountry, window->cbbColor})
            box->setCurrentIndex(0);
    }
    window->edtname->selectAll();
    QTest::keyClick(window->edtname, Qt::Key_Backspace);
    if (!chance(0.15)) {
        const QString name = typedName();
        trace(QStringLiteral("  typed: ") + name);
        typeText(window->edtname, name);
    }
    if (chance(0.3) && window->lstname->count() > 0 && window->lstname->isVisible()) {
        // A suggestion taken from the list under the box.
        window->lstname->setCurrentRow(between(0, window->lstname->count() - 1));
        QTest::keyClick(window->lstname, Qt::Key_Return);
    }
    window->sbSearch->click();
    trace(QStringLiteral("  found: %1 (%2 / %3 / %4)")
              .arg(window->pager() ? window->pager()->recordCount() : -1)
              .arg(window->cbbCatalog->currentText(), window->cbbCountry->currentText(),
                   window->cbbColor->currentText()));
}

void SoakUser::filter()
{
    auto* window = qobject_cast<TfrmNaturalStones*>(catalogue());
    if (!window)
        return;
    if (chance(0.5)) {
        QList<QRadioButton*> buttons = window->categoryButtons + window->countryButtons + window->colorButtons;
        if (!buttons.isEmpty())
            pick(buttons)->click();
        return;
    }
    // One box changed; the others mostly back to all, or the searches would soon find nothing.
    const QList<QComboBox*> boxes{window->cbbCatalog, window->cbbCountry, window->cbbColor};
    QComboBox* changed = pick(boxes);
    for (QComboBox* box : boxes) {
        if (box->count() == 0)
            continue;
        if (box == changed)
            box->setCurrentIndex(between(0, box->count() - 1));
        else if (chance(0.6))
            box->setCurrentIndex(0);
    }
    window->sbSearch->click();
    trace(QStringLiteral("  found: %1 (%2 / %3 / %4)")
              .arg(window->pager() ? window->pager()->recordCount() : -1)
              .arg(window->cbbCatalog->currentText(), window->cbbCountry->currentText(),
                   window->cbbColor->currentText()));
}

void SoakUser::turnPage(QWidget* panel)
{
    if (!panel)
        return;
    QList<QPushButton*> buttons;
    for (QPushButton* button : panel->findChildren<QPushButton*>()) {
        if (button->isEnabled())
            buttons << button;
    }
    if (chance(0.2)) {
        // A page number typed into the entry, then "go" (the last button).
        for (QLineEdit* edit : panel->findChildren<QLineEdit*>()) {
            if (!edit->isReadOnly()) {
                static const QStringList typed{QStringLiteral("1"),  QStringLiteral("2"),     QStringLiteral("0"),
                                               QStringLiteral("-3"), QStringLiteral("99999"), QStringLiteral("x")};
                edit->setText(pick(typed));
                QTest::keyClick(edit, Qt::Key_Return);
                break;
            }
        }
    }
    if (!buttons.isEmpty())
        pick(buttons)->click();
}

void SoakUser::openProduct()
{
    auto* window = qobject_cast<TfrmNaturalStones*>(catalogue());
    if (!window)
        return;
    ClientDataSet* page = window->CardView_Search->dataSet();
    if (!page || !page->isActive() || page->recordCount() == 0) {
        // Nothing to click: the person searches for every stone first.
        for (QComboBox* box : {window->cbbCatalog, window->cbbCountry, window->cbbColor})
            box->setCurrentIndex(0);
        window->edtname->selectAll();
        QTest::keyClick(window->edtname, Qt::Key_Backspace);
        window->sbSearch->click();
        page = window->CardView_Search->dataSet();
    }
    if (!page || !page->isActive() || page->recordCount() == 0) {
        trace(QStringLiteral("  no cards shown (pager %1, records %2, page %3 active %4)")
                  .arg(window->pager() != nullptr)
                  .arg(window->pager() ? window->pager()->recordCount() : -1)
                  .arg(page ? page->recordCount() : -1)
                  .arg(page && page->isActive()));
        return;
    }
    int pictureRow = -1;
    for (int r = 0; r < window->CardView_Search->rowCount(); ++r) {
        if (window->CardView_Search->row(r)->kind == CardRow::Kind::Picture) {
            pictureRow = r;
            break;
        }
    }
    if (pictureRow < 0) {
        trace(QStringLiteral("  no picture row"));
        return;
    }
    // A person keeps a few open; the oldest goes first.
    m_products.removeAll(nullptr);
    while (m_products.size() >= 4)
        m_products.takeFirst()->close();
    const QList<TproductForm*> before = window->findChildren<TproductForm*>();
    Q_EMIT window->CardView_Search->cellClicked(between(0, page->recordCount() - 1), pictureRow);
    for (TproductForm* product : window->findChildren<TproductForm*>()) {
        if (!before.contains(product))
            m_products << product;
    }
    trace(QStringLiteral("  product windows: %1").arg(m_products.size()));
}

TproductForm* SoakUser::anyProduct()
{
    m_products.removeAll(nullptr);
    QList<TproductForm*> open;
    for (const QPointer<TproductForm>& product : std::as_const(m_products)) {
        if (product->isVisible())
            open << product;
    }
    if (open.isEmpty())
        trace(QStringLiteral("  no product window open"));
    return open.isEmpty() ? nullptr : pick(open);
}

void SoakUser::productTab()
{
    if (TproductForm* product = anyProduct())
        product->cxPageControl1->setCurrentIndex(between(0, product->cxPageControl1->count() - 1));
}

void SoakUser::productPage()
{
    TproductForm* product = anyProduct();
    if (!product || !product->cxPageControl1->currentWidget())
        return;
    // The tab's buttons: page turns, and the portal's pages (opened through the browser seam).
    QList<QPushButton*> buttons;
    for (QPushButton* button : product->cxPageControl1->currentWidget()->findChildren<QPushButton*>()) {
        if (button->isEnabled() && button != product->sbSavesup)
            buttons << button;
    }
    if (!buttons.isEmpty())
        pick(buttons)->click();
}

void SoakUser::closeProduct()
{
    if (TproductForm* product = anyProduct())
        product->close();
}

void SoakUser::stoneDetails()
{
    if (TproductForm* product = anyProduct())
        product->ToolButton1Click(); // modal: the hand closes it
}

// ---------------------------------------------------------------- favourites

QStringList SoakUser::tickCards(ClientDataSet* page, const QString& keyField, int most)
{
    QStringList keys;
    if (!page || !page->isActive() || page->recordCount() == 0) {
        trace(QStringLiteral("  no cards to tick"));
        return keys;
    }
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    const int key = page->fieldIndex(keyField);
    if (selected < 0 || key < 0) {
        trace(QStringLiteral("  the cards have no field Selected or %1").arg(keyField));
        return keys;
    }
    const int count = between(1, std::min(most, page->recordCount()));
    for (int n = 0; n < count; ++n) {
        const int row = between(0, page->recordCount() - 1);
        page->setValueAt(row, selected, QStringLiteral("1"));
    }
    for (int row = 0; row < page->recordCount(); ++row) {
        const QVariant tick = page->valueAt(row, selected);
        if (!tick.isNull() && tick.toInt() == 1)
            keys << page->valueAt(row, key).toString();
    }
    return keys;
}

bool SoakUser::boxSince(int index, const QString& text) const
{
    for (int i = std::max(0, index); i < m_boxes.size(); ++i) {
        if (m_boxes.at(i).text == text)
            return true;
    }
    return false;
}

void SoakUser::remember(Tracked& tracked, const QStringList& keys, bool saved)
{
    if (!keys.isEmpty())
        trace(QStringLiteral("  %1 %2: %3")
                  .arg(saved ? QStringLiteral("saved") : QStringLiteral("deleted"), tracked.table,
                       keys.join(QLatin1Char(' '))));
    for (const QString& key : keys) {
        if (saved) {
            tracked.saved.insert(key);
            tracked.deleted.remove(key);
        } else {
            tracked.deleted.insert(key);
            tracked.saved.remove(key);
        }
    }
}

void SoakUser::saveStoneFromCatalogue()
{
    auto* window = qobject_cast<TfrmNaturalStones*>(catalogue());
    if (!window)
        return;
    const QStringList keys = tickCards(window->CardView_Search->dataSet(), m_stones.addKey, 3);
    const int boxes = int(m_boxes.size());
    window->btnsavestone->click();
    if (!keys.isEmpty() && boxSince(boxes, window->translate(QStringLiteral("Addstonesuccessfully"))))
        remember(m_stones, keys, true);
}

void SoakUser::saveStoneFromProduct()
{
    TproductForm* product = anyProduct();
    if (!product)
        return;
    const int boxes = int(m_boxes.size());
    product->BtnSaveStoneClick();
    if (boxSince(boxes, product->translate(QStringLiteral("Addstonesuccessfully"))) ||
        boxSince(boxes, product->translate(QStringLiteral("Thestonehasbeenstored"))))
        remember(m_stones, {product->ls_MaterialID}, true);
}

void SoakUser::saveSuppliers()
{
    TproductForm* product = anyProduct();
    if (!product)
        return;
    product->cxPageControl1->setCurrentIndex(0);
    const QStringList keys = tickCards(product->CardView_Supplier->dataSet(), QStringLiteral("companyid"), 3);
    const int boxes = int(m_boxes.size());
    product->sbSavesupClick();
    if (!keys.isEmpty() && boxSince(boxes, product->translate(QStringLiteral("Addsuppliersuccessfully"))))
        remember(m_suppliers, keys, true);
}

TfrmFavourites* SoakUser::favourites(bool stones)
{
    // The person sees the list before working on it: the tool button shows it, read afresh.
    (stones ? m_main->BtnMyStones : m_main->BtnMySuppliers)->click();
    return qobject_cast<TfrmFavourites*>((stones ? m_main->frmMyStones : m_main->frmMySuppliers).data());
}

void SoakUser::favouritesWindow(bool stones)
{
    if (TfrmFavourites* window = favourites(stones); window && chance(0.5))
        turnPage(window->PageConspan);
}

QSet<QString> SoakUser::keysInDatabase(const Tracked& tracked, const QString& field)
{
    ClientDataSet rows;
    LocalDb::read(LocalDb::UserData, rows, QStringLiteral("select %1 from %2").arg(field, tracked.table));
    QSet<QString> keys;
    for (int r = 0; r < rows.recordCount(); ++r)
        keys.insert(rows.valueAt(r, 0).toString());
    return keys;
}

void SoakUser::deleteFavourites(bool stones)
{
    TfrmFavourites* window = favourites(stones);
    if (!window)
        return;
    Tracked& table = tracked(stones);
    const QStringList ticked = tickCards(window->cardView()->dataSet(), table.deleteKey, 4);
    trace(QStringLiteral("  ticked: ") + ticked.join(QLatin1Char(' ')));
    if (ticked.isEmpty())
        return;
    // What the deletion takes: every row holding a ticked key, named by its own key.
    QStringList going;
    ClientDataSet rows;
    LocalDb::read(LocalDb::UserData, rows,
                  QStringLiteral("select %1, %2 from %3").arg(table.addKey, table.deleteKey, table.table));
    for (int r = 0; r < rows.recordCount(); ++r) {
        if (ticked.contains(rows.valueAt(r, 1).toString()))
            going << rows.valueAt(r, 0).toString();
    }
    m_answerYes = !chance(0.15);
    const int boxes = int(m_boxes.size());
    window->deleteTickedCards();
    m_answerYes = true;
    if (boxSince(boxes, window->translate(QStringLiteral("DeleteSuccess"))))
        remember(table, going, false);
}

void SoakUser::exportFavourites(bool stones)
{
    TfrmFavourites* window = favourites(stones);
    if (!window)
        return;
    m_nextListFile =
        chance(0.1) ? QString()
                    : QDir(m_workFolder)
                          .filePath(QStringLiteral("%1-%2.csv").arg(tracked(stones).table).arg(m_exported.size() % 20));
    window->exportClick();
    if (!m_nextListFile.isEmpty() && QFile::exists(m_nextListFile) && !m_exported.contains(m_nextListFile))
        m_exported << m_nextListFile;
}

void SoakUser::importFavourites(bool stones)
{
    TfrmFavourites* window = favourites(stones);
    if (!window)
        return;
    Tracked& table = tracked(stones);
    QStringList mine;
    for (const QString& file : std::as_const(m_exported)) {
        if (QFileInfo(file).fileName().startsWith(table.table))
            mine << file;
    }
    if (!mine.isEmpty() && chance(0.7)) {
        m_nextListFile = pick(mine);
    } else {
        // A file that is no favourites list.
        m_nextListFile = QDir(m_workFolder).filePath(QStringLiteral("broken.csv"));
        QFile broken(m_nextListFile);
        if (broken.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            QByteArray bytes;
            switch (between(0, 3)) {
            case 0:
                break; // empty
            case 1:
                bytes = "not,the,right,columns\r\n1,2,3,4\r\n";
                break;
            case 2:
                bytes = "\"MaterialID\",\"MaterialName\r\n\"{unclosed";
                break;
            default:
                for (int i = 0; i < 4096; ++i)
                    bytes.append(char(between(0, 255)));
            }
            broken.write(bytes);
        }
    }
    QByteArray content;
    {
        QFile file(m_nextListFile);
        if (file.open(QIODevice::ReadOnly))
            content = file.readAll();
    }
    window->importClick();
    // A deleted favourite may come back only from the file read.
    const QSet<QString> present = keysInDatabase(table, table.addKey);
    QStringList back;
    for (const QString& key : std::as_const(table.deleted)) {
        if (present.contains(key) && content.contains(key.toUtf8()))
            back << key;
    }
    remember(table, back, true);
}

QStringList SoakUser::favouriteBreaches()
{
    ++m_favouriteChecks;
    QStringList breaches;
    for (Tracked* table : {&m_stones, &m_suppliers}) {
        QSet<QString> present;
        try {
            present = keysInDatabase(*table, table->addKey);
        } catch (const Exception& e) {
            breaches << QStringLiteral("%1 could not be read: %2").arg(table->table, e.message());
            continue;
        }
        for (const QString& key : std::as_const(table->saved)) {
            if (!present.contains(key))
                breaches << QStringLiteral("%1 %2 was saved but is not in UserData.db").arg(table->table, key);
        }
        for (const QString& key : std::as_const(table->deleted)) {
            if (present.contains(key))
                breaches << QStringLiteral("%1 %2 was deleted but is still in UserData.db").arg(table->table, key);
        }
    }
    return breaches;
}

QString SoakUser::favouriteCounts() const
{
    return QStringLiteral("stones kept %1, deleted %2; suppliers kept %3, deleted %4")
        .arg(m_stones.saved.size())
        .arg(m_stones.deleted.size())
        .arg(m_suppliers.saved.size())
        .arg(m_suppliers.deleted.size());
}

// ---------------------------------------------------------------- other windows

void SoakUser::fairs()
{
    toolButton(m_main, "sbFair")->click();
    QWidget* window = m_main->frmStoneFairs;
    if (!window || !chance(0.5))
        return;
    // One of its buttons: the calendar (saved into the work folder), links (the browser seam).
    QList<QPushButton*> buttons;
    for (QPushButton* button : window->findChildren<QPushButton*>()) {
        if (button->isEnabled() && button->isVisible())
            buttons << button;
    }
    if (!buttons.isEmpty())
        pick(buttons)->click();
}

void SoakUser::dictionary()
{
    toolButton(m_main, "BtnChineseToEnglish")->click();
    QWidget* window = m_main->frmChineseEnglish;
    if (!window)
        return;
    if (chance(0.3)) {
        turnPage(window->findChild<QWidget*>(QStringLiteral("PageConspan")));
        return;
    }
    static const QStringList boxes{QStringLiteral("edt_Chinese"), QStringLiteral("edt_English"),
                                   QStringLiteral("edt_Code")};
    for (const QString& name : boxes) {
        if (auto* edit = window->findChild<QLineEdit*>(name))
            edit->clear();
    }
    if (auto* edit = window->findChild<QLineEdit*>(pick(boxes)))
        typeText(edit, chance(0.3) ? pick(OddNames) : typedName().left(4));
    if (auto* type = window->findChild<QComboBox*>(QStringLiteral("cbbCatalog")); type && type->count() > 0)
        type->setCurrentIndex(chance(0.7) ? 0 : between(0, type->count() - 1));
    if (auto* search = window->findChild<QPushButton*>(QStringLiteral("BtnSearch")))
        search->click();
}

void SoakUser::login()
{
    m_main->BtnLogin->click(); // modal: the hand logs in, or gives up
}

void SoakUser::logout()
{
    // The program has no logout: the state it starts in, as at the next start.
    LoginFlag = QStringLiteral("N");
    LoginUserName.clear();
    LoginPerson.reset();
}

void SoakUser::complaint()
{
    m_main->Btncomplaints->click(); // the login first when not logged in, then the complaint; both modal
}

void SoakUser::recommend()
{
    if (TproductForm* product = anyProduct())
        product->ToolButton7Click(); // modal
}

void SoakUser::contactPage()
{
    toolButton(m_main, "BtnContact")->click(); // modal
}

void SoakUser::closeHosted()
{
    QList<QWidget*> open;
    for (QWidget* w :
         {static_cast<QWidget*>(m_main->frmNaturalStones.data()), static_cast<QWidget*>(m_main->frmStoneFairs.data()),
          static_cast<QWidget*>(m_main->frmMyStones.data()), static_cast<QWidget*>(m_main->frmMySuppliers.data()),
          static_cast<QWidget*>(m_main->frmChineseEnglish.data())}) {
        if (w)
            open << w;
    }
    if (!open.isEmpty())
        pick(open)->close();
}

// ---------------------------------------------------------------- the modal windows

void SoakUser::answerModals()
{
    const qint64 now = m_clock.elapsed();
    QWidget* window = QApplication::activeModalWidget();
    if (!window) {
        m_modals.clear();
        return;
    }
    for (auto it = m_modals.begin(); it != m_modals.end();) {
        if (it.key() != window && !QApplication::topLevelWidgets().contains(it.key()))
            it = m_modals.erase(it);
        else
            ++it;
    }
    if (!m_modals.contains(window)) {
        ModalState fresh;
        fresh.openedAt = now;
        fresh.nextStepAt = now + between(200, 1500);
        m_modals.insert(window, fresh);
    }
    ModalState& state = m_modals[window];
    if (now < state.nextStepAt)
        return;
    state.nextStepAt = now + 100;
    const bool outOfPatience = now - state.openedAt > ModalPatienceMs;

    if (auto* login = qobject_cast<TfrmLogin*>(window)) {
        if (outOfPatience) {
            login->close();
        } else if (state.step == Hand::Opened) {
            if (state.attempts >= 2 || chance(0.05)) {
                login->close();
                return;
            }
            ++state.attempts;
            login->sUserEdit->setEditText(MemberName);
            login->sPswEdit->setText(chance(0.85) ? MemberPassword : QStringLiteral("wrong-password"));
            state.step = Hand::Submitted;
            login->sLogin->click();
        } else if (login->isWaiting()) {
            if (chance(0.01)) // about once in ten seconds of waiting
                login->BtnCancel->click();
        } else {
            state.step = Hand::Opened; // refused or cancelled: try again or give up
            state.nextStepAt = now + between(300, 1500);
        }
        return;
    }
    if (auto* contact = qobject_cast<Tfrm_ContactUs*>(window)) {
        if (outOfPatience || (state.step == Hand::Submitted && contact->isSending() && chance(0.003))) {
            contact->close(); // also while sending: closing is always safe
        } else if (state.step == Hand::Opened) {
            state.token = QStringLiteral("Soak complaint %1: the delivery of order %2 was late.")
                              .arg(++m_messageNumber)
                              .arg(between(1000, 9999));
            contact->Memo1->setPlainText(state.token);
            state.step = Hand::Submitted;
            submitted(state.token, QStringLiteral("complaint"),
                      contact->translate(QStringLiteral("Successfulrequestsubmission")),
                      contact->translate(QStringLiteral("Savedinoutbox")));
            contact->btn_submitClick();
        } else if (!contact->isSending()) {
            contact->close(); // refused: the person gives up
        }
        return;
    }
    if (auto* email = qobject_cast<Tfrmsender_Email*>(window)) {
        if (outOfPatience || (state.step == Hand::Submitted && email->isSending() && chance(0.003))) {
            email->close();
        } else if (state.step == Hand::Opened) {
            state.token = QStringLiteral("Soak recommendation %1: a stone for the lobby.").arg(++m_messageNumber);
            email->edt_email->setText(QStringLiteral("buyer%1@example.com").arg(between(1, 99)));
            email->edt_subject->setText(QStringLiteral("Stone %1").arg(m_messageNumber));
            email->memo1->setPlainText(state.token);
            state.step = Hand::Submitted;
            submitted(state.token, QStringLiteral("recommendation"),
                      email->translate(QStringLiteral("Sentsuccessfully")),
                      email->translate(QStringLiteral("Savedinoutbox")));
            email->btn_okClick();
        } else if (!email->isSending()) {
            email->close();
        }
        return;
    }
    if (qobject_cast<TInfo_Pic*>(window) || qobject_cast<TfrmContact*>(window)) {
        window->close(); // looked at, closed
        return;
    }
    // A modal window the person does not know: noted, and closed after a while.
    if (now - state.openedAt > 3000) {
        const QString name = QString::fromLatin1(window->metaObject()->className());
        if (!m_unexpected.contains(name))
            m_unexpected << name;
        window->close();
    }
}

void SoakUser::trace(const QString& line)
{
    if (!m_trace.isOpen())
        return;
    const qint64 ms = m_clock.elapsed();
    m_trace.write(
        QStringLiteral("%1.%2 %3\n").arg(ms / 1000, 5).arg(ms % 1000, 3, 10, QLatin1Char('0')).arg(line).toUtf8());
    m_trace.flush();
}

void SoakUser::submitted(const QString& text, const QString& kind, const QString& sentBox, const QString& keptBox)
{
    ++m_messagesTried;
    m_pending = {text, kind, sentBox, keptBox};
}

namespace {
// The soak's text among a waiting message's fields, if it is one of the soak's.
QString soakText(const OutboxEntry& entry)
{
    for (auto it = entry.fields.begin(); it != entry.fields.end(); ++it) {
        const QString value = it.value().toString();
        if (value.startsWith(QLatin1String("Soak ")))
            return value;
    }
    return {};
}
} // namespace

QStringList SoakUser::outboxTexts() const
{
    QStringList texts;
    if (!m_main || !m_main->outbox())
        return texts;
    for (const OutboxEntry& entry : m_main->outbox()->entries())
        texts << soakText(entry);
    return texts;
}

void SoakUser::outbox()
{
    m_main->openOutbox();
    auto* window = m_main->findChild<TfrmOutbox*>();
    if (!window)
        return;
    if (chance(0.6)) {
        window->btnSendNow->click();
    } else if (chance(0.3) && window->gridOutbox->rowCount() > 0) {
        // One waiting message deleted unsent: it goes nowhere, by the user's wish.
        const QList<OutboxEntry> before = m_main->outbox()->entries();
        const int row = between(0, window->gridOutbox->rowCount() - 1);
        window->gridOutbox->setCurrentCell(row, 0);
        window->btnDeleteClick();
        QSet<qint64> after;
        for (const OutboxEntry& entry : m_main->outbox()->entries())
            after.insert(entry.id);
        for (const OutboxEntry& entry : before) {
            if (!after.contains(entry.id) && !soakText(entry).isEmpty()) {
                m_outboxDeleted.insert(soakText(entry));
                trace(QStringLiteral("  deleted from the outbox: ") + soakText(entry));
            }
        }
    }
    if (chance(0.5))
        window->close();
}

void SoakUser::closeWindows()
{
    for (const QPointer<TproductForm>& product : std::as_const(m_products)) {
        if (product)
            product->close();
    }
    m_products.clear();
}

QMap<QString, int> SoakUser::boxesByKind() const
{
    QMap<QString, int> counts;
    for (const Box& box : m_boxes) {
        switch (box.kind) {
        case MessageBox::Kind::Information:
            ++counts[QStringLiteral("information")];
            break;
        case MessageBox::Kind::Warning:
            ++counts[QStringLiteral("warning")];
            break;
        case MessageBox::Kind::Error:
            ++counts[QStringLiteral("error")];
            break;
        case MessageBox::Kind::YesNo:
            ++counts[QStringLiteral("question")];
            break;
        case MessageBox::Kind::Address:
            ++counts[QStringLiteral("address")];
            break;
        }
    }
    return counts;
}
