#include "ui/FileDialogs.h"

#include "platform/ProgramTexts.h"
#include "ui/ModalDialogs.h"

#include <QFileDialog>

namespace {
FileDialogs::Chooser& chooser()
{
    static FileDialogs::Chooser c;
    return c;
}
FileDialogs::Chooser& calendarChooser()
{
    static FileDialogs::Chooser c;
    return c;
}
FileDialogs::Chooser& pdfChooser()
{
    static FileDialogs::Chooser c;
    return c;
}
FileDialogs::ListChooser& listChooser()
{
    static FileDialogs::ListChooser c;
    return c;
}
} // namespace

namespace FileDialogs {

QString savePictureFileName(QWidget* parent, const QString& suggestedName)
{
    const ModalDialogs::Open open;
    if (chooser())
        return chooser()(parent, suggestedName);
    return QFileDialog::getSaveFileName(
        parent, ProgramTexts::text(QStringLiteral("SaveAsTitle")), suggestedName + QStringLiteral(".jpg"),
        QStringLiteral("JPEG (*.jpg *.jpeg);;PNG (*.png);;") + ProgramTexts::text(QStringLiteral("BitmapFiles")) +
            QStringLiteral(" (*.bmp)"));
}

void setSavePictureChooser(Chooser c)
{
    chooser() = std::move(c);
}

QString saveCalendarFileName(QWidget* parent, const QString& suggestedName)
{
    const ModalDialogs::Open open;
    if (calendarChooser())
        return calendarChooser()(parent, suggestedName);
    return QFileDialog::getSaveFileName(parent, ProgramTexts::text(QStringLiteral("SaveAsTitle")), suggestedName,
                                        QStringLiteral("iCalendar (*.ics)"));
}

void setSaveCalendarChooser(Chooser c)
{
    calendarChooser() = std::move(c);
}

QString savePdfFileName(QWidget* parent, const QString& suggestedName)
{
    const ModalDialogs::Open open;
    if (pdfChooser())
        return pdfChooser()(parent, suggestedName);
    return QFileDialog::getSaveFileName(parent, ProgramTexts::text(QStringLiteral("SaveAsTitle")), suggestedName,
                                        QStringLiteral("PDF (*.pdf)"));
}

void setSavePdfChooser(Chooser c)
{
    pdfChooser() = std::move(c);
}

QString listFileName(QWidget* parent, ListFile purpose, const QString& suggestedName)
{
    const ModalDialogs::Open open;
    if (listChooser())
        return listChooser()(parent, purpose, suggestedName);
    const QString filter =
        QStringLiteral("CSV (*.csv);;") + ProgramTexts::text(QStringLiteral("AllFiles")) + QStringLiteral(" (*)");
    if (purpose == ListFile::Save)
        return QFileDialog::getSaveFileName(parent, ProgramTexts::text(QStringLiteral("ExportTitle")), suggestedName,
                                            filter);
    return QFileDialog::getOpenFileName(parent, ProgramTexts::text(QStringLiteral("ImportTitle")), suggestedName,
                                        filter);
}

void setListFileChooser(ListChooser c)
{
    listChooser() = std::move(c);
}

} // namespace FileDialogs
