// Opens every window of the program in one language against a running portal
// and saves a picture of each (PNG) into a folder. Run from
// scripts/screenshots.sh, which starts the substitute portal, writes
// portal.ini and calls this once per language:
//     varnelle-screenshots --language en|zh_cn --out DIR [--size 1100x800] [--suffix S] [--main-and-fairs]
//     varnelle-screenshots --language en|zh_cn --compare-on-screen READYFILE
// The second form is for a real X display: it shows the compare window in the
// screen's top left corner, creates READYFILE once the window has settled, and
// ends when READYFILE is gone (the caller took the screen's picture) or after 60 s.
// It starts as the program does (Startup::run), in the asked language, and
// walks through the windows inside the program's event loop. The program
// folder is the one the program itself would use (the folder of this
// executable unless VARNELLE_PROGRAM_DIR says otherwise).
#include "app/Startup.h"
#include "app/TfrmTamsker.h"
#include "catalogue/TfrmCompare.h"
#include "catalogue/TfrmNaturalStones.h"
#include "catalogue/TproductForm.h"
#include "platform/Browser.h"
#include "platform/ClientDataSet.h"
#include "ui/CardView.h"
#include "ui/FileDialogs.h"
#include "ui/MessageBox.h"
#include "ui/SetViewPage.h"
#include "ui/SharedState.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTextStream>
#include <QTimer>
#include <QToolButton>

#include <exception>
#include <functional>

namespace {

QTextStream& out()
{
    static QTextStream stream(stdout);
    return stream;
}

// Lets the program run (workers finish, pictures arrive) for the given time.
void settle(int milliseconds)
{
    QDeadlineTimer deadline(milliseconds);
    while (!deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

class Camera
{
public:
    Camera(QString folder, QString suffix) : m_folder(std::move(folder)), m_suffix(std::move(suffix)) {}

    void save(QWidget* window, const QString& name)
    {
        const QString file = QDir(m_folder).filePath(name + m_suffix + QStringLiteral(".png"));
        if (window && window->grab().save(file)) {
            out() << "saved " << file << Qt::endl;
        } else {
            out() << "could not save " << file << Qt::endl;
            ++m_failures;
        }
    }

    // Calls open, which shows a new top-level window (modal or not); takes
    // its picture once the window has settled, then closes it.
    void takeNewWindow(const QString& name, const std::function<void()>& open, int settleMs = 1500)
    {
        const QList<QWidget*> before = QApplication::topLevelWidgets();
        bool taken = false;
        auto take = [&] {
            if (taken)
                return;
            QWidget* shown = nullptr;
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->isVisible() && !before.contains(w) && !w->inherits("QMenu"))
                    shown = w;
            }
            if (!shown) {
                return;
            }
            taken = true;
            settle(settleMs);
            save(shown, name);
            shown->close();
        };
        // A modal window runs its own loop inside open(): the timer takes the picture there.
        QTimer poll;
        poll.setInterval(200);
        QObject::connect(&poll, &QTimer::timeout, take);
        poll.start();
        open();
        QDeadlineTimer deadline(10000);
        while (!taken && !deadline.hasExpired())
            settle(100);
        poll.stop();
        if (!taken) {
            out() << "no window appeared for " << name << Qt::endl;
            ++m_failures;
        }
        settle(300);
    }

    int failures() const { return m_failures; }

private:
    QString m_folder;
    QString m_suffix;
    int m_failures = 0;
};

QToolButton* button(QWidget* window, const char* name)
{
    return window->findChild<QToolButton*>(QString::fromLatin1(name));
}

// What the command line asks for.
struct Request
{
    bool chinese = false;
    int width = 1100;
    int height = 800;
    QString folder;
    QString suffix;
    bool mainAndFairsOnly = false; // the main window and the fairs window, nothing else
    QString compareReadyFile;      // the compare window on the screen, nothing else
};

Request readRequest()
{
    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption(
        {QStringLiteral("language"), QStringLiteral("en or zh_cn"), QStringLiteral("language"), QStringLiteral("en")});
    parser.addOption({QStringLiteral("out"), QStringLiteral("Folder for the pictures"), QStringLiteral("folder"),
                      QStringLiteral("docs/screenshots")});
    parser.addOption({QStringLiteral("size"), QStringLiteral("Main window size, WIDTHxHEIGHT"), QStringLiteral("size"),
                      QStringLiteral("1100x800")});
    parser.addOption(
        {QStringLiteral("suffix"), QStringLiteral("Added to every picture's name"), QStringLiteral("suffix")});
    parser.addOption({QStringLiteral("main-and-fairs"), QStringLiteral("Only the main window and the fairs window")});
    parser.addOption({QStringLiteral("compare-on-screen"),
                      QStringLiteral("Only the compare window, held on the screen until the file is removed"),
                      QStringLiteral("file")});
    parser.process(QCoreApplication::arguments());

    Request request;
    request.chinese = parser.value(QStringLiteral("language")).startsWith(QLatin1String("zh"), Qt::CaseInsensitive);
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    request.width = size.value(0).toInt() > 0 ? size.value(0).toInt() : 1100;
    request.height = size.value(1).toInt() > 0 ? size.value(1).toInt() : 800;
    request.folder = QDir(parser.value(QStringLiteral("out"))).absolutePath();
    request.suffix = request.chinese ? QStringLiteral("-zh_cn") : QStringLiteral("-en");
    request.suffix += parser.value(QStringLiteral("suffix"));
    request.mainAndFairsOnly = parser.isSet(QStringLiteral("main-and-fairs"));
    request.compareReadyFile = parser.value(QStringLiteral("compare-on-screen"));
    return request;
}

// Nothing leaves the program: boxes are answered, addresses not opened, no file chosen.
void keepEverythingInside()
{
    MessageBox::setInterceptor([](const MessageBox::Shown& box) {
        out() << "message box: " << box.text << Qt::endl;
        return true;
    });
    Browser::setOpener([](const QString&) { return true; });
    FileDialogs::setSavePictureChooser([](QWidget*, const QString&) { return QString(); });
}

// The first four stones of the catalogue's page ticked and compared, the
// compare window in the screen's top left corner at its opening size until the
// caller has taken the screen's picture.
int showCompareOnScreen(const Request& request, QPointer<TfrmTamsker> main)
{
    TfrmNaturalStones* catalogue = main->frmNaturalStones;
    ClientDataSet* page = catalogue ? catalogue->CardView_Search->dataSet() : nullptr;
    if (!page || !page->isActive() || page->recordCount() < 4) {
        out() << "the catalogue shows fewer than four stones: is the demo data in the program folder?" << Qt::endl;
        return 1;
    }
    const int selected = page->fieldIndex(QStringLiteral("Selected"));
    for (int row = 0; row < 4; ++row)
        page->setValueAt(row, selected, 1);
    catalogue->btnCompare->click();
    auto* compare = catalogue->findChild<TfrmCompare*>();
    if (!compare) {
        out() << "the compare window did not open" << Qt::endl;
        return 1;
    }
    main->showMinimized();
    compare->move(0, 0);
    compare->resize(965, 688);
    compare->raise();
    compare->activateWindow();
    settle(5000); // the portal's counts and the pictures arrive
    QFile ready(request.compareReadyFile);
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    out() << "compare window shown" << Qt::endl;
    QDeadlineTimer deadline(60000);
    while (QFileInfo::exists(request.compareReadyFile) && !deadline.hasExpired())
        settle(100);
    delete main.data();
    settle(500);
    return 0;
}

// Walks through the windows from the shown main window and saves their
// pictures; 0 when every picture was saved.
int takePictures(const Request& request, QPointer<TfrmTamsker> main)
{
    Camera camera(request.folder, request.suffix);
    const int width = request.width;
    const int height = request.height;
    settle(1500);
    // The catalogue opens empty: a search for every stone fills the first page.
    if (main->frmNaturalStones)
        main->frmNaturalStones->sbSearch->click();
    settle(4000);
    if (!request.compareReadyFile.isEmpty())
        return showCompareOnScreen(request, main);
    camera.save(main, QStringLiteral("main"));
    if (request.mainAndFairsOnly) {
        button(main, "sbFair")->click();
        settle(3000);
        camera.save(main, QStringLiteral("fairs"));
        delete main.data();
        settle(500);
        return camera.failures() == 0 ? 0 : 2;
    }

    TfrmNaturalStones* catalogue = main->frmNaturalStones;
    if (catalogue && catalogue->pager() && catalogue->pager()->Cds() && !catalogue->pager()->Cds()->isEmpty()) {
        // The first stone of the page, ticked and added to My Stones so that the favourites show a card.
        ClientDataSet* page = catalogue->CardView_Search->dataSet();
        if (page && page->isActive() && page->fieldIndex(QStringLiteral("Selected")) >= 0) {
            for (int r = 1; r <= qMin(3, page->recordCount()); ++r) {
                page->setRecNo(r);
                page->edit();
                page->setValue(page->fieldIndex(QStringLiteral("Selected")), QStringLiteral("1"));
                page->post();
            }
            catalogue->btnsavestone->click();
        }
        QPointer<TproductForm> product;
        camera.takeNewWindow(
            QStringLiteral("product"),
            [&] {
                catalogue->pager()->Cds()->first();
                product = new TproductForm(catalogue);
                product->init(catalogue->pager()->Cds(), true);
                product->resize(qMin(width * 9 / 10, 1600), qMin(height * 19 / 20, 1000));
                product->show();
            },
            4000);
        // The product window closed itself after its picture; open it again for its dialogs.
        product = new TproductForm(catalogue);
        product->init(catalogue->pager()->Cds(), true);
        product->show();
        settle(2000);
        camera.takeNewWindow(QStringLiteral("stone-details"), [&] { product->ToolButton1Click(); });
        camera.takeNewWindow(QStringLiteral("email"), [&] { product->ToolButton7Click(); });
        // Qt's own dialogs, as the user meets them: the file dialog of "Save" and
        // the box that confirms "Save the Stone" (both in the program's language).
        FileDialogs::setSavePictureChooser({});
        camera.takeNewWindow(QStringLiteral("file-dialog"), [&] { product->ToolButton5Click(); });
        FileDialogs::setSavePictureChooser([](QWidget*, const QString&) { return QString(); });
        MessageBox::setInterceptor({});
        camera.takeNewWindow(QStringLiteral("message-box"), [&] { product->BtnSaveStoneClick(); });
        keepEverythingInside();
        if (product)
            product->close();
        settle(500);
    } else {
        out() << "the catalogue shows no stones: is the demo data in the program folder?" << Qt::endl;
        return 1;
    }

    button(main, "sbFair")->click();
    settle(3000);
    camera.save(main, QStringLiteral("fairs"));
    button(main, "BtnMyStones")->click();
    settle(2500);
    camera.save(main, QStringLiteral("my-stones"));
    button(main, "BtnMySuppliers")->click();
    settle(2000);
    camera.save(main, QStringLiteral("my-suppliers"));
    // The dictionary (its button shows in Chinese only), with a search typed in.
    button(main, "BtnChineseToEnglish")->click();
    if (auto* dictionary = main->findChild<QWidget*>(QStringLiteral("frmChineseEnglish"))) {
        if (auto* english = dictionary->findChild<QLineEdit*>(QStringLiteral("edt_English")))
            english->setText(QStringLiteral("gr"));
        if (auto* search = dictionary->findChild<QPushButton*>(QStringLiteral("BtnSearch")))
            search->click();
    }
    settle(2000);
    camera.save(main, QStringLiteral("dictionary"));

    camera.takeNewWindow(QStringLiteral("login"), [&] { button(main, "BtnLogin")->click(); });
    camera.takeNewWindow(QStringLiteral("contact"), [&] { button(main, "BtnContact")->click(); });
    LoginFlag = QStringLiteral("Y");
    camera.takeNewWindow(QStringLiteral("complaints"), [&] { main->open_ContactUs(); });

    delete main.data();
    settle(500);
    return camera.failures() == 0 ? 0 : 2;
}

} // namespace

int main(int argc, char* argv[])
{
    Request request;
    Startup::Hooks hooks;
    hooks.beforeMainWindow = [&request] {
        request = readRequest();
        QDir().mkpath(request.folder);
        Startup::applyLanguage(request.chinese ? 1 : 0); // the language asked for, not the one the user chose
        keepEverythingInside();
        // The tool ends when its pictures are taken, not when a window closes.
        QApplication::setQuitOnLastWindowClosed(false);
    };
    hooks.mainWindowShown = [&request](TfrmTamsker& window) {
        window.resize(request.width, request.height);
        window.move(0, 0); // on a real screen, the whole window on it
        // The pictures are taken inside the program's event loop, which ends with their result.
        QPointer<TfrmTamsker> main(&window);
        QTimer::singleShot(0, QCoreApplication::instance(), [&request, main] {
            int result = 1;
            try {
                result = takePictures(request, main);
            } catch (const std::exception& e) {
                out() << "the pictures stopped: " << e.what() << Qt::endl;
            }
            QCoreApplication::exit(result);
        });
    };
    return Startup::run(argc, argv, hooks);
}
