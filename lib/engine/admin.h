#pragma once

#include <QList>
#include <QStringList>
#include <QVariantHash>
#include <QVariantList>

namespace engine::admin {

// Administration of the embedded servers under the configured data root, without a login:
// for tests, the demo and the engineadmin tool. Each throws EngineError.

// A fresh server whose only login is sa with saPassword (required: there is no built-in value).
void createServer(const QString& serverName, const QString& saPassword);
void createDatabase(const QString& serverName, const QString& databaseName);
void addLogin(const QString& serverName, const QString& loginName, const QString& password);

struct ResultTable
{
    QStringList columns;
    QList<QVariantList> rows;
};
// Who runs a batch and with which parameters: sa without a password (the caller works on the server's own
// files), or a login whose password is checked as a connection checks it.
struct ExecOptions
{
    QString login; // empty: sa
    QString password;
    QVariantHash params; // names without ':', compared without regard to ASCII case
};
// Runs one T-SQL batch on one database ("master" included); the last statement's rows.
ResultTable execute(const QString& serverName, const QString& databaseName, const QString& sql,
                    const ExecOptions& options = {});

} // namespace engine::admin
