#pragma once

#include "EnginePreparation.h"

#include <QString>

#include <cstdint>

namespace engine {
class Database;
class Query;
} // namespace engine

// What the connection step reads from page "Bağlan".
struct ConnectionFields
{
    QString server;
    QString user;
    QString password;
    bool saveParameters = true;  // cbKaydet
    bool createDatabase = false; // cbFirmalar
};

// The form the step runs on: its fields, its report, and the hidden buttons the step clicks.
class ConnectionStepHost
{
public:
    virtual ~ConnectionStepHost() = default;
    virtual ConnectionFields connectionFields() const = 0;
    virtual void appendReport(const QString& line) = 0;
    // Saves the connection parameters (the form's BitBtn1Click, which calls saveParameters()).
    virtual void clickSaveParameters() = 0;
    // Creates the company database and re-checks (the form's Btn43Click: CreateCompanyDatabase, then
    // recheck()).
    virtual void clickCreateAndRecheck() = 0;
};

// The step behind "İleri" on page "Bağlan": prepares the engine, connects with the typed login, saves the
// server name, tests whether the company database exists and has it created (at most once per press) when it
// is missing and creation is ticked. Errors it does not catch reach the caller with their own text.
class ConnectionStep
{
public:
    ConnectionStep(ConnectionStepHost& host, engine::Database& dbFirma, engine::Query& QFirmaDB);

    // One press of "İleri". True when the page moves on to "Güncelle"; false when the engine is missing.
    bool run();
    // Writes the server name (and, for edition 18, the company database) into the product's ini file.
    void saveParameters();
    // Runs the connection again after a creation; the creation is not attempted a second time.
    void recheck();

    const QString& ServerName() const { return m_serverName; }
    void setServerName(const QString& name) { m_serverName = name; }
    int32_t btnConnectTag() const { return m_btnConnectTag; }
    EnginePreparation& preparation() { return m_preparation; }

    // The product's ini file: the program folder + "Karvexa.ini".
    static QString productIniFile();
    // What the form shows at start: ServerName read from the ini file, with the current value as default.
    void readServerName();

private:
    // Steps 1 to 9; false when the engine check stopped them.
    bool connectAndCheck();

    ConnectionStepHost& m_host;
    engine::Database& m_dbFirma;
    engine::Query& m_QFirmaDB;
    EnginePreparation m_preparation;
    QString m_serverName;
    int32_t m_btnConnectTag = 0;
    bool m_creationAttempted = false;
};
