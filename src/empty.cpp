// Placeholder so a layer with no sources yet still forms a library (and the window module, whose code
// comes whole from its archive, has a source). It keeps one local constant: with nothing in it the
// assembler writes this file's debug data itself, naming the build folder, which the prefix maps miss.
namespace {
[[gnu::used]] const int kPlaceholderUnit = 0;
}  // namespace
