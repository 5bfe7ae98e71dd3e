#pragma once
#include <QString>
#include <QStringList>
#include <functional>

namespace os {

// The folder of the program file, with a trailing "/".
QString programFolder();

// The computer's name as the system gives it.
QString computerName();

// Opens a document or URL with the desktop's opener (xdg-open). A bare file name is
// looked for in the program's folder first, then along PATH. The file itself is never
// started, whatever its permissions: the opener picks the program for its type. Silent
// on failure: false.
bool shellOpen(const QString &fileOrUrl);

// Starts a program detached from this one. A bare name is looked for in the
// program's folder first, then along PATH. Silent on failure: false.
bool startProgram(const QString &program, const QStringList &arguments = {});

// ---- mail through the desktop mail client

// Whether the text is one plain address, local@domain: letters, digits and ". _ + -"
// before the "@", dot-separated names of letters, digits and "-" after it. Nothing that
// a mail client would take as a second address, a header, an option or a "mailto:" link.
bool isPlainMailAddress(const QString &address);

struct MailMessage {
    QString recipient;  // a plain address, or empty
    QString subject;
    QString body;
    QStringList attachments;  // full paths of existing files
};

// Answers of the mail client, numbered as the Windows mail interface numbers them.
namespace mapi {
constexpr int Success = 0;
constexpr int UserAbort = 1;  // also: no mail client on this machine
constexpr int Failure = 2;
constexpr int AttachmentNotFound = 11;
constexpr int AttachmentOpenFailure = 12;
constexpr int InvalidRecips = 25;
} // namespace mapi

// What xdg-email's exit code means in those numbers.
int mapiResultOfXdgEmail(int exitCode);

// Hands the message to the mail client and tells how it went. The desktop's client is
// reached through xdg-email (its exit codes read as above), or through the program named by
// the environment variable PLIMO_MAIL_COMMAND, called with the same arguments, whose exit
// code is the mail interface's answer itself (0 sent, 1 cancelled, any other a failure
// shown with its code). A recipient that is not a plain address is refused before anything
// runs.
int sendMail(const MailMessage &message);

// Puts another mail client in place of the desktop's (tests); an empty one puts the
// desktop's back.
using MailClient = std::function<int(const MailMessage &)>;
void setMailClient(MailClient client);

} // namespace os
