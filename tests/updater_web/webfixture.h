#pragma once

// A site for the web update: program folder, registry and temporary folder (TestSite), an embedded engine
// with the local company database, a loopback update server with the edition's folder, and dialogs that also
// note the log window's lines when a question is asked.

#include "Proxy.h"
#include "RegionalDate.h"
#include "Startup.h"
#include "TestSite.h"
#include "ULog.h"
#include "uAna.h"
#include "uGenel.h"
#include "uWeb.h"

#include "engine/admin.h"
#include "engine/session.h"
#include "platform/registry.h"
#include "rarwriter.h"
#include "updateserver/updateserver.h"

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

inline const QString editionPath = QStringLiteral("/Karvexa/Velka/Bayi/");
inline const QString serverName = QStringLiteral("SQLHOST");
inline const QString companyDatabase = QStringLiteral("FIRMAVELKA");

// Answers like ScriptedDialogs and keeps what the log window and the overall gauge showed at each question;
// atQuestion, when set, runs before a question is answered.
class RecordingDialogs : public app::ScriptedDialogs
{
public:
    app::DialogButton show(const app::DialogRequest& request) override
    {
        if (request.buttons.size() > 1) {
            logAtQuestion = FormLog ? FormLog->lines() : QStringList();
            if (fWeb)
                gaugeAtQuestion = {fWeb->ggGenel->maximum(), fWeb->ggGenel->value()};
            if (atQuestion)
                atQuestion();
        }
        return ScriptedDialogs::show(request);
    }
    std::function<void()> atQuestion;
    QStringList logAtQuestion;
    QPair<int, int> gaugeAtQuestion{-1, -1};
};

// Drives the modal forms of the terminal update: each new modal form is handed to the action once. The
// action's clicks are queued so that the form's own loop runs them.
class ModalDriver : public QObject
{
public:
    explicit ModalDriver(std::function<void(QWidget*)> action) : m_action(std::move(action))
    {
        connect(&m_timer, &QTimer::timeout, this, &ModalDriver::poll);
        m_timer.start(10);
    }
    static void clickLater(QWidget* form, const QString& buttonName)
    {
        if (auto* button = form->findChild<QPushButton*>(buttonName))
            QTimer::singleShot(0, button, &QPushButton::click);
    }
    QStringList seen;

private:
    void poll()
    {
        QWidget* form = QApplication::activeModalWidget();
        if (!form)
            return;
        for (const QPointer<QWidget>& done : std::as_const(m_done))
            if (done == form)
                return;
        m_done.append(form);
        seen.append(form->objectName());
        m_action(form);
    }
    QTimer m_timer;
    QList<QPointer<QWidget>> m_done;
    std::function<void(QWidget*)> m_action;
};

// Presses the button and hands the form of that name, once it waits modally, to the action; then closes it
// with its "bbtnKapat" and lets it free itself. False when no such form was shown.
template <typename Form>
bool withModalForm(QAbstractButton* button, const QString& formName, const std::function<void(Form&)>& action)
{
    bool seen = false;
    ModalDriver driver([&](QWidget* form) {
        if (form->objectName() != formName)
            return;
        seen = true;
        action(*static_cast<Form*>(form));
        ModalDriver::clickLater(form, QStringLiteral("bbtnKapat"));
    });
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return seen;
}

// Drives the list form and the installation form of the terminal update to their end; notes the overall gauge
// of the closed web form when the list form appears.
inline std::unique_ptr<ModalDriver> installDriver(QPair<int, int>* gaugeAtHandOver = nullptr)
{
    return std::make_unique<ModalDriver>([gaugeAtHandOver](QWidget* form) {
        if (form->objectName() == QStringLiteral("fModuller")) {
            if (gaugeAtHandOver && fWeb)
                *gaugeAtHandOver = {fWeb->ggGenel->maximum(), fWeb->ggGenel->value()};
            ModalDriver::clickLater(form, QStringLiteral("bbtnileri"));
        } else if (form->objectName() == QStringLiteral("fSonuc")) {
            ModalDriver::clickLater(form, QStringLiteral("bbtnGuncelle"));
        }
    });
}

inline QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

inline updateserver::Misbehaviour announcing(qint64 size)
{
    updateserver::Misbehaviour m;
    m.headAnnouncedSize = size;
    return m;
}
inline updateserver::Misbehaviour failingWith(int status)
{
    updateserver::Misbehaviour m;
    m.errorStatus = status;
    return m;
}
inline updateserver::Misbehaviour redirectingTo(const QString& path)
{
    updateserver::Misbehaviour m;
    m.redirectTo = path;
    return m;
}
inline updateserver::Misbehaviour slow(qint64 bytes, int delayMs)
{
    updateserver::Misbehaviour m;
    m.slowChunkBytes = bytes;
    m.slowDelayMs = delayMs;
    return m;
}

class WebSite
{
public:
    static constexpr const char* loginPassword = "login-pw-7";

    // Without the company database by hand only the server with its sa login ("sa-pw-3") stands, and the
    // engine is installed as the setup wizard finds it: the wizard makes the database, the product login and
    // the tables.
    explicit WebSite(bool companyDatabaseByHand = true)
    {
        edition() = EditionRecord();
        m_site = std::make_unique<TestSite>();
        app::setDialogService(&m_dialogs);
        QDir().mkpath(m_site->path(QStringLiteral("engine")));
        const QString config = m_site->path(QStringLiteral("engine/engine.cfg"));
        QFile file(config);
        if (file.open(QIODevice::WriteOnly))
            file.write("[Engine]\nVersion=1280\nDataRoot=data\n\n[Server:SQLHOST]\nBackend=embedded\n");
        file.close();
        engine::Session::setConfigurationFile(QString());
        engine::Session::setConfigurationFile(config);
        engine::admin::createServer(serverName, QStringLiteral("sa-pw-3"));
        if (companyDatabaseByHand) {
            engine::admin::createDatabase(serverName, companyDatabase);
            engine::admin::addLogin(serverName, QStringLiteral("KARVEXA"),
                                    QString::fromLatin1(loginPassword));
        } else {
            platform::Registry registry(platform::Hive::LocalMachine);
            if (registry.openKey("\\SOFTWARE\\Borland\\Database Engine", true))
                registry.writeString("CONFIGFILE01", config.toStdString());
        }

        QDir().mkpath(editionFolder());
        m_server = std::make_unique<updateserver::UpdateServer>(m_site->path(QStringLiteral("www")));
        m_listening = m_server->listen();
        writeSettings(m_server->rootUrl());
        m_site->writeProgramFile(QStringLiteral("Karvexa.ini"), "[SERVER]\r\nServerAdi=SQLHOST\r\n");
    }
    ~WebSite()
    {
        delete fWeb.data();
        m_startup.reset();
        m_server.reset();
        engine::Session::setConfigurationFile(QString());
        app::setDialogService(nullptr);
        m_site.reset();
        proxy::current() = proxy::State();
    }

    // wget reads no configuration of whoever runs the tests, and no proxy comes from the environment.
    static void isolateDownloader(const QString& home)
    {
        qputenv("HOME", home.toLocal8Bit());
        for (const char* name :
             {"http_proxy", "https_proxy", "HTTP_PROXY", "HTTPS_PROXY", "no_proxy", "WGETRC"})
            qunsetenv(name);
    }

    bool listening() const { return m_listening; }
    TestSite& site() { return *m_site; }
    RecordingDialogs& dialogs() { return m_dialogs; }
    updateserver::UpdateServer& server() { return *m_server; }
    QString editionFolder() const { return m_site->path(QStringLiteral("www")) + editionPath; }
    static QString archiveUrlPath(const QString& module)
    {
        return editionPath + module + QStringLiteral(".rar");
    }

    void writeSettings(const QString& updateServerRoot)
    {
        m_site->writeSiteSettings("[Site]\r\nSqlLoginPassword=" + QByteArray(loginPassword) +
                                  "\r\nUpdateServerRoot=" + updateServerRoot.toUtf8() + "\r\n");
    }

    // The main form after start-up, with the edition chosen from the settings written so far.
    TfAna& start(const QStringList& arguments = {QStringLiteral("GuncelVelka")})
    {
        m_startup.reset();
        m_startup = std::make_unique<UpdaterStartup>();
        m_startup->prepare(arguments);
        return *m_startup->mainForm();
    }
    TFormLog& log() { return *m_startup->logForm(); }

    // Presses "&İleri" on the main form in web mode: the version list is fetched and the web form opens.
    TfAna& openWebForm()
    {
        TfAna& form = start();
        form.show();
        QTest::mouseClick(form.bbtnileri, Qt::LeftButton);
        return form;
    }

    static void createModuleTable(const QString& module)
    {
        engine::admin::execute(serverName, companyDatabase,
                               QStringLiteral("CREATE TABLE %1 (VERSION varchar(10) primary key not null, "
                                              "TARIH datetime, DATA image)")
                                   .arg(module));
    }
    static void insertRow(const QString& module, const QString& version, const QByteArray& data)
    {
        engine::admin::execute(serverName, companyDatabase,
                               QStringLiteral("INSERT INTO %1 VALUES ('%2', '2020-01-01T00:00:00.000', 0x%3)")
                                   .arg(module, version, QString::fromLatin1(data.toHex())));
    }
    struct Row
    {
        QString version;
        QDate date;
        QByteArray data;
    };
    static QList<Row> rows(const QString& module)
    {
        QList<Row> result;
        const auto table = engine::admin::execute(
            serverName, companyDatabase, QStringLiteral("SELECT VERSION, TARIH, DATA FROM %1").arg(module));
        for (const QVariantList& row : table.rows)
            result.append({row.value(0).toString(),
                           QDateTime::fromString(row.value(1).toString(), Qt::ISODateWithMs).date(),
                           row.value(2).toByteArray()});
        return result;
    }

    // A store-method archive holding the module's program, of about the given size.
    static QByteArray archive(const QString& module, qsizetype payloadBytes, const rar::Damage& damage = {})
    {
        std::string payload(size_t(payloadBytes), '\0');
        for (size_t i = 0; i < payload.size(); ++i)
            payload[i] = char((i * 131 + size_t(module.size())) % 251);
        return QByteArray::fromStdString(rar::archiveBytes(
            {{.name = (module + QStringLiteral(".exe")).toStdString(), .data = payload}}, damage));
    }
    // An archive of exactly this many bytes.
    static QByteArray archiveOfSize(const QString& module, qsizetype totalBytes)
    {
        const qsizetype overhead = archive(module, 0).size();
        return archive(module, totalBytes - overhead);
    }
    void publish(const QString& module, const QByteArray& bytes)
    {
        QFile file(editionFolder() + module + QStringLiteral(".rar"));
        if (file.open(QIODevice::WriteOnly))
            file.write(bytes);
    }
    // The version list: per module its version and, when given, its release date in the regional short form.
    void publishVersions(const QList<std::tuple<QString, QString, QDate>>& modules)
    {
        QByteArray body;
        for (const auto& [module, version, date] : modules) {
            body += (module + QStringLiteral("=") + version + QStringLiteral("\r\n")).toUtf8();
            if (date.isValid())
                body += (module + QStringLiteral("_TARIH=") +
                         regionalDateLocale().toString(date, QLocale::ShortFormat) + QStringLiteral("\r\n"))
                            .toUtf8();
        }
        QFile file(editionFolder() + QStringLiteral("Versiyonlar.txt"));
        if (file.open(QIODevice::WriteOnly))
            file.write(body);
    }

    static QList<bool> checkMarks(const TfWeb& form)
    {
        QList<bool> marks;
        for (int i = 0; i < form.cboxModuller->count(); ++i)
            marks.append(form.cboxModuller->item(i)->checkState() == Qt::Checked);
        return marks;
    }
    static int moduleIndex(const QString& module) { return int(edition().ModuleNames.indexOf(module)); }
    static QList<bool> marksFor(const QStringList& modules)
    {
        QList<bool> marks(edition().ModuleCount, false);
        for (const QString& m : modules)
            marks[moduleIndex(m)] = true;
        return marks;
    }

private:
    std::unique_ptr<TestSite> m_site;
    RecordingDialogs m_dialogs;
    std::unique_ptr<updateserver::UpdateServer> m_server;
    std::unique_ptr<UpdaterStartup> m_startup;
    bool m_listening = false;
};
