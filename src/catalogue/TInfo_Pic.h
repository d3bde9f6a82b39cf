#pragma once

#include "platform/LanguageManager.h"

#include <QDialog>

#include <memory>

class ClientDataSet;
class QLabel;
class QMenu;
class QPlainTextEdit;
class QLineEdit;
class QPainter;
class QPrinter;
class QPushButton;
class QWidget;

// The stone details window, shown modally from the product window:
// Init() zooms the stone picture (a window of the picture's size, titled with
// the stone name); Init2() shows the picture with the stone's catalogue data
// and a "Print" button that prints the window fitted to the page. A right
// click on the picture offers "Save as".
class TInfo_Pic final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TInfo_Pic)

public:
    explicit TInfo_Pic(QWidget* parent = nullptr);
    ~TInfo_Pic() override;

    // Both raise Exception when the picture (or the flag) cannot be loaded;
    // the caller then does not show the window.
    void Init(const QString& path, const QString& Titles);
    void Init2(const QString& path, ClientDataSet* ProductCds);

    // Prints the window, without the "Print" button, scaled to fit the page.
    void printTo(QPrinter& printer);
    void renderPrintout(QPainter& painter, const QRect& page);

    QLabel* Image1 = nullptr;
    QLabel* Image2 = nullptr;
    QWidget* panel = nullptr;
    QPushButton* sBitBtn1 = nullptr;
    QPlainTextEdit* EdName = nullptr;
    QLineEdit* EdColor = nullptr;
    QLineEdit* EdCatalog = nullptr;
    QLineEdit* EdCountry = nullptr;
    QPlainTextEdit* EDRecom = nullptr;
    QPlainTextEdit* EdSynon = nullptr;
    QPlainTextEdit* EdDes = nullptr;
    QLineEdit* EdCompress = nullptr;
    QLineEdit* EdWater = nullptr;
    QLineEdit* EdBulk = nullptr;
    QLineEdit* EdFlex = nullptr;

    void sBitBtn1Click();
    bool Saveas1Click();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void loadPicture(const QString& path);
    void fitPicture(); // the picture at the label's size, its proportions kept
    QString translate(const QString& key) const { return lmProductInfoManager.translate(key); }
    QWidget* m_details = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QImage m_picture;
    LanguageManager lmProductInfoManager;
};
