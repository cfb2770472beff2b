#pragma once

#include <QList>
#include <QStringList>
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
// Runs SQLite statements on one database ("master" included); the last one's rows.
ResultTable execute(const QString& serverName, const QString& databaseName, const QString& sql);

} // namespace engine::admin
