/*
 * Answers lookups by name in the type and define maps of InfoTables. An unknown name is no error:
 * it yields -1 for a type and zero for a define.
 */
#include "gamecore/core/data/info_tables.hpp"

namespace gk {

int InfoTables::typeIndex(std::string_view name) const
{
    const auto found = types.find(name);
    return found == types.end() ? -1 : found->second.index;
}

int InfoTables::defineInt(std::string_view name) const
{
    const auto found = defines.find(name);
    if (found == defines.end())
        return 0;
    if (const int* value = std::get_if<int>(&found->second))
        return *value;
    // The cast truncates toward zero, so a stored 2.9 answers 2; a string define falls through to
    // 0.
    if (const float* value = std::get_if<float>(&found->second))
        return static_cast<int>(*value);
    return 0;
}

float InfoTables::defineFloat(std::string_view name) const
{
    const auto found = defines.find(name);
    if (found == defines.end())
        return 0.0f;
    if (const float* value = std::get_if<float>(&found->second))
        return *value;
    if (const int* value = std::get_if<int>(&found->second))
        return static_cast<float>(*value);
    return 0.0f;
}

} // namespace gk
