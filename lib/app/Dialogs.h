#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace app {

enum class DialogKind
{
    Warning,
    Confirmation,
    Information,
    Error,
    Plain
};

enum class DialogButton
{
    None,
    Ok,
    Cancel,
    Yes,
    No
};

struct DialogRequest
{
    DialogKind kind = DialogKind::Plain;
    QString text;
    QList<DialogButton> buttons; // in the order shown
};

// A question for the name of a file to write. The filter is in the form the forms declare it: description and
// pattern pairs, all joined by "|" ("Metin Dosyası ( *.txt)|*.txt"). An existing file is chosen without a
// question.
struct SaveFileRequest
{
    QString filter;
};

// Every message box and file question of the programs goes through one service, so that tests can answer
// them.
class DialogService
{
public:
    virtual ~DialogService() = default;
    virtual DialogButton show(const DialogRequest& request) = 0;
    // The chosen file name; nothing when the question was cancelled.
    virtual std::optional<QString> askSaveFileName(const SaveFileRequest& request) = 0;
};

// Installs the service that shows boxes (the program installs the widget one; tests a scripted one).
// The service is not owned.
void setDialogService(DialogService* service);
DialogService* dialogService();

// The boxes the programs use. After an end request every box returns Cancel at once without being shown.
DialogButton messageBox(DialogKind kind, const QString& text, const QList<DialogButton>& buttons);
void warning(const QString& text);              // warning with OK
DialogButton warningYesNo(const QString& text); // warning with Yes and No
DialogButton confirmYesNo(const QString& text); // confirmation with Yes and No
void information(const QString& text);          // information with OK
void plainMessage(const QString& text);         // no icon, OK
void showError(const QString& text);            // the application's general error box

// A save dialog as the forms hold one: execute() asks for a file name and, unless cancelled, keeps it in
// fileName. After an end request it returns false at once without asking.
class SaveDialog
{
public:
    explicit SaveDialog(QString filter) : m_filter(std::move(filter)) {}
    bool execute();
    const QString& filter() const { return m_filter; }
    const QString& fileName() const { return m_fileName; }

private:
    QString m_filter;
    QString m_fileName;
};

// A scripted service for tests: boxes with a single button are answered with it; a question (several buttons)
// takes the next queued answer, and a question nobody answered is recorded and answered Cancel. File
// questions take the next queued file answer (nothing = cancelled); one nobody answered is recorded among the
// unanswered questions (its text is the filter) and cancelled.
class ScriptedDialogs : public DialogService
{
public:
    DialogButton show(const DialogRequest& request) override;
    std::optional<QString> askSaveFileName(const SaveFileRequest& request) override;

    void answer(DialogButton button) { m_answers.append(button); }
    void answerFileName(std::optional<QString> fileName) { m_fileAnswers.append(std::move(fileName)); }
    const QList<SaveFileRequest>& fileRequests() const { return m_fileRequests; }
    const QList<DialogRequest>& shown() const { return m_shown; }
    const QList<DialogRequest>& unanswered() const { return m_unanswered; }
    qsizetype pendingAnswers() const { return m_answers.size() + m_fileAnswers.size(); }
    QStringList shownTexts() const;
    void clear();

private:
    QList<DialogButton> m_answers;
    QList<std::optional<QString>> m_fileAnswers;
    QList<SaveFileRequest> m_fileRequests;
    QList<DialogRequest> m_shown;
    QList<DialogRequest> m_unanswered;
};

} // namespace app
