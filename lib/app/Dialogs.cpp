#include "app/Dialogs.h"

#include "app/Application.h"

#include <QStringList>

namespace app {
namespace {
DialogService* currentService = nullptr;
} // namespace

void setDialogService(DialogService* service)
{
    currentService = service;
}

DialogService* dialogService()
{
    return currentService;
}

DialogButton messageBox(DialogKind kind, const QString& text, const QList<DialogButton>& buttons)
{
    if (application().terminated())
        return DialogButton::Cancel;
    if (!currentService)
        qFatal("no dialog service installed: %s", qPrintable(text));
    return currentService->show(DialogRequest{kind, text, buttons});
}

void warning(const QString& text)
{
    messageBox(DialogKind::Warning, text, {DialogButton::Ok});
}

DialogButton warningYesNo(const QString& text)
{
    return messageBox(DialogKind::Warning, text, {DialogButton::Yes, DialogButton::No});
}

DialogButton confirmYesNo(const QString& text)
{
    return messageBox(DialogKind::Confirmation, text, {DialogButton::Yes, DialogButton::No});
}

void information(const QString& text)
{
    messageBox(DialogKind::Information, text, {DialogButton::Ok});
}

void plainMessage(const QString& text)
{
    messageBox(DialogKind::Plain, text, {DialogButton::Ok});
}

void showError(const QString& text)
{
    messageBox(DialogKind::Error, text, {DialogButton::Ok});
}

bool SaveDialog::execute()
{
    if (application().terminated())
        return false;
    if (!currentService)
        qFatal("no dialog service installed: %s", qPrintable(m_filter));
    const std::optional<QString> chosen = currentService->askSaveFileName(SaveFileRequest{m_filter});
    if (!chosen || chosen->isEmpty())
        return false;
    m_fileName = *chosen;
    return true;
}

DialogButton ScriptedDialogs::show(const DialogRequest& request)
{
    m_shown.append(request);
    if (request.buttons.size() == 1)
        return request.buttons.first();
    if (m_answers.isEmpty()) {
        m_unanswered.append(request);
        return DialogButton::Cancel;
    }
    return m_answers.takeFirst();
}

std::optional<QString> ScriptedDialogs::askSaveFileName(const SaveFileRequest& request)
{
    m_fileRequests.append(request);
    if (m_fileAnswers.isEmpty()) {
        m_unanswered.append(
            DialogRequest{DialogKind::Plain, request.filter, {DialogButton::Ok, DialogButton::Cancel}});
        return std::nullopt;
    }
    return m_fileAnswers.takeFirst();
}

QStringList ScriptedDialogs::shownTexts() const
{
    QStringList texts;
    for (const DialogRequest& r : m_shown)
        texts.append(r.text);
    return texts;
}

void ScriptedDialogs::clear()
{
    m_answers.clear();
    m_fileAnswers.clear();
    m_fileRequests.clear();
    m_shown.clear();
    m_unanswered.clear();
}

} // namespace app
