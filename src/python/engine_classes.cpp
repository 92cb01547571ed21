/*
 * Adds the engine's side to a running Python interpreter. Native classes and functions go into
 * their modules first, because the embedded modules installed afterwards run their top-level code
 * at once. Each embedded module is run from its build-time code if the magic number and both
 * digests agree, and otherwise from its text. Python errors met on the way are printed here and
 * then leave as std::runtime_error, so the caller needs no Python handling.
 */
#include "python/engine_classes.hpp"

#include "gamecore/sdk/GkFractal.h"
#include "iface/unimplemented.hpp"
#include "platform/warn.hpp"
#include "python/embedded_sources.hpp"
#include "python/python_error.hpp"
#include "python/python_values.hpp"
#include "python/screen_functions.hpp"

#include <Python.h>
#include <algorithm>
#include <array>
#include <cstring>
#include <marshal.h>
#include <memory>
#include <openssl/evp.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>
#include <stdexcept>

namespace py = pybind11;

namespace vrn::python {

namespace {

// The game core's fractal, owned by one Python object. The engine holds it through this wrapper because
// the class's type information lives in the game core; the object is made with the core's constructor
// and destroyed through its own virtual destructor.
struct Fractal
{
    // Made together with the wrapper, so the methods bound below never meet a null fractal.
    std::unique_ptr<GkFractal> fractal = std::make_unique<GkFractal>();
};

// The game core's random generator as the game core registered it with the binding layer, found by the
// type's name in the binding layer's shared registry: the engine never sees the class itself.
GkRandom& randomFrom(py::handle object)
{
    // None would otherwise load as a null pointer. pybind11 treats this exception as an argument
    // mismatch, which the script sees as a TypeError.
    if (object.is_none())
        throw py::reference_cast_error();
    for (const auto& [type, info] : py::detail::get_internals().registered_types_cpp) {
        // The name is compared as text, in the compiler's mangled form: the length 8, then the
        // eight letters.
        if (std::strcmp(type.name(), "8GkRandom") != 0)
            continue;
        // Loading without conversion accepts only an instance of the registered type or of a class
        // derived from it. The reference returned points at the object that Python owns, so it is
        // good only while the caller holds `object`.
        py::detail::type_caster_generic caster(info);
        if (caster.load(object, false) && caster.value != nullptr)
            return *static_cast<GkRandom*>(caster.value);
    }
    throw py::type_error("a GkRandom object is required");
}

// Keeps the low eight bits, so any int is accepted and wraps: 300 becomes 44 and -1 becomes 255.
int hintByte(int hint)
{
    return hint & 0xFF;
}

// The generator arrives as a plain object in each initialiser and is resolved by randomFrom, since
// pybind11 has no compile-time type here to convert it to.
void registerFractal(py::module_& extensions)
{
    py::class_<Fractal>(extensions, "GyFractal")
        .def(py::init<>())
        .def(
            "fracInit",
            [](Fractal& self, int w, int h, int grain, py::object rand, int flags, int fracXExp,
               int fracYExp) {
                self.fractal->fracInit(w, h, grain, randomFrom(rand), flags, nullptr, fracXExp, fracYExp);
            },
            py::arg("w"), py::arg("h"), py::arg("grain"), py::arg("rand"), py::arg("flags"),
            py::arg("fracXExp") = 7, py::arg("fracYExp") = 6)
        .def(
            "fracInitRifts",
            [](Fractal& self, int w, int h, int grain, py::object rand, int flags, Fractal& rifts,
               int fracXExp, int fracYExp) {
                // The other fractal stays owned by its own Python object and is only lent here.
                // Taking it by reference makes pybind11 refuse None, so this pointer is not null.
                self.fractal->fracInit(w, h, grain, randomFrom(rand), flags, rifts.fractal.get(), fracXExp,
                                       fracYExp);
            },
            py::arg("w"), py::arg("h"), py::arg("grain"), py::arg("rand"), py::arg("flags"), py::arg("rifts"),
            py::arg("fracXExp") = 7, py::arg("fracYExp") = 6)
        .def(
            "fracInitHints",
            [](Fractal& self, int w, int h, int grain, py::object rand, int flags,
               const std::vector<int>& hints, int fracXExp, int fracYExp) {
                // Resolved first, so a wrong generator fails before the hints are copied.
                GkRandom& random = randomFrom(rand);
                std::vector<int> bytes;
                bytes.reserve(hints.size());
                for (const int hint : hints)
                    bytes.push_back(hintByte(hint));
                // An empty list is passed as null, because data() of an empty vector need not be
                // null. The bytes belong to this call and are gone once it returns.
                self.fractal->fracInitHinted(w, h, grain, random, bytes.empty() ? nullptr : bytes.data(),
                                             bytes.size(), flags, nullptr, fracXExp, fracYExp);
            },
            py::arg("w"), py::arg("h"), py::arg("grain"), py::arg("rand"), py::arg("flags"), py::arg("hints"),
            py::arg("fracXExp") = 7, py::arg("fracYExp") = 6)
        .def("getHeight", [](Fractal& self, int x, int y) { return self.fractal->getHeight(x, y); })
        .def("getHeightFromPercent",
             [](Fractal& self, int percent) { return self.fractal->getHeightFromPercent(percent); });
}

// A log or report name: str as UTF-8, bytes as they are.
std::string nameText(py::handle name)
{
    if (PyBytes_Check(name.ptr()))
        return PyBytes_AS_STRING(name.ptr());
    if (PyUnicode_Check(name.ptr()))
        return toNarrowString(name);
    throw py::type_error("a str or bytes name is required");
}

// Python ints become 64-bit values, floats become doubles, and everything else must convert to
// text. A bool is an int to Python, so True arrives as 1.
py::str getText(const texts::TextStore& texts, py::handle key, py::iterable args)
{
    std::vector<texts::TextArg> values;
    for (py::handle item : args) {
        if (PyLong_Check(item.ptr())) {
            const long long value = PyLong_AsLongLong(item.ptr());
            // -1 is both a valid value and the sign of failure, so only a pending error tells them
            // apart. An int beyond 64 bits ends here as an OverflowError in the script.
            if (value == -1 && PyErr_Occurred() != nullptr)
                throw py::error_already_set();
            values.emplace_back(static_cast<std::int64_t>(value));
        } else if (PyFloat_Check(item.ptr())) {
            values.emplace_back(PyFloat_AsDouble(item.ptr()));
        } else {
            values.emplace_back(toWideText(item));
        }
    }
    return pyUnicodeFromWide(texts.formatText(toWideText(key), texts::TextStore::toFormatArgs(values)));
}

// A bad name raises a TypeError, but text that is neither str nor bytes is dropped without a word.
void writeLog(PythonServices& services, py::handle name, py::handle text)
{
    const std::string file = nameText(name);
    // Bytes go out with their full length, so zeros inside them are kept.
    if (PyBytes_Check(text.ptr())) {
        services.logBytes(file, std::string_view(PyBytes_AS_STRING(text.ptr()),
                                                 static_cast<std::size_t>(PyBytes_GET_SIZE(text.ptr()))));
        return;
    }
    if (!PyUnicode_Check(text.ptr()))
        return;
    Py_ssize_t size = 0;
    const char* utf8 = PyUnicode_AsUTF8AndSize(text.ptr(), &size);
    // A str holding a lone surrogate has no UTF-8 form. The error is cleared and the line dropped,
    // so that logging does not raise in the script.
    if (utf8 == nullptr) {
        PyErr_Clear();
        return;
    }
    services.logBytes(file, std::string_view(utf8, std::strlen(utf8)));
}

// The functions hold `services` by reference, so it must outlive every call that Python can still
// make to them.
void registerHostFunctions(py::module_& vrnhost, PythonServices& services)
{
    vrnhost.def("get_text", [&services](py::object key, py::iterable args) {
        return getText(services.textStore(), key, args);
    });
    vrnhost.def("get_object_text", [&services](py::object key, int form) {
        std::wstring text = toWideText(key);
        // Cuts the key at its first NUL, so a key of two letters, a NUL and more text is looked up
        // as the two letters.
        text.resize(std::wcslen(text.c_str()));
        return pyUnicodeFromWide(services.textStore().formText(text, static_cast<std::uint32_t>(form)));
    });
    vrnhost.def("unimplemented", [](py::object name) { iface::recordUnimplemented(nameText(name).c_str()); });
    vrnhost.def("log", [&services](py::object name, py::object text) { writeLog(services, name, text); });
}

py::module_ existingModule(const char* name)
{
    // Gives the module already in sys.modules, or adds an empty one under that name. The reference
    // is borrowed, hence the borrow below, which takes a count of its own.
    PyObject* module = PyImport_AddModule(name);
    if (module == nullptr)
        throw py::error_already_set();
    return py::reinterpret_borrow<py::module_>(module);
}

// Only pointers are gathered, nothing is copied, so `name` must last as long as the result; the
// callers here pass literals.
EmbeddedModule embedded(const char* name)
{
    return {name, embeddedPythonSource(name), embeddedPythonCode(name)};
}

using Sha256 = std::array<unsigned char, 32>;

Sha256 sha256(const void* bytes, std::size_t size)
{
    Sha256 digest{};
    unsigned int length = 0;
    // A failure throws instead of returning the zeroed digest, which a caller would otherwise
    // compare as if it were real.
    if (EVP_Digest(bytes, size, digest.data(), &length, EVP_sha256(), nullptr) != 1 ||
        length != digest.size())
        throw std::runtime_error("SHA-256 is unavailable");
    return digest;
}

// The build's compiled code of a module as a new code object, or null when the text must be compiled:
// the record came from another Python or another text (silently: the text is the truth), or it is
// damaged (said on one line). Record: magic number, the text's digest, the code's digest, the code.
PyObject* precompiledCode(const EmbeddedModule& module, const std::string& file)
{
    constexpr std::size_t magicSize = 4;
    // 4 + 2 * 32 = 68 bytes, so the code starts at offset 68.
    constexpr std::size_t headerSize = magicSize + 2 * std::tuple_size_v<Sha256>;
    const std::span<const unsigned char> record = module.code;
    // Without the text there is nothing to match the code against, so the code alone is never run.
    if (record.empty() || module.source == nullptr)
        return nullptr;
    const auto damaged = [&file](const char* why) -> PyObject* {
        vrn::platform::warn("the compiled code of {} is damaged ({}); compiling its text", file, why);
        return nullptr;
    };
    if (record.size() < headerSize)
        return damaged("too short");
    // Compared lowest byte first whatever the machine's byte order: 0x0A0D1234 must be stored as
    // 34 12 0D 0A. It comes before unmarshalling because bytecode fits only the Python version
    // that made it.
    const unsigned long magic = static_cast<unsigned long>(PyImport_GetMagicNumber());
    for (std::size_t i = 0; i < magicSize; ++i) {
        if (record[i] != ((magic >> (8 * i)) & 0xFF))
            return nullptr;
    }
    const std::span<const unsigned char> sourceDigest = record.subspan(magicSize, 32);
    const std::span<const unsigned char> codeDigest = record.subspan(magicSize + 32, 32);
    const std::span<const unsigned char> code = record.subspan(headerSize);
    // Measured up to the terminating NUL, so the build must have digested the same bytes, without
    // that NUL.
    const Sha256 textDigest = sha256(module.source, std::strlen(module.source));
    if (!std::equal(textDigest.begin(), textDigest.end(), sourceDigest.begin()))
        return nullptr;
    // Checked before unmarshalling, as Python's marshal reader is not made to cope with corrupt
    // data.
    const Sha256 codeBytesDigest = sha256(code.data(), code.size());
    if (!std::equal(codeBytesDigest.begin(), codeBytesDigest.end(), codeDigest.begin()))
        return damaged("its digest does not match");
    PyObject* object = PyMarshal_ReadObjectFromString(reinterpret_cast<const char*>(code.data()),
                                                      static_cast<Py_ssize_t>(code.size()));
    if (object == nullptr || !PyCode_Check(object)) {
        // The error must go before the text is compiled, since Python calls should not start with
        // one pending. The object is null if reading failed, or some other type that still has to
        // be released.
        PyErr_Clear();
        Py_XDECREF(object);
        return damaged("not a code object");
    }
    return object;
}

// Returns a new reference that the caller releases. Null means either a compile error, left
// pending in Python, or a module without text, which sets no error. The -1 keeps the interpreter's
// own optimisation level.
PyObject* compiledModule(const EmbeddedModule& module, const std::string& file)
{
    if (PyObject* code = precompiledCode(module, file))
        return code;
    return module.source != nullptr
               ? Py_CompileStringExFlags(module.source, file.c_str(), Py_file_input, nullptr, -1)
               : nullptr;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the span stays valid.
std::span<const EmbeddedModule> engineModules()
{
    // The screens' modules by what they build on: what a screen holds, its layout, the parts of the screen
    // API, the host's input, the engine's classes, popups and diplomacy; vrnscreens gathers their names.
    static const EmbeddedModule modules[] = {
        embedded("vrnengine"),
        embedded("vrncommon"),
        embedded("vrnscreens_widgets"),
        embedded("vrnscreens_layout"),
        embedded("vrnscreens_scenes"),
        embedded("vrnscreens_controls"),
        embedded("vrnscreens_lists"),
        embedded("vrnscreens_api"),
        embedded("vrnscreens_input"),
        embedded("vrnscreens_interface"),
        embedded("vrnscreens_popups"),
        embedded("vrnscreens_diplomacy"),
        embedded("vrnscreens"),
        embedded("vrnmenu"),
        embedded("vrnturnlog"),
        embedded("vrnoptions"),
        embedded("vrnwb"),
    };
    return modules;
}

void installEmbeddedModules(std::span<const EmbeddedModule> modules)
{
    for (const EmbeddedModule& module : modules) {
        const std::string file = std::string(module.name) + ".py";
        PyObject* code = compiledModule(module, file);
        // Runs the module's code and enters it in sys.modules, where the modules after it can
        // import it.
        PyObject* installed =
            code != nullptr ? PyImport_ExecCodeModuleEx(module.name, code, file.c_str()) : nullptr;
        // Released on both paths, before the failure test can throw; null is allowed here.
        Py_XDECREF(code);
        if (installed == nullptr) {
            // Printed first, because the exception carries only the file name and the traceback
            // would be lost.
            printPendingPythonError();
            throw std::runtime_error(file + " failed");
        }
        // sys.modules holds its own reference, so the module stays loaded.
        Py_DECREF(installed);
    }
}

void registerEngineClasses(PythonServices& services)
{
    try {
        py::module_ extensions = existingModule("GkPythonExtensions");
        registerFractal(extensions);
        py::module_ vrnhost = existingModule("vrnhost");
        registerHostFunctions(vrnhost, services);
        // With no screen host the screen functions are left out and the rest still registers.
        if (iface::Utility* utility = services.screenHost())
            registerScreenFunctions(*utility);
    } catch (py::error_already_set& error) {
        printPythonError(error);
        throw std::runtime_error("registering the engine's Python classes failed");
    }
    // Outside the try block, as its failures are already printed and thrown as std::runtime_error
    // naming the module.
    installEmbeddedModules(engineModules());
}

} // namespace vrn::python
