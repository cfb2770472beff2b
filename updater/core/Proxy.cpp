#include "Proxy.h"

#include "HttpClient.h"
#include "Texts.h"

#include "app/Error.h"
#include "platform/registry.h"

#include <QSaveFile>

using namespace Qt::StringLiterals;

namespace proxy {

HostAndPort splitProxyServer(const QString& value)
{
    HostAndPort result;
    const qsizetype colon = value.indexOf(u':');
    if (colon < 0) {
        result.host = value;
        return result;
    }
    result.host = value.left(colon);
    bool ok = false;
    const int port = value.mid(colon + 1).toInt(&ok, 10);
    result.port = ok ? port : 80;
    return result;
}

bool enableTextIsOn(const QString& text)
{
    const QString lower = text.toLower();
    return lower == u"1"_s || lower == u"yes"_s || lower == u"true"_s || lower == u"t"_s ||
           lower == u"enable"_s;
}

namespace {

bool enableValueIsOn(const platform::Registry& registry, const std::string& name)
{
    switch (registry.valueType(name).value_or(platform::ValueType::Other)) {
    case platform::ValueType::Integer:
        return registry.readInteger(name) == 1;
    case platform::ValueType::String:
    case platform::ValueType::ExpandString:
        return enableTextIsOn(QString::fromStdString(registry.readString(name)));
    case platform::ValueType::Binary: {
        // One byte is read; longer data cannot be read and raises.
        const std::vector<uint8_t> bytes = registry.readBinary(name, 1);
        return bytes.empty() || bytes.front() != 0;
    }
    case platform::ValueType::Other:
        return false;
    }
    return false;
}

} // namespace

bool readInternetSettings(QString& host, int& port, bool& enabled)
{
    enabled = false;
    platform::Registry registry(platform::Hive::CurrentUser);
    registry.openKey(internetSettingsKey(), true);
    QString server;
    if (registry.valueExists("ProxyServer"))
        server = QString::fromStdString(registry.readString("ProxyServer"));
    if (!server.isEmpty()) {
        const HostAndPort split = splitProxyServer(server);
        host = split.host;
        port = split.port;
    }
    if (registry.valueExists("ProxyEnable"))
        enabled = enableValueIsOn(registry, "ProxyEnable");
    registry.closeKey();
    return !server.isEmpty();
}

State& current()
{
    static State state;
    return state;
}

void apply(HttpClient& client)
{
    const State& state = current();
    if (state.inUse)
        client.setProxy(state.host, state.portText.toInt());
    else
        client.setProxy(QString(), 0);
}

QString wgetSwitchFor(bool inUse)
{
    return inUse ? u"-Y on"_s : u"-Y off"_s;
}

State stateFrom(bool found, const QString& host, int port, bool enabled)
{
    State state;
    if (found) {
        state.inUse = enabled;
        state.host = host.left(30);
        state.portText = QString::number(port).left(5);
    } else {
        state.inUse = false;
        state.host.clear();
        state.portText = u"0"_s;
    }
    state.wgetSwitch = wgetSwitchFor(state.inUse);
    return state;
}

QByteArray wgetIniContent(const State& state)
{
    return (u"http_proxy = "_s + state.host + u':' + state.portText).toLocal8Bit();
}

void writeWgetIni(const QString& path, const State& state)
{
    QSaveFile file(path);
    const QByteArray content = wgetIniContent(state);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit())
        throw app::Error(texts::fileNotWritten().arg(path, app::systemReason(file.errorString())));
}

} // namespace proxy
