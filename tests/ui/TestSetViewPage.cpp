/*
 * Tests SetViewPage, which shows a dataset a page at a time in a CardView and drives a panel of
 * first, prior, next, last and Go buttons, a page-number entry and a record indicator. Each test
 * builds a PagerWindow, which lays out the view and the panel and installs a picture setter that
 * records the settled flag of every page load. The test then calls init with either the dataset
 * itself (copied mode) or a PagedStones source over it (paged mode). Paged sources log each
 * (first, n) read, can be made to throw, and can hand their count over later through a queued
 * callback. This lets tests check which pages are read and how late, stale or failed counts are
 * handled. stones builds the sample records, and shownIds and idRange compare the visible page
 * with the ids expected.
 */
#include "MessageBoxAnswers.h"

#include "platform/ClientDataSet.h"
#include "platform/Exception.h"
#include "platform/ProgramTexts.h"
#include "ui/CardView.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <functional>
#include <memory>

namespace {
// Builds count records with MaterialID "M<i+offset>", MaterialName_1 "Stone <i+offset>" and
// Selected 0, leaving Pic unset; stones(3, 200) gives M201 to M203, and stones(0) gives a defined
// but empty dataset.
std::unique_ptr<ClientDataSet> stones(int count, int offset = 0)
{
    auto ds = std::make_unique<ClientDataSet>();
    ds->addField(QStringLiteral("MaterialID"), FieldType::String);
    ds->addField(QStringLiteral("MaterialName_1"), FieldType::String);
    ds->addField(QStringLiteral("Selected"), FieldType::Integer);
    ds->addField(QStringLiteral("Pic"), FieldType::String);
    ds->createDataSet();
    for (int i = 1; i <= count; ++i) {
        ds->append();
        ds->setValue(0, QStringLiteral("M%1").arg(i + offset));
        ds->setValue(1, QStringLiteral("Stone %1").arg(i + offset));
        ds->setValue(2, 0);
        ds->post();
    }
    // Merging the change log leaves the appended records as plain data with no pending changes.
    ds->mergeChangeLog();
    return ds;
}

// Column 0 (MaterialID) of every record of a page, in order; a null page gives an empty list
// because the loop condition tests page first.
QStringList shownIds(ClientDataSet* page)
{
    QStringList ids;
    for (int row = 0; page && row < page->recordCount(); ++row)
        ids << page->textAt(row, 0);
    return ids;
}

// Inclusive range of expected ids, e.g. idRange(21, 25) is M21 to M25, the third page of ten that
// stones(25) produces.
QStringList idRange(int from, int to)
{
    QStringList ids;
    for (int i = from; i <= to; ++i)
        ids << QStringLiteral("M%1").arg(i);
    return ids;
}

// A paged source over a copy of a dataset, recording each read asked of it.
// Given deferred, it is counted later: the test hands its count to the pager
// through the callback it keeps there.
class PagedStones final : public SetViewPage::Source
{
public:
    // reads, failReads and deferred point into PagerWindow, so the test can inspect and steer the
    // source after init has handed it to the pager.
    PagedStones(ClientDataSet* rows, QList<QPair<int, int>>* reads, bool* failReads,
                QList<std::function<void(int)>>* deferred = nullptr)
        : m_reads(reads), m_failReads(failReads), m_deferred(deferred)
    {
        m_rows.setData(rows->data());
    }
    int count() override { return m_rows.recordCount(); }
    // Without a deferred list the count is returned at once; with one, the callback is queued for
    // the test to call later and -1 is returned in its place.
    int startCount(QObject*, std::function<void(int)> counted) override
    {
        if (!m_deferred)
            return count();
        m_deferred->append(std::move(counted));
        return -1;
    }
    void readPage(ClientDataSet& page, int first, int n) override
    {
        // The read is logged before the failure check, so reads also records attempts that throw.
        m_reads->append({first, n});
        if (*m_failReads)
            throw Exception(QStringLiteral("the source is gone"));
        DataPacket part;
        part.fields = m_rows.fieldDefs();
        // Rows past the end are cut off: with 95 records, first 90 and n 10 copy rows 90 to 94,
        // five records, which makes the last page short.
        for (int r = first; r < qMin(first + n, m_rows.recordCount()); ++r)
            part.records.append(m_rows.data().records.at(r));
        page.setData(part);
    }

private:
    ClientDataSet m_rows;
    QList<QPair<int, int>>* m_reads;
    bool* m_failReads;
    QList<std::function<void(int)>>* m_deferred;
};

// A window with a card view and the navigation panel as the windows build it.
struct PagerWindow
{
    QWidget window;
    CardView* view;
    QWidget* panel;
    QPushButton* first;
    QPushButton* prior;
    QPushButton* next;
    QPushButton* last;
    QPushButton* go;
    QLineEdit* pageEdit;
    QLineEdit* indexEdit;
    SetViewPage pager{&window};
    QList<bool*> settleFlags;     // the page-settled flag of every picture set started
    bool paged = false;           // init() hands the records over as a paged source
    QList<QPair<int, int>> reads; // (first, n) of every page read from the paged source
    bool failReads = false;
    bool countLater = false;                  // paged sources are counted in the background
    QList<std::function<void(int)>> counting; // how each such source hands its count over

    // init is given only panel, not the widgets themselves, so each button and edit carries its
    // role through an object name and a "Tag" property.
    PagerWindow()
    {
        view = new CardView(&window);
        // The view's object name is the prefix of every card row's name (see rowsAsBuilt).
        view->setObjectName(QStringLiteral("CardView_Search"));
        view->resize(600, 400);
        panel = new QWidget(&window);
        panel->setObjectName(QStringLiteral("PageConspan"));
        auto* layout = new QHBoxLayout(panel);
        auto button = [&](const char* name, int tag) {
            auto* b = new QPushButton(QString::fromLatin1(name), panel);
            b->setObjectName(QString::fromLatin1(name));
            b->setProperty("Tag", tag);
            layout->addWidget(b);
            return b;
        };
        first = button("FirstButton", 0);
        prior = button("PriorButton", 1);
        next = button("NextButton", 2);
        last = button("LastButton", 3);
        pageEdit = new QLineEdit(panel);
        pageEdit->setProperty("Tag", 1);
        layout->addWidget(pageEdit);
        go = button("GoButton", 4);
        indexEdit = new QLineEdit(panel);
        indexEdit->setProperty("Tag", 0);
        // The indicator shows "<current record>/<total>", e.g. "21/25", and is read-only.
        indexEdit->setReadOnly(true);
        layout->addWidget(indexEdit);
        // Each picture set started appends its settled pointer, so settleFlags.size() counts page
        // loads and setting a flag true stands in for the picture library finishing.
        SetViewPage::setPictureSetter(
            [this](ClientDataSet*, const QString&, QProgressBar*, bool, bool* settled) { settleFlags << settled; });
    }
    // The setter is static and its lambda captures this, so it is cleared before the window is
    // destroyed.
    ~PagerWindow() { SetViewPage::setPictureSetter({}); }

    // Both modes use page size 10, the columns "MaterialName_1,Selected" and the picture field
    // Pic; in paged mode the PagedStones defers its count only when countLater is set.
    void init(ClientDataSet* source)
    {
        if (paged)
            pager.init(view,
                       std::make_unique<PagedStones>(source, &reads, &failReads, countLater ? &counting : nullptr), 10,
                       QStringLiteral("MaterialName_1,Selected"), QStringLiteral("Pic"), panel, nullptr, QString(),
                       true, 0, QString());
        else
            pager.init(view, source, 10, QStringLiteral("MaterialName_1,Selected"), QStringLiteral("Pic"), panel,
                       nullptr, QString(), true, 0, QString());
    }
    // The MaterialID of Cds's current record.
    QString current() const { return pager.Cds()->text(QStringLiteral("MaterialID")); }
    // Enabled state of first, prior, next and last, in that order; Go is left out and checked on
    // its own.
    QList<bool> buttonStates() const
    {
        return {first->isEnabled(), prior->isEnabled(), next->isEnabled(), last->isEnabled()};
    }
};
} // namespace

// Each private slot is a test case; a slot ending in _data supplies the rows for the slot of the
// same name.
class TestSetViewPage : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void pageArithmetic_data();
    void pageArithmetic();
    void navigationButtons_data();
    void navigationButtons();
    void emptySourceShowsNothing();
    void pagedSourceReadsOnlyTheShownPage();
    void pagedSourceFailures();
    void countArrivesAfterTheFirstPage();
    void pageNumberEntry_data();
    void pageNumberEntry();
    void lettersAreDiscarded();
    void goButtonUsesTheEntry_data();
    void goButtonUsesTheEntry();
    void focusFollowsOnlyOnceSettled_data();
    void focusFollowsOnlyOnceSettled();
    void secondInitKeepsRows();
    void deletingFromCdsRemovesTheCard();
    void sourceIsASnapshot();
    void zeroPageSizeLeavesViewAlone();
    void rowsAsBuilt();
};

// The page count is records over 10 rounded up: 25 gives 3, 20 exactly 2, and 10 or 5 a single
// page with all four buttons off; page 0 of several disables only first and prior.
void TestSetViewPage::pageArithmetic_data()
{
    QTest::addColumn<int>("records");
    QTest::addColumn<int>("pages");
    QTest::addColumn<QString>("indicator");
    QTest::addColumn<QList<bool>>("buttons");
    QTest::addColumn<bool>("paged");
    for (const bool paged : {false, true}) {
        const char* mode = paged ? "paged" : "copied";
        QTest::addRow("25 records, %s", mode) << 25 << 3 << "1/25" << QList<bool>{false, false, true, true} << paged;
        QTest::addRow("20 records, %s", mode) << 20 << 2 << "1/20" << QList<bool>{false, false, true, true} << paged;
        QTest::addRow("10 records, %s", mode) << 10 << 1 << "1/10" << QList<bool>{false, false, false, false} << paged;
        QTest::addRow("5 records, %s", mode) << 5 << 1 << "1/5" << QList<bool>{false, false, false, false} << paged;
    }
}

namespace {
// Shared data rows, so a test runs once on a copied dataset and once on a PagedStones source.
void addModes()
{
    QTest::addColumn<bool>("paged");
    QTest::newRow("copied") << false;
    QTest::newRow("paged") << true;
}
} // namespace

void TestSetViewPage::pageArithmetic()
{
    QFETCH(int, records);
    QFETCH(int, pages);
    QFETCH(QString, indicator);
    QFETCH(QList<bool>, buttons);
    QFETCH(bool, paged);
    PagerWindow w;
    w.paged = paged;
    auto source = stones(records);
    w.init(source.get());
    // After init the first page is shown, the view is bound to showCds and Cds sits on M1.
    QCOMPARE(w.pager.APageCount, pages);
    QCOMPARE(w.pager.APageIndex, 0);
    QCOMPARE(w.indexEdit->text(), indicator);
    QCOMPARE(w.buttonStates(), buttons);
    // A short set shows every record: for 5 records qMin gives M1 to M5.
    QCOMPARE(shownIds(w.pager.showCds()), idRange(1, qMin(10, records)));
    QCOMPARE(w.view->dataSet(), w.pager.showCds());
    QCOMPARE(w.current(), QStringLiteral("M1"));
    QCOMPARE(w.pager.recordCount(), records);
    // Exactly one picture set is started, and its settled flag is the pager's ACanFocusedEvent,
    // still false.
    QCOMPARE(w.settleFlags.size(), 1);
    QCOMPARE(w.settleFlags[0], &w.pager.ACanFocusedEvent);
    QVERIFY(!w.pager.ACanFocusedEvent);
}

void TestSetViewPage::navigationButtons_data()
{
    addModes();
}

void TestSetViewPage::navigationButtons()
{
    QFETCH(bool, paged);
    PagerWindow w;
    w.paged = paged;
    auto source = stones(25);
    w.init(source.get());
    // Last goes to page index 2 of 3: its five records M21 to M25 are shown and the first becomes
    // current.
    QTest::mouseClick(w.last, Qt::LeftButton);
    QCOMPARE(w.pager.APageIndex, 2);
    QCOMPARE(shownIds(w.pager.showCds()), idRange(21, 25));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("21/25"));
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, false, false}));
    QCOMPARE(w.current(), QStringLiteral("M21"));

    QTest::mouseClick(w.prior, Qt::LeftButton);
    QCOMPARE(shownIds(w.pager.showCds()), idRange(11, 20));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("11/25"));
    // On the middle page every button is enabled.
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, true, true}));
    QCOMPARE(w.current(), QStringLiteral("M11"));

    QTest::mouseClick(w.next, Qt::LeftButton);
    QCOMPARE(w.pager.APageIndex, 2);
    QTest::mouseClick(w.first, Qt::LeftButton);
    QCOMPARE(w.pager.APageIndex, 0);
    QCOMPARE(shownIds(w.pager.showCds()), idRange(1, 10));
    // init plus four clicks each loaded a page, giving five.
    QCOMPARE(w.settleFlags.size(), 5); // one picture set per page shown
}

// Re-initialising with an empty set shows 0/0, detaches the view and sets the page count to 0.
void TestSetViewPage::emptySourceShowsNothing()
{
    PagerWindow w;
    auto source = stones(25);
    w.init(source.get());
    // Taken on page 0 of 25 records: first and prior off, next and last on.
    const QList<bool> before = w.buttonStates();
    auto empty = stones(0);
    w.init(empty.get());
    QCOMPARE(w.indexEdit->text(), QStringLiteral("0/0"));
    QCOMPARE(w.view->dataSet(), nullptr);
    QCOMPARE(w.pager.APageCount, 0);
    QCOMPARE(w.buttonStates(), before); // left as they were
    QCOMPARE(w.settleFlags.size(), 1);  // no page loaded for the empty source
}

// A paged source is counted once and asked only for the pages shown; Cds
// holds the shown page, and a card click names its record on any page.
void TestSetViewPage::pagedSourceReadsOnlyTheShownPage()
{
    PagerWindow w;
    w.paged = true;
    auto source = stones(95);
    w.init(source.get());
    // init reads exactly one page, (0, 10); the total comes from count(), not from reading.
    QCOMPARE(w.reads, (QList<QPair<int, int>>{{0, 10}}));
    QCOMPARE(w.pager.Cds()->recordCount(), 10);
    // 95 records at 10 a page gives 10 pages.
    QCOMPARE(w.pager.APageCount, 10);
    QTest::mouseClick(w.last, Qt::LeftButton);
    QCOMPARE(w.reads.last(), (QPair<int, int>(90, 10)));
    QCOMPARE(shownIds(w.pager.showCds()), idRange(91, 95));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("91/95"));
    QCOMPARE(w.pager.Cds()->recordCount(), 5);
    // selectCard takes an index on the shown page: card 3 of the page starting at M91 is M94.
    QVERIFY(w.pager.selectCard(3));
    QCOMPARE(w.current(), QStringLiteral("M94"));
    QVERIFY(!w.pager.selectCard(5)); // the last page holds five cards
    QCOMPARE(w.current(), QStringLiteral("M94"));
    w.pageEdit->setText(QStringLiteral("4"));
    QTest::keyClick(w.pageEdit, Qt::Key_Return);
    // Entry "4" is page index 3, so reading starts at row 30.
    QCOMPARE(w.reads.last(), (QPair<int, int>(30, 10)));
    QCOMPARE(shownIds(w.pager.showCds()), idRange(31, 40));
    QVERIFY(w.pager.selectCard(0));
    QCOMPARE(w.current(), QStringLiteral("M31"));
    // Three reads in all (first page, last page, page 4): nothing is read twice or ahead.
    QCOMPARE(w.reads.size(), 3);

    // Another search: a source with fewer records replaces it; the shown page follows.
    auto fewer = stones(3, 200);
    // Three records replace 95: one page, all buttons off.
    w.init(fewer.get());
    QCOMPARE(shownIds(w.pager.showCds()), idRange(201, 203));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/3"));
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, false, false}));
}

// A page that cannot be read leaves the page shown as it was, and the pager
// where it was; the next read that works moves on.
void TestSetViewPage::pagedSourceFailures()
{
    PagerWindow w;
    w.paged = true;
    auto source = stones(25);
    w.init(source.get());
    w.failReads = true;
    // The failed read of page 1 is logged, but the page index, shown page, indicator and buttons
    // stay as they were on page 0.
    QTest::mouseClick(w.next, Qt::LeftButton);
    QCOMPARE(w.pager.APageIndex, 0);
    QCOMPARE(shownIds(w.pager.showCds()), idRange(1, 10));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/25"));
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, true, true}));
    // Cds still holds page 0, so card 2 is M3.
    QVERIFY(w.pager.selectCard(2));
    QCOMPARE(w.current(), QStringLiteral("M3"));
    w.failReads = false;
    QTest::mouseClick(w.next, Qt::LeftButton);
    QCOMPARE(w.pager.APageIndex, 1);
    QCOMPARE(shownIds(w.pager.showCds()), idRange(11, 20));
}

// A source counted in the background: the first page shows at once with
// the total "counting…" and no way past it; the count, when it comes, sets
// the pages. A first page that is not full is the whole count; a count for
// an earlier search, or one that failed, changes nothing.
void TestSetViewPage::countArrivesAfterTheFirstPage()
{
    // The looked-up text must be non-empty and differ from its key, so the indicator checks below
    // compare against the real text.
    const QString counting = ProgramTexts::text(QStringLiteral("Counting"));
    QVERIFY(!counting.isEmpty() && counting != QLatin1String("Counting"));
    PagerWindow w;
    w.paged = true;
    w.countLater = true;
    auto source = stones(95);
    w.init(source.get());
    QCOMPARE(w.reads, (QList<QPair<int, int>>{{0, 10}}));
    QCOMPARE(shownIds(w.pager.showCds()), idRange(1, 10));
    QVERIFY(w.pager.isCounting());
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/") + counting);
    // While counting no button is on, because the page count is not yet known.
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, false, false}));
    QVERIFY(w.pager.selectCard(2));
    QCOMPARE(w.current(), QStringLiteral("M3"));
    QCOMPARE(w.counting.size(), 1);
    // Delivering 95 gives 10 pages, and the indicator keeps the current record M3, hence 3/95.
    w.counting.first()(95);
    QVERIFY(!w.pager.isCounting());
    QCOMPARE(w.pager.APageCount, 10);
    QCOMPARE(w.indexEdit->text(), QStringLiteral("3/95"));
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, true, true}));
    QTest::mouseClick(w.last, Qt::LeftButton);
    QCOMPARE(shownIds(w.pager.showCds()), idRange(91, 95));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("91/95"));

    // A first page of seven: counted with it, and a late count is not taken.
    auto seven = stones(7, 100);
    // Seven records fill less than a page, so the total is known from the first page and no
    // counting is pending.
    w.init(seven.get());
    QVERIFY(!w.pager.isCounting());
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/7"));
    // The last queued callback then reports 7000; the count stays 7.
    w.counting.last()(7000);
    QCOMPARE(w.pager.recordCount(), 7);
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/7"));

    // Nothing found: nothing shown.
    auto none = stones(0);
    w.init(none.get());
    QVERIFY(!w.pager.isCounting());
    QCOMPARE(w.indexEdit->text(), QStringLiteral("0/0"));

    // A new search before the count of the last one: only its own count counts.
    auto first = stones(50, 200);
    // Two inits in a row leave two pending callbacks: the earlier one's 50 is ignored, and the
    // later one's 30 gives 3 pages.
    w.init(first.get());
    auto second = stones(30, 300);
    w.init(second.get());
    const int sources = int(w.counting.size());
    w.counting.at(sources - 2)(50);
    QVERIFY(w.pager.isCounting());
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/") + counting);
    w.counting.at(sources - 1)(30);
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/30"));
    QCOMPARE(w.pager.APageCount, 3);

    // A count that failed: the first page stands for the whole.
    auto failing = stones(40, 400);
    w.init(failing.get());
    // A count of -1 makes the ten records of the first page the total, so there is one page and
    // every button is off.
    w.counting.last()(-1);
    QVERIFY(!w.pager.isCounting());
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/10"));
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, false, false}));
}

// The typed text is a 1-based page number: 4 of 3 pages, 0 or empty leave index 0, while 2 and 3
// go to indexes 1 and 2.
void TestSetViewPage::pageNumberEntry_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::newRow("beyond the last page") << "4" << 0;
    QTest::newRow("zero") << "0" << 0;
    QTest::newRow("empty") << "" << 0;
    QTest::newRow("second page") << "2" << 1;
    QTest::newRow("last page") << "3" << 2;
}

void TestSetViewPage::pageNumberEntry()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    PagerWindow w;
    auto source = stones(25);
    w.init(source.get());
    w.pageEdit->setText(typed);
    QTest::keyClick(w.pageEdit, Qt::Key_Return);
    QCOMPARE(w.pager.APageIndex, page);
    // The first shown id follows the index: index 2 starts at M21.
    QCOMPARE(shownIds(w.pager.showCds()).first(), QStringLiteral("M%1").arg(page * 10 + 1));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/25")); // Enter alone leaves the indicator
}

void TestSetViewPage::lettersAreDiscarded()
{
    PagerWindow w;
    auto source = stones(25);
    w.init(source.get());
    // Typed keys are filtered: the letters and the minus sign are dropped, leaving "23".
    QTest::keyClicks(w.pageEdit, QStringLiteral("a2b-3"));
    QCOMPARE(w.pageEdit->text(), QStringLiteral("23"));
    QTest::keyClick(w.pageEdit, Qt::Key_Backspace);
    QCOMPARE(w.pageEdit->text(), QStringLiteral("2"));

    // Pasted text that is not a number is reported and changes no page.
    MessageBoxAnswers answers;
    // boxes is a reference, so its size read after Return includes boxes shown in the meantime.
    const QList<MessageBox::Shown>& boxes = answers.boxes();
    // setText goes round the key filter, as a paste would, so the non-number reaches the Return
    // handler.
    w.pageEdit->setText(QStringLiteral("x1"));
    QTest::keyClick(w.pageEdit, Qt::Key_Return);
    QCOMPARE(boxes.size(), 1);
    QCOMPARE(w.pager.APageIndex, 0);
}

void TestSetViewPage::goButtonUsesTheEntry_data()
{
    addModes();
}

void TestSetViewPage::goButtonUsesTheEntry()
{
    QFETCH(bool, paged);
    PagerWindow w;
    w.paged = paged;
    auto source = stones(25);
    w.init(source.get());
    w.pageEdit->setText(QStringLiteral("3"));
    // Go with "3" goes to page index 2 and, unlike Enter, moves the indicator to the page's first
    // record.
    QTest::mouseClick(w.go, Qt::LeftButton);
    QCOMPARE(w.pager.APageIndex, 2);
    QCOMPARE(w.indexEdit->text(), QStringLiteral("21/25"));
    QCOMPARE(w.buttonStates(), (QList<bool>{true, true, false, false}));
    // Go stays enabled even on the last page.
    QVERIFY(w.go->isEnabled());
}

void TestSetViewPage::focusFollowsOnlyOnceSettled_data()
{
    addModes();
}

void TestSetViewPage::focusFollowsOnlyOnceSettled()
{
    QFETCH(bool, paged);
    PagerWindow w;
    w.paged = paged;
    auto source = stones(25);
    w.init(source.get());
    // The window is shown and exposed so that the view can receive focus.
    w.window.resize(700, 500);
    w.window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w.window));
    QTest::mouseClick(w.next, Qt::LeftButton); // page index 1
    QCOMPARE(w.current(), QStringLiteral("M11"));

    // Before the pictures are complete, focusing a card leaves Cds where it was.
    w.view->setFocusedRecord(2);
    // The view's set follows focus (recNo is 1-based, so index 2 gives 3), while Cds stays on M11.
    QCOMPARE(w.pager.showCds()->recNo(), 3);
    QCOMPARE(w.current(), QStringLiteral("M11"));

    // The picture library reports the page settled.
    *w.settleFlags.last() = true;
    // Once the page is settled, focusing index 4 of page 1 makes Cds M15, and index 2 gives M13
    // and the indicator 13/25.
    w.view->setFocusedRecord(4);
    QCOMPARE(w.current(), QStringLiteral("M15"));
    w.view->setFocusedRecord(2);
    QCOMPARE(w.current(), QStringLiteral("M13"));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("13/25"));
}

void TestSetViewPage::secondInitKeepsRows()
{
    PagerWindow w;
    auto first = stones(25);
    w.init(first.get());
    // The first row's pointer is kept to check that the same object survives re-init.
    CardRow* row = w.view->row(0);
    QCOMPARE(w.view->rowCount(), 3);
    // Moving row 2 to the top pushes the former row 0 to index 1.
    w.view->moveRow(w.view->row(2), 0); // a window's own arrangement
    auto second = stones(4, 100);
    w.init(second.get());
    // The second init reuses the rows in their moved order rather than rebuilding them.
    QCOMPARE(w.view->rowCount(), 3);
    QCOMPARE(w.view->row(1), row);
    QCOMPARE(w.pager.APageIndex, 0);
    QCOMPARE(shownIds(w.pager.showCds()), (QStringList{"M101", "M102", "M103", "M104"}));
    QCOMPARE(w.indexEdit->text(), QStringLiteral("1/4"));
    QCOMPARE(w.buttonStates(), (QList<bool>{false, false, false, false}));
}

void TestSetViewPage::deletingFromCdsRemovesTheCard()
{
    PagerWindow w;
    auto source = stones(5);
    w.init(source.get());
    *w.settleFlags.last() = true;
    w.view->setFocusedRecord(1);
    QCOMPARE(w.pager.Cds()->text(QStringLiteral("MaterialID")), QStringLiteral("M2"));
    // Deleting through Cds removes the card from the shown set and from the view, and leaves the
    // shown set with no pending change.
    w.pager.Cds()->deleteRecord();
    QCOMPARE(shownIds(w.pager.showCds()), (QStringList{"M1", "M3", "M4", "M5"}));
    QCOMPARE(w.view->recordCount(), 4);
    QCOMPARE(w.pager.showCds()->changeCount(), 0);
}

void TestSetViewPage::sourceIsASnapshot()
{
    PagerWindow w;
    auto source = stones(3);
    w.init(source.get());
    // Deleting from the source after init does not reach Cds, and destroying the source leaves the
    // page intact.
    source->first();
    source->deleteRecord();
    QCOMPARE(w.pager.Cds()->recordCount(), 3);
    source.reset(); // the source may go; the pager keeps its copy
    QCOMPARE(shownIds(w.pager.showCds()), idRange(1, 3));
}

void TestSetViewPage::zeroPageSizeLeavesViewAlone()
{
    PagerWindow w;
    auto source = stones(3);
    // A page size of 0 binds nothing, builds no rows and leaves the indicator empty.
    w.pager.init(w.view, source.get(), 0, QStringLiteral("MaterialName_1"), QString(), w.panel, nullptr, QString(),
                 true, 0, QString());
    QCOMPARE(w.view->dataSet(), nullptr);
    QCOMPARE(w.view->rowCount(), 0);
    QVERIFY(w.indexEdit->text().isEmpty());
}

void TestSetViewPage::rowsAsBuilt()
{
    PagerWindow w;
    auto source = stones(3);
    // Rows follow the field list, then the picture list; each is named after the view plus
    // "_<field>", picture rows with "_Pic" added (CountryID gives CardView_Search_CountryID_Pic),
    // even for fields missing from the dataset.
    w.pager.init(w.view, source.get(), 10, QStringLiteral("MaterialName_1,CountryName_2,CountryName_4,Selected"),
                 QStringLiteral("Pic,CountryID"), w.panel, nullptr, QString(), true, 0, QString());
    QStringList names;
    for (int i = 0; i < w.view->rowCount(); ++i)
        names << w.view->row(i)->objectName();
    QCOMPARE(names, (QStringList{"CardView_Search_MaterialName_1", "CardView_Search_CountryName_2",
                                 "CardView_Search_CountryName_4", "CardView_Search_Selected", "CardView_Search_Pic_Pic",
                                 "CardView_Search_CountryID_Pic"}));
    CardRow* selected = w.view->rowByName(QStringLiteral("CardView_Search_Selected"));
    // Selected becomes an editable check box, row 0 is centred and row 1 is not, and every caption
    // is hidden.
    QCOMPARE(selected->kind, CardRow::Kind::CheckBox);
    QVERIFY(selected->editable);
    QCOMPARE(w.view->row(4)->kind, CardRow::Kind::Picture);
    QCOMPARE(w.view->row(0)->alignment, Qt::Alignment(Qt::AlignCenter));
    QVERIFY(w.view->row(1)->alignment != Qt::Alignment(Qt::AlignCenter));
    for (int i = 0; i < w.view->rowCount(); ++i)
        QVERIFY(!w.view->row(i)->captionVisible);
}

QTEST_MAIN(TestSetViewPage)
#include "TestSetViewPage.moc"
