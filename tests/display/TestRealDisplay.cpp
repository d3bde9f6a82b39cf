// Every window and dialog of the program on a real X display (Xvfb, the xcb
// platform), in both languages and at three main-window sizes: each is taken
// from the screen and must show what it drew (not black, not one flat colour)
// with every text whole. Run by CTest under xvfb-run; VARNELLE_DISPLAY_SHOTS
// names a folder to keep the pictures in.
#include "ScreenCheck.h"
#include "StoneWorld.h"
#include "WindowTestWorld.h"

#include "app/FeatureLinks.h"
#include "app/TfrmTamsker.h"
#include "catalogue/CompareList.h"
#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TproductForm.h"
#include "dovra/Dovra.h"
#include "imbrel/Imbrel.h"
#include "platform/ClientDataSet.h"
#include "platform/DataLocation.h"
#include "services/PortalCall.h"
#include "ui/CardView.h"
#include "ui/CommonMethod.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <functional>
#include <memory>

namespace {

// Lets the program run (workers finish, pictures arrive, windows paint).
void settle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The problems found, one line each; the test fails at its end with all of them.
class Findings
{
public:
    explicit Findings(QString run) : m_run(std::move(run)) {}

    // Takes the window from the screen and checks what a person would see;
    // the texts are checked inside part (the whole window when null).
    void look(QWidget* window, const QString& name, const QWidget* part = nullptr)
    {
        if (!window) {
            m_lines << name + QStringLiteral(": the window did not open");
            return;
        }
        window->raise();
        window->activateWindow();
        if (!QTest::qWaitForWindowExposed(window)) {
            m_lines << name + QStringLiteral(": never exposed");
            return;
        }
        settle(400);
        const QImage onScreen = window->screen()->grabWindow(window->winId()).toImage();
        const QImage drawn = window->grab().toImage();
        keep(onScreen, name);
        const QString where = QStringLiteral("%1 (%2)").arg(name, m_run);
        if (ScreenCheck::isOneColour(onScreen))
            m_lines << where + QStringLiteral(": one flat colour on the screen");
        const double difference = ScreenCheck::difference(onScreen, drawn);
        if (difference > 0.2)
            m_lines << where + QStringLiteral(": the screen differs from what the window drew in %1 % of its pixels")
                                   .arg(qRound(difference * 100));
        for (const QString& cut : ScreenCheck::cutTexts(part ? part : window))
            m_lines << where + QStringLiteral(": cut text: ") + cut;
    }

    // Opens a new top-level window (a dialog runs its own loop inside open),
    // looks at it once it shows, then closes it.
    void lookAtNewWindow(const QString& name, const std::function<void()>& open)
    {
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        bool seen = false;
        QTimer poll;
        poll.setInterval(100);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (seen)
                return;
            QWidget* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !before.contains(w) && !qobject_cast<QMenu*>(w) && w->windowHandle() &&
                    w->windowHandle()->isExposed())
                    shown = w;
            }
            if (!shown)
                return;
            seen = true;
            look(shown, name);
            if (auto* dialog = qobject_cast<QDialog*>(shown))
                dialog->reject();
            else
                shown->close();
        });
        poll.start();
        open();
        QDeadlineTimer deadline(15000);
        while (!seen && !deadline.hasExpired())
            settle(50);
        poll.stop();
        if (!seen)
            m_lines << QStringLiteral("%1 (%2): no window appeared").arg(name, m_run);
        settle(200);
    }

    void note(const QString& line) { m_lines << QStringLiteral("%1 (%2)").arg(line, m_run); }
    QString report() const { return m_lines.join(QLatin1Char('\n')); }
    bool clean() const { return m_lines.isEmpty(); }

private:
    void keep(const QImage& picture, const QString& name) const
    {
        const QString folder = qEnvironmentVariable("VARNELLE_DISPLAY_SHOTS");
        if (folder.isEmpty())
            return;
        QDir().mkpath(folder);
        QString file = QStringLiteral("%1-%2.png").arg(name, m_run);
        file.replace(QLatin1Char(' '), QLatin1Char('-'));
        picture.save(QDir(folder).filePath(file));
    }

    QString m_run;
    QStringList m_lines;
};

// Puts a picture where the program looks for one, unless one is there.
bool cachePicture(const QString& file)
{
    if (QFileInfo::exists(file))
        return true;
    QImage picture(640, 480, QImage::Format_RGB32);
    QLinearGradient stone(0, 0, 640, 480);
    stone.setColorAt(0, QColor(60, 60, 70));
    stone.setColorAt(1, QColor(200, 190, 170));
    QPainter painter(&picture);
    painter.fillRect(picture.rect(), stone);
    painter.end();
    QFile::remove(file); // a link to a shipped picture that is not there
    QDir().mkpath(QFileInfo(file).path());
    return picture.save(file, "JPG");
}

QString languageName(int language)
{
    return language == 1 ? QStringLiteral("zh_cn") : QStringLiteral("en");
}

} // namespace

class TestRealDisplay : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void mainWindowAtEachSize_data();
    void mainWindowAtEachSize();
    void dialogs_data();
    void dialogs();

private:
    std::unique_ptr<TfrmTamsker> openMainWindow(int language, const QSize& size);

    std::unique_ptr<WindowTestWorld> m_world;
    std::unique_ptr<StoneWorld> m_stones;
};

void TestRealDisplay::initTestCase()
{
    // Offscreen tests never draw to a screen: this one is only worth running on one.
    QVERIFY2(QGuiApplication::platformName() == QLatin1String("xcb"),
             "run under an X server with QT_QPA_PLATFORM=xcb (CTest does so with xvfb-run)");
    QVERIFY(QGuiApplication::primaryScreen()->size().width() >= 1920);
}

void TestRealDisplay::init()
{
    m_world = std::make_unique<WindowTestWorld>();
    m_stones = std::make_unique<StoneWorld>();
    QVERIFY(m_stones->started());
    m_world->setConnected(true);
    connectFeatureLinks();
    // The program's own message boxes and file dialogs show, as a user sees them.
    MessageBox::setInterceptor({});
}

void TestRealDisplay::cleanup()
{
    settle(300);
    QTRY_COMPARE_WITH_TIMEOUT(PortalCall::liveCount(), 0, 15000);
    QTRY_COMPARE_WITH_TIMEOUT(Imbrel::liveThreadCount(), 0, 15000);
    Dovra::closeDatabases();
    m_stones.reset();
    m_world.reset();
    LanguageFlag = 0;
}

std::unique_ptr<TfrmTamsker> TestRealDisplay::openMainWindow(int language, const QSize& size)
{
    LanguageFlag = language;
    auto window = std::make_unique<TfrmTamsker>();
    window->setAttribute(Qt::WA_DeleteOnClose, false);
    window->resize(size);
    // At the screen's own size the window must start in its corner to be seen whole.
    window->move(QGuiApplication::primaryScreen()->availableGeometry().topLeft());
    window->show();
    if (!QTest::qWaitForWindowExposed(window.get()))
        return nullptr;
    settle(500);
    window->frmNaturalStones->sbSearch->click();
    settle(1500);
    return window;
}

void TestRealDisplay::mainWindowAtEachSize_data()
{
    QTest::addColumn<int>("language");
    QTest::addColumn<QSize>("size");
    for (int language : {0, 1}) {
        for (const QSize size : {QSize(965, 688), QSize(1366, 768), QSize(1920, 1080)}) {
            const QString row =
                QStringLiteral("%1 %2x%3").arg(languageName(language)).arg(size.width()).arg(size.height());
            QTest::newRow(qPrintable(row)) << language << size;
        }
    }
}

void TestRealDisplay::mainWindowAtEachSize()
{
    QFETCH(int, language);
    QFETCH(QSize, size);
    auto main = openMainWindow(language, size);
    QVERIFY(main);
    Findings findings(QStringLiteral("%1-%2x%3").arg(languageName(language)).arg(size.width()).arg(size.height()));
    if (main->size() != size)
        findings.note(
            QStringLiteral("the main window is %1x%2, not the size asked for").arg(main->width()).arg(main->height()));

    findings.look(main.get(), QStringLiteral("main"));
    // Each hosted window on top in turn; those behind it are out of sight.
    struct Hosted
    {
        const char* button;
        QString name;
        std::function<QWidget*()> window;
    };
    const QList<Hosted> hosted = {
        {"sbFair", QStringLiteral("fairs"), [&] { return main->frmStoneFairs.data(); }},
        {"BtnMyStones", QStringLiteral("my-stones"), [&] { return main->frmMyStones.data(); }},
        {"BtnMySuppliers", QStringLiteral("my-suppliers"), [&] { return main->frmMySuppliers.data(); }},
        {"BtnChineseToEnglish", QStringLiteral("dictionary"), [&] { return main->frmChineseEnglish.data(); }},
        {"sbVarnelle", QStringLiteral("catalogue"), [&] { return main->frmNaturalStones.data(); }},
    };
    for (const Hosted& each : hosted) {
        auto* tool = main->findChild<QToolButton*>(QString::fromLatin1(each.button));
        QVERIFY(tool);
        if (tool->isHidden())
            continue; // the dictionary is a Chinese-mode window
        tool->click();
        settle(1500);
        QWidget* window = each.window();
        if (!window) {
            findings.note(each.name + QStringLiteral(": the window did not open"));
            continue;
        }
        findings.look(main.get(), each.name, window);
    }
    main.reset();
    QVERIFY2(findings.clean(), qPrintable(findings.report()));
}

void TestRealDisplay::dialogs_data()
{
    QTest::addColumn<int>("language");
    QTest::newRow("en") << 0;
    QTest::newRow("zh_cn") << 1;
}

void TestRealDisplay::dialogs()
{
    QFETCH(int, language);
    auto main = openMainWindow(language, QSize(965, 688));
    QVERIFY(main);
    Findings findings(languageName(language));
    TfrmNaturalStones* catalogue = main->frmNaturalStones;
    QVERIFY(catalogue && catalogue->pager() && catalogue->pager()->Cds());
    QVERIFY(!catalogue->pager()->Cds()->isEmpty());

    // The stone's picture and its country's flag, as the picture library would have cached them.
    ClientDataSet* stones = catalogue->pager()->Cds();
    stones->first();
    auto field = [stones](const char* name) {
        return stones->value(stones->fieldIndex(QLatin1String(name))).toString();
    };
    QVERIFY(cachePicture(DataLocation::cacheFolder(QStringLiteral("picture/")) +
                         CommonMethod::ExtractUrlFileName(field("Pic"))));
    QVERIFY(cachePicture(DataLocation::cacheFolder(QStringLiteral("country/")) + field("countryid") +
                         QStringLiteral(".jpg")));
    QPointer<TproductForm> product = new TproductForm(catalogue);
    product->init(catalogue->pager()->Cds(), true);
    product->show();
    settle(2000);
    findings.look(product, QStringLiteral("product"));
    findings.lookAtNewWindow(QStringLiteral("zoom"), [&] { product->ToolButton1Click(); });
    findings.lookAtNewWindow(QStringLiteral("print"), [&] { product->ToolButton3Click(); });
    findings.lookAtNewWindow(QStringLiteral("save-file-dialog"), [&] { product->ToolButton5Click(); });
    findings.lookAtNewWindow(QStringLiteral("email"), [&] { product->ToolButton7Click(); });
    findings.lookAtNewWindow(QStringLiteral("save-the-stone-box"), [&] { product->BtnSaveStoneClick(); });
    findings.lookAtNewWindow(QStringLiteral("compare-set-aside-box"), [&] { product->btnCompareClick(); });
    if (product)
        product->close();
    settle(500);

    // The compare window for two ticked cards (it opens at 965x688), and the box for too few.
    findings.lookAtNewWindow(QStringLiteral("compare-too-few-box"), [&] {
        CompareList::instance().clear();
        catalogue->btnCompare->click();
    });
    ClientDataSet* page = catalogue->CardView_Search->dataSet();
    QVERIFY(page && page->recordCount() >= 2);
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    page->setValueAt(0, selected, 1);
    page->setValueAt(1, selected, 1);
    findings.lookAtNewWindow(QStringLiteral("compare"), [&] { catalogue->btnCompare->click(); });
    page->setValueAt(0, selected, 0);
    page->setValueAt(1, selected, 0);

    findings.lookAtNewWindow(QStringLiteral("login"),
                             [&] { main->findChild<QToolButton*>(QStringLiteral("BtnLogin"))->click(); });
    findings.lookAtNewWindow(QStringLiteral("contact"),
                             [&] { main->findChild<QToolButton*>(QStringLiteral("BtnContact"))->click(); });
    LoginFlag = QStringLiteral("Y");
    findings.lookAtNewWindow(QStringLiteral("complaints"), [&] { main->open_ContactUs(); });
    LoginFlag = QStringLiteral("N");
    findings.lookAtNewWindow(QStringLiteral("message-box"),
                             [&] { MessageBox::question(main.get(), QStringLiteral("Delete 2 stones?")); });
    main.reset();
    QVERIFY2(findings.clean(), qPrintable(findings.report()));
}

QTEST_MAIN(TestRealDisplay)
#include "TestRealDisplay.moc"
