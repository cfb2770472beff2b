#include "engine/config.h"

#include "engine/engineerror.h"
#include "engine/names.h"
#include "engine/texts.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

enum class SectionKind
{
    None,
    Engine,
    Server,
    Alias
};

[[noreturn]] void corrupt(const QString& path, int line, const QString& why)
{
    throw EngineError(texts::format(Text::ConfigurationCorrupt, {path, line, why}));
}

int numberIn(const QString& path, int line, const QString& value, int low, int high, const QString& key)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        corrupt(path, line, texts::format(Text::ConfigurationNumberRange, {key, low, high}));
    return number;
}

} // namespace

EngineConfig EngineConfig::load(const QString& path)
{
    if (path.isEmpty())
        throw EngineError(texts::format(Text::NoConfigurationFile));
    QFile file(path);
    if (!file.exists())
        throw EngineError(texts::format(Text::ConfigurationFileMissing, {path}));
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(texts::format(Text::ConfigurationUnreadable, {path, file.errorString()}));
    return parse(file.readAll(), path);
}

EngineConfig EngineConfig::parse(const QByteArray& content, const QString& path)
{
    EngineConfig config;
    config.m_path = path;
    if (content.contains('\0'))
        corrupt(path, 1, texts::format(Text::ConfigurationBinary));
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(content);
    if (decoder.hasError())
        corrupt(path, 1, texts::format(Text::ConfigurationNotUtf8));

    SectionKind kind = SectionKind::None;
    AliasDefinition* alias = nullptr;
    ServerDefinition* server = nullptr;
    const QStringList lines = text.split(u'\n');
    for (int i = 0; i < lines.size(); ++i) {
        const int lineNo = i + 1;
        const QString line = lines.at(i).trimmed();
        if (line.isEmpty() || line.startsWith(u';') || line.startsWith(u'#'))
            continue;
        if (line.startsWith(u'[')) {
            if (!line.endsWith(u']'))
                corrupt(path, lineNo, texts::format(Text::ConfigurationUnclosedSection));
            const QString header = line.mid(1, line.size() - 2).trimmed();
            const qsizetype colon = header.indexOf(u':');
            const QString sectionKind = asciiLower(colon < 0 ? header : header.left(colon).trimmed());
            const QString name = colon < 0 ? QString() : header.mid(colon + 1).trimmed();
            alias = nullptr;
            server = nullptr;
            if (sectionKind == u"engine"_s && colon < 0) {
                kind = SectionKind::Engine;
            } else if (sectionKind == u"server"_s && !name.isEmpty()) {
                if (config.server(name))
                    corrupt(path, lineNo, texts::format(Text::ConfigurationServerTwice, {name}));
                kind = SectionKind::Server;
                ServerDefinition definition;
                definition.name = name;
                definition.backend = u"embedded"_s;
                config.m_servers.append(definition);
                server = &config.m_servers.last();
            } else if (sectionKind == u"alias"_s && !name.isEmpty()) {
                if (config.alias(name))
                    corrupt(path, lineNo, texts::format(Text::ConfigurationAliasTwice, {name}));
                kind = SectionKind::Alias;
                config.m_aliases.append(AliasDefinition{name, {}, {}, {}, {}});
                alias = &config.m_aliases.last();
            } else {
                corrupt(path, lineNo, texts::format(Text::ConfigurationUnknownSection, {header}));
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            corrupt(path, lineNo, texts::format(Text::ConfigurationKeyValueExpected));
        const QString key = asciiLower(line.left(eq).trimmed());
        const QString value = line.mid(eq + 1).trimmed();
        switch (kind) {
        case SectionKind::None:
            corrupt(path, lineNo, texts::format(Text::ConfigurationValueOutsideSection));
        case SectionKind::Engine:
            if (key == u"version"_s) {
                bool ok = false;
                const uint v = value.toUInt(&ok);
                if (!ok || v > 0xFFFF)
                    corrupt(path, lineNo, texts::format(Text::ConfigurationVersionRange));
                config.m_version = quint16(v);
            } else if (key == u"dataroot"_s) {
                config.m_dataRoot = value;
            } else {
                corrupt(path, lineNo, texts::format(Text::ConfigurationUnknownEngineKey));
            }
            break;
        case SectionKind::Server:
            if (key == u"backend"_s) {
                const QString backend = asciiLower(value);
                if (backend != u"embedded"_s && backend != u"odbc"_s)
                    corrupt(path, lineNo, texts::format(Text::ConfigurationBackend));
                server->backend = backend;
            } else if (key == u"sapassword"_s) {
                server->saPassword = value;
            } else if (key == u"driver"_s) {
                if (value.isEmpty())
                    corrupt(path, lineNo, texts::format(Text::ConfigurationEmptyDriver));
                server->odbcDriver = value;
            } else if (key == u"host"_s) {
                server->host = value;
            } else if (key == u"port"_s) {
                server->port = numberIn(path, lineNo, value, 1, 65535, u"Port"_s);
                if (!server->instance.isEmpty())
                    corrupt(path, lineNo, texts::format(Text::ConfigurationPortAndInstance));
            } else if (key == u"instance"_s) {
                server->instance = value;
                if (server->port > 0)
                    corrupt(path, lineNo, texts::format(Text::ConfigurationPortAndInstance));
            } else if (key == u"tdsversion"_s) {
                // FreeTDS arms no login timer for the other versions it knows (auto, 5.0, 4.6, 8.0, ...): a
                // silent host would hold the connect for ever.
                static const QStringList bounded = {u"7.4"_s, u"7.3"_s, u"7.2"_s,
                                                    u"7.1"_s, u"7.0"_s, u"4.2"_s};
                if (!bounded.contains(value))
                    corrupt(path, lineNo, texts::format(Text::ConfigurationTdsVersion));
                server->tdsVersion = value;
            } else if (key == u"logintimeout"_s) {
                server->loginTimeoutSeconds = numberIn(path, lineNo, value, 1, 3600, u"LoginTimeout"_s);
            } else if (key == u"querytimeout"_s) {
                server->queryTimeoutSeconds = numberIn(path, lineNo, value, 0, 86400, u"QueryTimeout"_s);
            } else {
                corrupt(path, lineNo, texts::format(Text::ConfigurationUnknownServerKey));
            }
            break;
        case SectionKind::Alias:
            if (key == u"driver"_s) {
                alias->driver = value;
            } else if (key == u"param"_s) {
                if (value.indexOf(u'=') <= 0)
                    corrupt(path, lineNo, texts::format(Text::ConfigurationParam));
                alias->params.append(value);
            } else if (key == u"server"_s) {
                alias->server = value;
            } else if (key == u"database"_s) {
                alias->database = value;
            } else {
                corrupt(path, lineNo, texts::format(Text::ConfigurationUnknownAliasKey));
            }
            break;
        }
    }
    for (const AliasDefinition& a : std::as_const(config.m_aliases)) {
        if (a.driver.isEmpty())
            corrupt(path, lines.size(), texts::format(Text::ConfigurationAliasWithoutDriver, {a.name}));
    }
    return config;
}

QString EngineConfig::dataRoot() const
{
    if (m_dataRoot.isEmpty())
        throw EngineError(texts::format(Text::ConfigurationWithoutDataRoot, {m_path}));
    return QDir::cleanPath(QFileInfo(m_path).absoluteDir().absoluteFilePath(m_dataRoot));
}

const AliasDefinition* EngineConfig::alias(const QString& name) const
{
    for (const AliasDefinition& a : m_aliases) {
        if (sameName(a.name, name))
            return &a;
    }
    return nullptr;
}

const ServerDefinition* EngineConfig::server(const QString& name) const
{
    for (const ServerDefinition& s : m_servers) {
        if (sameName(s.name, name))
            return &s;
    }
    return nullptr;
}

} // namespace engine
