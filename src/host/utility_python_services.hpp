#pragma once
// The root interface's text store and log files, as the engine's Python functions reach them.
#include "iface/utility.hpp"
#include "python/python_services.hpp"

class UtilityPythonServices final : public vrn::python::PythonServices
{
public:
    explicit UtilityPythonServices(vrn::iface::Utility& utility) : utility_(utility) {}

    const vrn::texts::TextStore& textStore() const override { return utility_.textStore; }
    void logBytes(const std::string& file, std::string_view bytes) override
    {
        utility_.logBytes(file, bytes);
    }
    vrn::iface::Utility* screenHost() override { return &utility_; }

private:
    vrn::iface::Utility& utility_;
};
