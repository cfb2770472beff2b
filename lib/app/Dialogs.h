#pragma once

#include <QList>
#include <QString>

namespace app {

enum class DialogKind { Warning, Confirmation, Information, Error, Plain };

enum class DialogButton { None, Ok, Cancel, Yes, No };

struct DialogRequest
{
    DialogKind kind = DialogKind::Plain;
    QString text;
    QList<DialogButton> buttons; // in the order shown
};

// Every message box of the programs goes through one service, so that tests can answer them.
class DialogService
{
public:
    virtual ~DialogService() = default;
    virtual DialogButton show(const DialogRequest& request) = 0;
};

// Installs the service that shows boxes (the program installs the widget one; tests a scripted one).
// The service is not owned.
void setDialogService(DialogService* service);
DialogService* dialogService();

// The boxes the programs use. After an end request every box returns Cancel at once without being shown.
DialogButton messageBox(DialogKind kind, const QString& text, const QList<DialogButton>& buttons);
void warning(const QString& text);                      // warning with OK
DialogButton warningYesNo(const QString& text);          // warning with Yes and No
DialogButton confirmYesNo(const QString& text);          // confirmation with Yes and No
void information(const QString& text);                  // information with OK
void plainMessage(const QString& text);                 // no icon, OK
void showError(const QString& text);                    // the application's general error box

// A scripted service for tests: boxes with a single button are answered with it; a question (several buttons)
// takes the next queued answer, and a question nobody answered is recorded and answered Cancel.
class ScriptedDialogs : public DialogService
{
public:
    DialogButton show(const DialogRequest& request) override;

    void answer(DialogButton button) { m_answers.append(button); }
    const QList<DialogRequest>& shown() const { return m_shown; }
    const QList<DialogRequest>& unanswered() const { return m_unanswered; }
    qsizetype pendingAnswers() const { return m_answers.size(); }
    QStringList shownTexts() const;
    void clear();

private:
    QList<DialogButton> m_answers;
    QList<DialogRequest> m_shown;
    QList<DialogRequest> m_unanswered;
};

} // namespace app
