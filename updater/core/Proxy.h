#pragma once

#include <QByteArray>
#include <QString>

#include <string>

class HttpClient;

// The proxy the user set for the system's Internet settings, and what the web mode makes of it: the state the
// HTTP clients and the downloader use, and the downloader's proxy file.
namespace proxy {

// The registry key under HKEY_CURRENT_USER that holds the proxy values.
inline std::string internetSettingsKey()
{
    return "\\Software\\Microsoft\\Windows\\CurrentVersion\\Internet Settings";
}

struct HostAndPort
{
    QString host;
    int port = 80;
};

// "host:port": the host is everything before the first ':', the port the rest read as a decimal integer; a
// missing or non-integer port is 80. A per-protocol list therefore keeps "http=" in the host and gets
// port 80.
HostAndPort splitProxyServer(const QString& value);

// A text "ProxyEnable": on for "1", "yes", "true", "t" and "enable" after lower-casing; everything else is
// off.
bool enableTextIsOn(const QString& text);

// Reads "ProxyServer" and "ProxyEnable" (the key is created when missing). True when "ProxyServer" holds a
// non-empty text; host and port are set only then; enabled is false unless "ProxyEnable" says otherwise.
// A "ProxyServer" that is no text, or a binary "ProxyEnable" longer than one byte, raises platform::Error.
bool readInternetSettings(QString& host, int& port, bool& enabled);

// What the web mode uses for one run.
struct State
{
    bool inUse = false;
    QString host;       // at most 30 characters; empty without a configured proxy server
    QString portText;   // at most 5 characters; "0" without a configured proxy server
    QString wgetSwitch; // "-Y on" or "-Y off"
};

// The state of this run: the web mode's set-up fills it; every client and the downloader read it.
State& current();
// Applies the run's state to a client (no proxy when none is in use).
void apply(HttpClient& client);

QString wgetSwitchFor(bool inUse);
State stateFrom(bool found, const QString& host, int port, bool enabled);

// The downloader's proxy file: one line without a line end.
QByteArray wgetIniContent(const State& state);
// Replaces the file with that content; raises app::Error naming the file.
void writeWgetIni(const QString& path, const State& state);

} // namespace proxy
