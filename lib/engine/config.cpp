#include "engine/config.h"

#include "engine/engineerror.h"
#include "engine/names.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

using namespace Qt::StringLiterals;

namespace engine {

namespace {

enum class SectionKind { None, Engine, Server, Alias };

[[noreturn]] void corrupt(const QString& path, int line, const QString& why)
{
    throw EngineError(u"The database engine configuration \"%1\" is corrupt (line %2: %3)."_s.arg(path).arg(line).arg(why));
}

} // namespace

EngineConfig EngineConfig::load(const QString& path)
{
    if (path.isEmpty())
        throw EngineError(u"The database engine is not installed: no engine configuration file is set."_s);
    QFile file(path);
    if (!file.exists())
        throw EngineError(u"The database engine is not installed: the engine configuration \"%1\" does not exist."_s.arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(u"The database engine configuration \"%1\" cannot be read: %2"_s.arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

EngineConfig EngineConfig::parse(const QByteArray& content, const QString& path)
{
    EngineConfig config;
    config.m_path = path;
    if (content.contains('\0'))
        corrupt(path, 1, u"binary content"_s);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(content);
    if (decoder.hasError())
        corrupt(path, 1, u"not UTF-8 text"_s);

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
                corrupt(path, lineNo, u"a section header without ']'"_s);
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
                    corrupt(path, lineNo, u"server \"%1\" defined twice"_s.arg(name));
                kind = SectionKind::Server;
                config.m_servers.append(ServerDefinition{name, u"embedded"_s, {}});
                server = &config.m_servers.last();
            } else if (sectionKind == u"alias"_s && !name.isEmpty()) {
                if (config.alias(name))
                    corrupt(path, lineNo, u"alias \"%1\" defined twice"_s.arg(name));
                kind = SectionKind::Alias;
                config.m_aliases.append(AliasDefinition{name, {}, {}, {}, {}});
                alias = &config.m_aliases.last();
            } else {
                corrupt(path, lineNo, u"unknown section [%1]"_s.arg(header));
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            corrupt(path, lineNo, u"expected KEY=value"_s);
        const QString key = asciiLower(line.left(eq).trimmed());
        const QString value = line.mid(eq + 1).trimmed();
        switch (kind) {
        case SectionKind::None:
            corrupt(path, lineNo, u"a value outside any section"_s);
        case SectionKind::Engine:
            if (key == u"version"_s) {
                bool ok = false;
                const uint v = value.toUInt(&ok);
                if (!ok || v > 0xFFFF)
                    corrupt(path, lineNo, u"Version must be a number from 0 to 65535"_s);
                config.m_version = quint16(v);
            } else if (key == u"dataroot"_s) {
                config.m_dataRoot = value;
            } else {
                corrupt(path, lineNo, u"unknown key in [Engine]"_s);
            }
            break;
        case SectionKind::Server:
            if (key == u"backend"_s) {
                const QString backend = asciiLower(value);
                if (backend != u"embedded"_s && backend != u"odbc"_s)
                    corrupt(path, lineNo, u"Backend must be embedded or odbc"_s);
                server->backend = backend;
            } else if (key == u"sapassword"_s) {
                server->saPassword = value;
            } else {
                corrupt(path, lineNo, u"unknown key in a server section"_s);
            }
            break;
        case SectionKind::Alias:
            if (key == u"driver"_s) {
                alias->driver = value;
            } else if (key == u"param"_s) {
                if (value.indexOf(u'=') <= 0)
                    corrupt(path, lineNo, u"Param must read NAME=value"_s);
                alias->params.append(value);
            } else if (key == u"server"_s) {
                alias->server = value;
            } else if (key == u"database"_s) {
                alias->database = value;
            } else {
                corrupt(path, lineNo, u"unknown key in an alias section"_s);
            }
            break;
        }
    }
    for (const AliasDefinition& a : std::as_const(config.m_aliases)) {
        if (a.driver.isEmpty())
            corrupt(path, lines.size(), u"alias \"%1\" has no Driver"_s.arg(a.name));
    }
    return config;
}

QString EngineConfig::dataRoot() const
{
    if (m_dataRoot.isEmpty())
        throw EngineError(u"The database engine configuration \"%1\" names no DataRoot for the embedded server."_s.arg(m_path));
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
