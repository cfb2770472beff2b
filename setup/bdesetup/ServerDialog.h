#pragma once

#include <QDialog>

class QLineEdit;
class QPushButton;

// Asks for the name of the SQL Server to create on this computer and the password of its sa login.
class ServerDialog : public QDialog
{
    Q_OBJECT
public:
    explicit ServerDialog(const QString& defaultName, QWidget* parent = nullptr);

    QString serverName() const;
    QString saPassword() const;

    // Accepts when the name is given and the two passwords are the same and not empty; otherwise says why.
    void accept() override;

    QLineEdit* editServer = nullptr;
    QLineEdit* editPass = nullptr;
    QLineEdit* editPassAgain = nullptr;
    QPushButton* btnOk = nullptr;
    QPushButton* btnCancel = nullptr;
};
