#pragma once

#include "catalogue/SheetOptions.h"
#include "catalogue/SheetStone.h"
#include "platform/LanguageManager.h"

#include <QDialog>
#include <QPointer>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPrinter;
class QProgressBar;
class QPushButton;
class SheetJob;

// The selection sheet dialog: a title, the client's name, a note, the layout,
// the paper, the language of the cards and whether to ask the portal for
// suppliers; then "Save PDF…", "Print…", "Preview…" or "Send…". The work runs
// on a SheetJob thread with its progress shown and a Cancel; closing the
// dialog cancels it. The stones come from whichever window opened it
// (catalogue, My Stones, the compare window) as catalogue ids.
class TfrmSelectionSheet final : public QDialog
{
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(TfrmSelectionSheet)

public:
    explicit TfrmSelectionSheet(QWidget* parent = nullptr);
    ~TfrmSelectionSheet() override;

    // Reads the stones from the catalogue (raises DovraError).
    void setStones(const QStringList& materialIds);
    void setStones(QVector<SheetStone> stones);
    const QVector<SheetStone>& stones() const { return m_stones; }
    // The dialog's choices as the sheet takes them; the date is today's.
    SheetOptions options() const;
    bool isWorking() const;

    // Opens the dialog for these stones over parent; it frees itself when closed.
    static void open(QWidget* parent, const QStringList& materialIds);

    QLineEdit* edtTitle = nullptr;
    QLineEdit* edtClient = nullptr;
    QPlainTextEdit* memNote = nullptr;
    QComboBox* cbbLayout = nullptr;
    QComboBox* cbbPaper = nullptr;
    QComboBox* cbbLanguage = nullptr;
    QCheckBox* chkSuppliers = nullptr;
    QLabel* lblStones = nullptr;
    QLabel* lblState = nullptr;
    QProgressBar* pbSheet = nullptr;
    QPushButton* btnSave = nullptr;
    QPushButton* btnPrint = nullptr;
    QPushButton* btnPreview = nullptr;
    QPushButton* btnSend = nullptr;
    QPushButton* btnCancel = nullptr;

    void btnSaveClick();
    void btnPrintClick();
    void btnPreviewClick();
    void btnSendClick();
    void btnCancelClick();

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    enum class Then
    {
        Nothing, // saved where the user chose
        Send,    // handed to the mail program
        Print,
        Preview,
    };
    void buildWindow();
    void start(const QString& path, Then then);
    void jobFinished();
    void showProgress(int step, int done, int total);
    void setWorking(bool working);
    void printPages(QPrinter& printer);
    SheetTexts sheetTexts() const;
    QString translate(const QString& key) const;

    LanguageManager m_language;
    QVector<SheetStone> m_stones;
    QPointer<SheetJob> m_job;
    Then m_then = Then::Nothing;
};
