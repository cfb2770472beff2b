#pragma once

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

// The log window: failures of single modules, one line each, for this run only. Closing only hides it.
class TFormLog : public QDialog
{
    Q_OBJECT

public:
    explicit TFormLog(QWidget* parent = nullptr);
    ~TFormLog() override;

    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* Button1 = nullptr;

    QStringList lines() const;

private slots:
    void Button1Click();
};

extern TFormLog* FormLog;

// Shows the log window (not modal) and appends the line; "__clear_all" (exact case) empties and hides it
// instead.
void WriteLog(const QString& Line);
