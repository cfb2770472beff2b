// Keeps the library non-empty until its services land.
namespace updater {
int placeholderForms() { return 0; }
}
