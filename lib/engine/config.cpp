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

enum class SectionKind
{
    None,
    Engine,
    Server,
    Alias
};

[[noreturn]] void corrupt(const QString& path, int line, const QString& why)
{
    throw EngineError(
        u"Veritabanı motorunun ayar dosyası \"%1\" bozuk (satır %2: %3)."_s.arg(path).arg(line).arg(why));
}

int numberIn(const QString& path, int line, const QString& value, int low, int high, const QString& key)
{
    bool ok = false;
    const int number = value.toInt(&ok);
    if (!ok || number < low || number > high)
        corrupt(path, line, u"%1 %2 ile %3 arasında bir sayı olmalı"_s.arg(key).arg(low).arg(high));
    return number;
}

} // namespace

EngineConfig EngineConfig::load(const QString& path)
{
    if (path.isEmpty())
        throw EngineError(u"Veritabanı motoru kurulu değil: motorun ayar dosyası belirtilmemiş."_s);
    QFile file(path);
    if (!file.exists())
        throw EngineError(
            u"Veritabanı motoru kurulu değil: motorun ayar dosyası \"%1\" bulunamadı."_s.arg(path));
    if (!file.open(QIODevice::ReadOnly))
        throw EngineError(
            u"Veritabanı motorunun ayar dosyası \"%1\" okunamıyor: %2"_s.arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

EngineConfig EngineConfig::parse(const QByteArray& content, const QString& path)
{
    EngineConfig config;
    config.m_path = path;
    if (content.contains('\0'))
        corrupt(path, 1, u"ikili içerik"_s);
    QStringDecoder decoder(QStringDecoder::Utf8);
    const QString text = decoder(content);
    if (decoder.hasError())
        corrupt(path, 1, u"UTF-8 metin değil"_s);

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
                corrupt(path, lineNo, u"']' ile kapanmayan bölüm başlığı"_s);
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
                    corrupt(path, lineNo, u"\"%1\" sunucusu iki kez tanımlı"_s.arg(name));
                kind = SectionKind::Server;
                ServerDefinition definition;
                definition.name = name;
                definition.backend = u"embedded"_s;
                config.m_servers.append(definition);
                server = &config.m_servers.last();
            } else if (sectionKind == u"alias"_s && !name.isEmpty()) {
                if (config.alias(name))
                    corrupt(path, lineNo, u"\"%1\" aliası iki kez tanımlı"_s.arg(name));
                kind = SectionKind::Alias;
                config.m_aliases.append(AliasDefinition{name, {}, {}, {}, {}});
                alias = &config.m_aliases.last();
            } else {
                corrupt(path, lineNo, u"bilinmeyen bölüm [%1]"_s.arg(header));
            }
            continue;
        }
        const qsizetype eq = line.indexOf(u'=');
        if (eq <= 0)
            corrupt(path, lineNo, u"ANAHTAR=değer bekleniyor"_s);
        const QString key = asciiLower(line.left(eq).trimmed());
        const QString value = line.mid(eq + 1).trimmed();
        switch (kind) {
        case SectionKind::None:
            corrupt(path, lineNo, u"bir bölümün dışında değer"_s);
        case SectionKind::Engine:
            if (key == u"version"_s) {
                bool ok = false;
                const uint v = value.toUInt(&ok);
                if (!ok || v > 0xFFFF)
                    corrupt(path, lineNo, u"Version 0 ile 65535 arasında bir sayı olmalı"_s);
                config.m_version = quint16(v);
            } else if (key == u"dataroot"_s) {
                config.m_dataRoot = value;
            } else {
                corrupt(path, lineNo, u"[Engine] bölümünde bilinmeyen anahtar"_s);
            }
            break;
        case SectionKind::Server:
            if (key == u"backend"_s) {
                const QString backend = asciiLower(value);
                if (backend != u"embedded"_s && backend != u"odbc"_s)
                    corrupt(path, lineNo, u"Backend embedded ya da odbc olmalı"_s);
                server->backend = backend;
            } else if (key == u"sapassword"_s) {
                server->saPassword = value;
            } else if (key == u"driver"_s) {
                if (value.isEmpty())
                    corrupt(path, lineNo, u"Driver boş olamaz"_s);
                server->odbcDriver = value;
            } else if (key == u"host"_s) {
                server->host = value;
            } else if (key == u"port"_s) {
                server->port = numberIn(path, lineNo, value, 1, 65535, u"Port"_s);
                if (!server->instance.isEmpty())
                    corrupt(path, lineNo, u"Port ile Instance birlikte verilemez"_s);
            } else if (key == u"instance"_s) {
                server->instance = value;
                if (server->port > 0)
                    corrupt(path, lineNo, u"Port ile Instance birlikte verilemez"_s);
            } else if (key == u"tdsversion"_s) {
                // FreeTDS arms no login timer for the other versions it knows (auto, 5.0, 4.6, 8.0, ...): a
                // silent host would hold the connect for ever.
                static const QStringList bounded = {u"7.4"_s, u"7.3"_s, u"7.2"_s,
                                                    u"7.1"_s, u"7.0"_s, u"4.2"_s};
                if (!bounded.contains(value))
                    corrupt(path, lineNo, u"TdsVersion 7.4, 7.3, 7.2, 7.1, 7.0 ya da 4.2 olmalı"_s);
                server->tdsVersion = value;
            } else if (key == u"logintimeout"_s) {
                server->loginTimeoutSeconds = numberIn(path, lineNo, value, 1, 3600, u"LoginTimeout"_s);
            } else if (key == u"querytimeout"_s) {
                server->queryTimeoutSeconds = numberIn(path, lineNo, value, 0, 86400, u"QueryTimeout"_s);
            } else {
                corrupt(path, lineNo, u"sunucu bölümünde bilinmeyen anahtar"_s);
            }
            break;
        case SectionKind::Alias:
            if (key == u"driver"_s) {
                alias->driver = value;
            } else if (key == u"param"_s) {
                if (value.indexOf(u'=') <= 0)
                    corrupt(path, lineNo, u"Param AD=değer biçiminde olmalı"_s);
                alias->params.append(value);
            } else if (key == u"server"_s) {
                alias->server = value;
            } else if (key == u"database"_s) {
                alias->database = value;
            } else {
                corrupt(path, lineNo, u"alias bölümünde bilinmeyen anahtar"_s);
            }
            break;
        }
    }
    for (const AliasDefinition& a : std::as_const(config.m_aliases)) {
        if (a.driver.isEmpty())
            corrupt(path, lines.size(), u"\"%1\" aliasının Driver satırı yok"_s.arg(a.name));
    }
    return config;
}

QString EngineConfig::dataRoot() const
{
    if (m_dataRoot.isEmpty())
        throw EngineError(
            u"Veritabanı motorunun ayar dosyası \"%1\" gömülü sunucu için DataRoot vermiyor."_s.arg(m_path));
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
