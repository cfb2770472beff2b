// Keeps the library non-empty until its services land.
namespace engine {
int placeholderEngine() { return 0; }
}
