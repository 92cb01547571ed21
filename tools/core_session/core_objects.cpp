/*
 * These helpers find a player's units, let two teams meet and push a game message through the
 * engine's queue, all on the game that is already running. The unit lookups walk the core's own
 * iterator, while the other two go through Python or the utility interface, so coreSession must
 * have run before them.
 */
#include "core_objects.hpp"

#include "python/python_host.hpp"
#include "streams/memory_stream.hpp"

#include <stdexcept>
#include <string>

namespace vrn::test {

std::vector<GkUnit*> unitsOf(int p)
{
    std::vector<GkUnit*> units;
    int iterator = 0;
    for (GkUnit* unit = player(p).firstUnit(&iterator, false); unit != nullptr;
         unit = player(p).nextUnit(&iterator, false))
        units.push_back(unit);
    return units;
}

// An unknown type name makes typeOf return -1 instead of throwing, so a misspelt name is not
// reported here.
GkUnit* unitOfType(int p, const char* type)
{
    const int wanted = typeOf(type);
    for (GkUnit* unit : unitsOf(p))
        if (unit->getUnitType() == wanted)
            return unit;
    return nullptr;
}

void meet(int team, int otherTeam)
{
    if (!python::runPython("import GkPythonExtensions as gk\ngk.GyGlobalContext().getTeam(" +
                           std::to_string(team) + ").meet(" + std::to_string(otherTeam) + ")\n"))
        throw std::runtime_error("the teams could not meet");
}

// The type is needed twice: createMessage picks the message class by it, and read then takes it
// from the stream again, ahead of the player and the count.
void runPlayerZeroMessage(int type, std::initializer_list<std::int32_t> values)
{
    streams::MemoryStream out;
    out.writeLong(type);
    out.writeLong(0);
    out.writeLong(static_cast<std::int32_t>(values.size()));
    for (const std::int32_t value : values)
        out.writeLong(value);
    streams::MemoryStream in(std::vector<std::uint8_t>(out.bytes().begin(), out.bytes().end()));
    GkMessageData* message = GkMessageData::createMessage(type);
    message->read(&in);
    utility().sendMessageData(message);
    utility().runQueuedMessages();
}

} // namespace vrn::test
