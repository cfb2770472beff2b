#include "Shortcuts.h"

#include "Texts.h"
#include "genel.h"

#include "app/ProgramFolder.h"
#include "platform/error.h"
#include "platform/process.h"
#include "platform/registry.h"
#include "platform/shelllink.h"

#include <QDir>

#include <array>

using namespace Qt::StringLiterals;

namespace {

const std::string explorerKey = "\\Software\\MicroSoft\\Windows\\CurrentVersion\\Explorer";

// A value of a key of the current user; empty when the key or the value is missing.
QString userFolder(const std::string& key, const std::string& subKey, const std::string& value)
{
    platform::Registry registry(platform::Hive::CurrentUser);
    if (!registry.openKey(key + "\\" + subKey, false))
        return {};
    return QString::fromStdString(registry.readString(value));
}

QString folderOfKind(uint8_t kind, const QString& subFolder)
{
    switch (kind) {
    case 0:
        return userFolder(explorerKey, "Shell Folders", "Desktop");
    case 1:
        return userFolder("\\Software\\MicroSoft\\Windows\\CurrentVersion\\GrpConv", "MapGroups",
                          "Quick Launch");
    case 2:
        return userFolder(explorerKey, "Shell Folders", "SendTo");
    case 3:
        return userFolder(explorerKey, "Shell Folders", "Start Menu");
    case 4:
        return subFolder;
    default:
        return {};
    }
}

// Folder and name joined by one separator.
QString joined(const QString& folder, const QString& name)
{
    return folder.endsWith(u'/') ? folder + name : folder + u'/' + name;
}

// Only A to Z are lowered: a general conversion would also change the Turkish capitals.
QString lowerAsciiLetters(QString text)
{
    for (QChar& c : text) {
        if (c >= u'A' && c <= u'Z')
            c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
}

struct ModuleLink
{
    int module;
    QString (*name)();
};

constexpr std::array<ModuleLink, 2> desktopLinks{
    {{3, texts::desktopSalesLink}, {4, texts::desktopServiceLink}}};
constexpr std::array<ModuleLink, 4> startMenuLinks{{{3, texts::startMenuSalesLink},
                                                    {4, texts::startMenuServiceLink},
                                                    {5, texts::startMenuMaintenanceLink},
                                                    {6, texts::startMenuReportsLink}}};

} // namespace

void CreateShortcut(const QString& Target, uint8_t LocationKind, const QString& SubFolder,
                    const QString& WorkingFolder, const QString& Arguments, const QString& Description,
                    QString& LinkFile)
{
    const QString linkName = QString::fromStdString(platform::shellLinkFileName(Description.toStdString()));
    const QString folder = folderOfKind(LocationKind, SubFolder);
    if (folder.isEmpty())
        return;
    const QString linkPath = !SubFolder.isEmpty() && LocationKind != 4
                                 ? joined(joined(folder, SubFolder), linkName)
                                 : joined(folder, linkName);
    QString workingFolder = WorkingFolder;
    if (workingFolder.isEmpty())
        workingFolder = Target.left(Target.lastIndexOf(u'/') + 1);
    try {
        platform::saveShellLink({Target.toStdString(), Arguments.toStdString(), Description.toStdString(),
                                 workingFolder.toStdString()},
                                linkPath.toStdString());
    } catch (const platform::Error&) {
        return; // a link that cannot be written is skipped without a word, as the shell's link object does
    }
    LinkFile = linkPath;
}

QString GetProgramsFolder()
{
    return userFolder("\\Software\\Microsoft\\Windows\\CurrentVersion\\Explorer", "Shell Folders",
                      "Programs");
}

QString startMenuSubFolder(const EditionRecord& Edition)
{
    if (Edition.EditionIndex == 18)
        return u"Zorvalin/Tovra"_s;
    return u"Zorvalin/Karvexa "_s + Edition.EditionBrand.left(1) +
           lowerAsciiLetters(Edition.EditionBrand.mid(1, 30)) + u'/';
}

void createModuleShortcuts(const EditionRecord& Edition, const QString& ProgramFolder)
{
    const QString folder = ProgramFolder.endsWith(u'/') ? ProgramFolder : ProgramFolder + u'/';
    QString unused;
    for (const ModuleLink& link : desktopLinks) {
        const QString& module = Edition.ModuleNames[std::size_t(link.module)];
        if (!module.isEmpty())
            CreateShortcut(folder + module + u".exe"_s, 0, {}, {}, {}, link.name(), unused);
    }
    // Without a programs folder the start-menu folder would be relative to whatever the current folder is: no
    // start-menu links then.
    const QString programs = GetProgramsFolder();
    if (programs.isEmpty())
        return;
    const QString startMenu = joined(programs, startMenuSubFolder(Edition));
    // A folder that cannot be created is passed over: its links are then skipped as links that cannot be
    // written.
    (void)QDir().mkpath(startMenu);
    for (const ModuleLink& link : startMenuLinks) {
        const QString& module = Edition.ModuleNames[std::size_t(link.module)];
        if (!module.isEmpty())
            CreateShortcut(folder + module + u".exe"_s, 4, startMenu, {}, {}, link.name(), unused);
    }
}

void startModule(const QString& ModuleName, const QString& Arguments)
{
    // Nothing is reported when the module cannot be started.
    (void)platform::shellOpen(ModuleName.toStdString(), Arguments.toStdString(),
                              app::programFolder().toStdString());
}
