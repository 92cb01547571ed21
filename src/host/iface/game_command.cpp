/*
 * Builds the byte records of game commands: begin lays down kind and sender, and the fields are
 * appended behind them.
 */
#include "host/iface/game_command.hpp"

namespace vrn::host {

std::vector<uint8_t> GameCommand::begin(Kind kind, uint32_t sender)
{
    std::vector<uint8_t> bytes{kind};
    putU32(bytes, sender);
    return bytes;
}

void putU32(std::vector<uint8_t>& bytes, uint32_t value)
{
    // Low byte first on any machine: 0x01020304 is pushed as 04 03 02 01.
    for (int shift = 0; shift < 32; shift += 8)
        bytes.push_back(static_cast<uint8_t>(value >> shift));
}

void writeTradeList(std::vector<uint8_t>& bytes, const CLinkList<TradeData>* list)
{
    // The count is written even for null, so a reader always finds one.
    putU32(bytes, list != nullptr ? static_cast<uint32_t>(list->getLength()) : 0u);
    if (list == nullptr)
        return;
    for (CLLNode<TradeData>* node = list->head(); node; node = list->next(node)) {
        putU32(bytes, static_cast<uint32_t>(node->m_data.itemType));
        putU32(bytes, static_cast<uint32_t>(node->m_data.data));
        putU32(bytes, node->m_data.inOffer ? 1u : 0u);
        putU32(bytes, node->m_data.excluded ? 1u : 0u);
    }
}

} // namespace vrn::host
