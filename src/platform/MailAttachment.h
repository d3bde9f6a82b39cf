#pragma once

#include <QString>
#include <QStringList>

#include <functional>

// Hands a file to the user's mail program as the attachment of a new message.
// Where the platform offers no way (no xdg-email on Linux, other systems),
// the folder holding the file is opened instead, so the user can attach it.
// Programs are started with an argument list, never through a shell.
namespace MailAttachment {

enum class Outcome
{
    MailProgram, // the mail program was asked to compose the message
    Folder,      // the file's folder was opened
    Failed,      // neither could be opened
};

Outcome send(const QString& file, const QString& subject);

// The command send() would start for file, or an empty program when the platform has none.
struct Command
{
    QString program;
    QStringList arguments;
};
Command command(const QString& file, const QString& subject);

// Tests see the command instead of starting it: the starter returns whether it started.
using Starter = std::function<bool(const Command& command)>;
void setStarter(Starter starter); // empty = start the program detached

} // namespace MailAttachment
