// A test library that exports none of the engine's imports but depends on a test core that exports them
// all: the loader must not take the dependency's names for its own.
namespace {
[[maybe_unused]] int nothingExported = 0;
}
