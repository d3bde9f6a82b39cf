#include "platform/MailAttachment.h"

#include "platform/Browser.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUrl>

namespace {
MailAttachment::Starter& starter()
{
    static MailAttachment::Starter s;
    return s;
}
} // namespace

namespace MailAttachment {

Command command(const QString& file, const QString& subject)
{
    Command c;
#if defined(Q_OS_LINUX) || defined(Q_OS_FREEBSD)
    // The desktop's own helper opens the user's mail program with the file attached.
    c.program = QStandardPaths::findExecutable(QStringLiteral("xdg-email"));
    if (!c.program.isEmpty()) {
        c.arguments << QStringLiteral("--subject") << subject << QStringLiteral("--attach")
                    << QFileInfo(file).absoluteFilePath();
    }
#else
    Q_UNUSED(file)
    Q_UNUSED(subject)
#endif
    return c;
}

Outcome send(const QString& file, const QString& subject)
{
    const Command c = command(file, subject);
    if (!c.program.isEmpty()) {
        const bool started = starter() ? starter()(c) : QProcess::startDetached(c.program, c.arguments);
        if (started)
            return Outcome::MailProgram;
    }
    const QString folder = QFileInfo(file).absolutePath();
    return Browser::openUrl(QUrl::fromLocalFile(folder).toString()) ? Outcome::Folder : Outcome::Failed;
}

void setStarter(Starter s)
{
    starter() = std::move(s);
}

} // namespace MailAttachment
