// Keeps the library non-empty until its services land.
namespace updater {
int placeholderUpdaterCore() { return 0; }
}
