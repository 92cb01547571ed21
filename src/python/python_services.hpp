#pragma once
// What the engine's Python functions need of the root interface: its text store, its log files and,
// for the screen functions, the root interface itself. The root interface provides them; tests give
// their own.
#include "texts/text_store.hpp"

#include <string>
#include <string_view>

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::python {

class PythonServices
{
public:
    virtual const texts::TextStore& textStore() const = 0;
    // Appends raw bytes to the named log file of the log folder (a name that is not a plain file name
    // stays out of other folders; without a log folder nothing is written).
    virtual void logBytes(const std::string& file, std::string_view bytes) = 0;
    // The root interface whose objects the screen functions of vrnhost drive; without one (tests of the
    // Python host alone) those functions are not registered.
    virtual iface::Utility* screenHost() { return nullptr; }

protected:
    PythonServices() = default;
    PythonServices(const PythonServices&) = default;
    PythonServices& operator=(const PythonServices&) = default;
    ~PythonServices() = default;
};

} // namespace vrn::python
