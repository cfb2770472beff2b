#include "platform/registry.h"

#include "platform/atomicfile.h"
#include "platform/desktopentry_linux.h"
#include "platform/error.h"
#include "platform/registry_store.h"
#include "platform/shelllink.h"
#include "platform/texts.h"

#include <cerrno>
#include <mutex>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace platform {

namespace {

std::mutex rootMutex;
std::string rootOverride;

using linux_desktop::environment;

std::string homeFolder()
{
    std::string home = linux_desktop::homeFolder();
    if (home.empty())
        throw Error(texts::registryNotFound());
    return home;
}

std::string defaultRoot()
{
    if (std::string root = environment("VELKA_REGISTRY_ROOT"); !root.empty())
        return root;
    if (std::string config = environment("XDG_CONFIG_HOME"); !config.empty() && config.front() == '/')
        return config + "/velka/registry";
    return homeFolder() + "/.config/velka/registry";
}

// The whole file; nothing when it does not exist.
std::optional<std::string> readWholeFile(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return std::nullopt;
        throw Error(texts::registryFileNotRead(path) + systemMessage(errno));
    }
    std::string content;
    char buffer[8192];
    for (;;) {
        const ssize_t count = ::read(fd, buffer, sizeof buffer);
        if (count < 0 && errno == EINTR)
            continue;
        if (count < 0) {
            const int error = errno;
            ::close(fd);
            throw Error(texts::registryFileNotRead(path) + systemMessage(error));
        }
        if (count == 0)
            break;
        content.append(buffer, static_cast<size_t>(count));
    }
    ::close(fd);
    return content;
}

regstore::Key loadHive(Hive hive)
{
    const std::string path = Registry::hiveFile(hive);
    const std::optional<std::string> content = readWholeFile(path);
    if (!content)
        return regstore::Key{regstore::hiveName(hive), {}, {}};
    return regstore::parseHive(*content, hive, path);
}

// The hive as programs read it. The current user's Shell Folders key always has its folders on Windows; here
// a value the hive does not hold reads as the user's own folder of that kind (XDG user folders), so that
// links land where the desktop shows them. Nothing of it is written to the hive file.
regstore::Key readHive(Hive hive)
{
    regstore::Key root = loadHive(hive);
    if (hive != Hive::CurrentUser)
        return root;
    regstore::Key& folders = root.findOrCreate(
        {"Software", "Microsoft", "Windows", "CurrentVersion", "Explorer", "Shell Folders"});
    for (const char* name : {"Desktop", "Programs", "Start Menu"}) {
        if (folders.findValue(name))
            continue;
        if (std::optional<std::string> folder = userShellFolder(name)) {
            regstore::Value value;
            value.name = name;
            value.type = ValueType::String;
            value.kind = 1;
            value.text = *folder;
            folders.setValue(std::move(value));
        }
    }
    return root;
}

void saveHive(Hive hive, const regstore::Key& root)
{
    createFolders(Registry::root());
    writeFileAtomically(Registry::hiveFile(hive), regstore::serializeHive(root, hive), 0600,
                        ExistingFile::Replace);
}

// Serialises the read-change-replace of a hive between processes (the updater, the wizard, a second updater):
// without it one program's change could be overwritten by another's older copy of the hive.
class HiveLock
{
public:
    explicit HiveLock(Hive hive)
    {
        createFolders(Registry::root());
        const std::string path = Registry::root() + "/" + regstore::hiveName(hive) + ".lock";
        m_fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (m_fd < 0)
            throw Error(texts::registryLockNotOpened(path) + systemMessage(errno));
        while (::flock(m_fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                const int error = errno;
                ::close(m_fd);
                throw Error(texts::registryNotLocked(path) + systemMessage(error));
            }
        }
    }
    ~HiveLock() { ::close(m_fd); } // closing releases the lock
    HiveLock(const HiveLock&) = delete;
    HiveLock& operator=(const HiveLock&) = delete;

private:
    int m_fd = -1;
};

bool hasLineBreak(const std::string& name)
{
    return name.find_first_of("\r\n") != std::string::npos;
}

void checkValueName(const std::string& name)
{
    if (hasLineBreak(name) || !regstore::isValidUtf8(name))
        throw Error(texts::registryValueNameInvalid(name));
}

void checkText(const std::string& name, const std::string& text)
{
    if (!regstore::isValidUtf8(text))
        throw Error(texts::registryTextNotUtf8(name));
}

[[noreturn]] void invalidType(const std::string& name)
{
    throw Error(texts::registryDataTypeInvalid(name));
}

} // namespace

Registry::Registry(Hive hive) : m_hive(hive) {}

std::vector<std::string> Registry::resolve(const std::string& path) const
{
    std::vector<std::string> parts;
    if (!path.starts_with('\\') && m_currentKey)
        parts = *m_currentKey;
    size_t start = 0;
    while (start <= path.size()) {
        size_t slash = path.find('\\', start);
        if (slash == std::string::npos)
            slash = path.size();
        if (slash > start)
            parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::vector<std::string> Registry::keyForValues() const
{
    return m_currentKey ? *m_currentKey : std::vector<std::string>{};
}

bool Registry::openKey(const std::string& path, bool canCreate)
{
    std::vector<std::string> parts = resolve(path);
    // Asked to create, a key that only reads as existing (the Shell Folders) is made real in the file.
    if (!(canCreate ? loadHive(m_hive) : readHive(m_hive)).find(parts)) {
        if (!canCreate)
            return false;
        for (const std::string& part : parts) {
            if (hasLineBreak(part) || !regstore::isValidUtf8(part))
                throw Error(texts::registryKeyNameInvalid(part));
        }
        const HiveLock lock(m_hive);
        regstore::Key hive = loadHive(m_hive);
        hive.findOrCreate(parts);
        saveHive(m_hive, hive);
    }
    m_currentKey = std::move(parts);
    return true;
}

void Registry::closeKey()
{
    m_currentKey.reset();
}

std::string Registry::currentPath() const
{
    if (!m_currentKey)
        return {};
    const regstore::Key hive = readHive(m_hive);
    std::string path;
    std::vector<std::string> prefix;
    for (const std::string& part : *m_currentKey) {
        prefix.push_back(part);
        const regstore::Key* key = hive.find(prefix);
        path += "\\" + (key ? key->name : part);
    }
    return path;
}

bool Registry::keyExists(const std::string& path) const
{
    return readHive(m_hive).find(resolve(path)) != nullptr;
}

bool Registry::valueExists(const std::string& name) const
{
    return valueType(name).has_value();
}

std::optional<ValueType> Registry::valueType(const std::string& name) const
{
    const regstore::Key hive = readHive(m_hive);
    const regstore::Key* key = hive.find(keyForValues());
    const regstore::Value* value = key ? key->findValue(name) : nullptr;
    if (!value)
        return std::nullopt;
    return value->type;
}

std::string Registry::readString(const std::string& name) const
{
    const regstore::Key hive = readHive(m_hive);
    const regstore::Key* key = hive.find(keyForValues());
    const regstore::Value* value = key ? key->findValue(name) : nullptr;
    if (!value)
        return {};
    if (value->type != ValueType::String && value->type != ValueType::ExpandString)
        invalidType(name);
    return value->text;
}

uint32_t Registry::readInteger(const std::string& name) const
{
    const regstore::Key hive = readHive(m_hive);
    const regstore::Key* key = hive.find(keyForValues());
    const regstore::Value* value = key ? key->findValue(name) : nullptr;
    if (!value)
        throw Error(texts::registryDataNotRead(name));
    if (value->type != ValueType::Integer)
        invalidType(name);
    return value->integer;
}

std::vector<uint8_t> Registry::readBinary(const std::string& name, size_t bufferSize) const
{
    const regstore::Key hive = readHive(m_hive);
    const regstore::Key* key = hive.find(keyForValues());
    const regstore::Value* value = key ? key->findValue(name) : nullptr;
    if (!value)
        throw Error(texts::registryDataNotRead(name));
    if (value->type != ValueType::Binary && value->type != ValueType::Other)
        invalidType(name);
    if (value->bytes.size() > bufferSize)
        throw Error(texts::registryDataSizeInvalid(name, value->bytes.size(), bufferSize));
    return value->bytes;
}

namespace {

void storeValue(Hive hive, const std::vector<std::string>& keyPath, regstore::Value value)
{
    checkValueName(value.name);
    const HiveLock lock(hive);
    regstore::Key root = loadHive(hive);
    // The open key may have been removed meanwhile; writing brings it back rather than losing the value.
    root.findOrCreate(keyPath).setValue(std::move(value));
    saveHive(hive, root);
}

} // namespace

namespace {

// A value of the given Windows type, named, with no data yet.
regstore::Value newValue(const std::string& name, ValueType type, unsigned kind)
{
    regstore::Value value;
    value.name = name;
    value.type = type;
    value.kind = kind;
    return value;
}

} // namespace

void Registry::writeString(const std::string& name, const std::string& text)
{
    checkText(name, text);
    regstore::Value value = newValue(name, ValueType::String, 1);
    value.text = text;
    storeValue(m_hive, keyForValues(), std::move(value));
}

void Registry::writeExpandString(const std::string& name, const std::string& text)
{
    checkText(name, text);
    regstore::Value value = newValue(name, ValueType::ExpandString, 2);
    value.text = text;
    storeValue(m_hive, keyForValues(), std::move(value));
}

void Registry::writeInteger(const std::string& name, uint32_t number)
{
    regstore::Value value = newValue(name, ValueType::Integer, 4);
    value.integer = number;
    storeValue(m_hive, keyForValues(), std::move(value));
}

void Registry::writeBinary(const std::string& name, const std::vector<uint8_t>& data)
{
    regstore::Value value = newValue(name, ValueType::Binary, 3);
    value.bytes = data;
    storeValue(m_hive, keyForValues(), std::move(value));
}

bool Registry::deleteValue(const std::string& name)
{
    const HiveLock lock(m_hive);
    regstore::Key root = loadHive(m_hive);
    regstore::Key* key = root.find(keyForValues());
    if (!key || !key->removeValue(name))
        return false;
    saveHive(m_hive, root);
    return true;
}

void Registry::setRoot(std::string folder)
{
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    std::lock_guard lock(rootMutex);
    rootOverride = std::move(folder);
}

std::string Registry::root()
{
    {
        std::lock_guard lock(rootMutex);
        if (!rootOverride.empty())
            return rootOverride;
    }
    return defaultRoot();
}

std::string Registry::hiveFile(Hive hive)
{
    return root() + "/" + regstore::hiveName(hive) + ".reg";
}

} // namespace platform
